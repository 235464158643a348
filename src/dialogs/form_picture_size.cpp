#include "dialogs/form_picture_size.h"

#include <cmath>

#include "dialogs/field_check.h"
#include "model/number_text.h"

namespace quelm {
namespace {

struct Field {
    const std::string* text;
    const char* name;
    int lowest, highest;
    const char* unit;
};

}  // namespace

void FormPictureSize::Load(int windowWidth, int windowHeight) {
    if (Width.empty()) Width = std::to_string(windowWidth);
    if (Height.empty()) Height = std::to_string(windowHeight);
    if (Resolution.empty()) Resolution = "96";
}

std::string FormPictureSize::Check(int* field) const {
    const Field fields[] = {{&Width, "The width of the picture", 50, 20000, "pixels"},
                            {&Height, "The height of the picture", 50, 20000, "pixels"},
                            {&Resolution, "The resolution of the picture", 50, 2400, "dpi"}};
    for (int i = 0; i < 3; ++i) {
        const Field& f = fields[i];
        if (i < 2 && f.text->empty()) continue;  // the window's size
        std::string message = NumberFieldMessage(f.name, *f.text);
        if (message.empty()) {
            const double v = ReadNumberStrict(*f.text);
            if (v != std::floor(v) || v < f.lowest || v > f.highest)
                message = std::string(f.name) + " must be a whole number from " +
                          std::to_string(f.lowest) + " to " + std::to_string(f.highest) + " " +
                          f.unit + "; \"" + *f.text + "\" was typed.";
        }
        if (!message.empty()) {
            if (field) *field = i;
            return message;
        }
    }
    return {};
}

PictureSize FormPictureSize::Size(int windowWidth, int windowHeight) const {
    PictureSize size{windowWidth, windowHeight, 96};
    if (!Width.empty()) size.width = static_cast<int>(ReadNumberStrict(Width));
    if (!Height.empty()) size.height = static_cast<int>(ReadNumberStrict(Height));
    size.dpi = static_cast<int>(ReadNumberStrict(Resolution));
    return size;
}

}  // namespace quelm
