// The size of an exported plot picture (Export Plot): width and height in the plot window's
// logical pixels and the resolution in dots per inch, read strictly like every number field.
// The desktop shows it as a small dialog after the file name; a script keeps its values.
#pragma once

#include <string>

#include "display/plot_output.h"

namespace quelm {

class FormPictureSize {
  public:
    // The fields' texts; an empty width or height means the plot window's.
    std::string Width, Height, Resolution = "96";

    // Fills an empty width or height with the plot window's size.
    void Load(int windowWidth, int windowHeight);
    // Empty when every field holds a whole number in its range; else the message naming the
    // first field that does not ("The width of the picture must be a whole number from 50 to
    // 20000 pixels; "2,5" was typed."), with its index (0 width, 1 height, 2 resolution).
    std::string Check(int* field = nullptr) const;
    // The size the fields give (the window's for an empty field); Check first.
    PictureSize Size(int windowWidth, int windowHeight) const;
};

}  // namespace quelm
