// What the plot renderer is told to draw: the display settings of the plot, as a plain value.
// The Option dialog (dialogs/form_option.h) is where the user edits them.
#pragma once

#include <string>

#include "model/plot_limits.h"
#include "model/tables.h"

namespace quelm {

// How a curve is drawn, by the numbers of the Option dialog's option buttons (1 "...........",
// 2 "oooooo", 3 "______"); kNone draws nothing (the sixth curve has no control).
enum class CurveStyle { kNone = 0, kDots = 1, kSquares = 2, kLine = 3 };

struct PlotSettings {
    bool Grid = false;
    bool XAuto = true;      // the x range from the curves; else Limits.Xmin..Xmax
    bool YAuto = true;      // the y range from the curves; else Limits.Ymin..Ymax
    bool XReversed = true;  // x runs from positive to negative
    PlotLimits Limits;      // the limits of a hand-scaled axis
    std::string YQuantity = "current I";  // the y quantity, as the Option dialog names it
    Table1<CurveStyle, 6> LineStyle{};    // per curve; entry 6 stays kNone (not drawn)
};

}  // namespace quelm
