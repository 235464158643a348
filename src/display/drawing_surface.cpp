#include "display/drawing_surface.h"

namespace quelm {

double DrawingSurface::TextWidth(const std::string& text) const {
    // About 0.6 em a character of a 12-pixel sans-serif font; a UTF-8 sequence is one.
    double chars = 0.0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) chars += 1.0;
    return 7.4 * chars;
}

}  // namespace quelm
