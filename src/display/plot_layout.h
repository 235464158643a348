// The plot laid out in pixels: every margin measured from the texts it holds, so nothing is
// cut at the drawing's edges at any size or font; ticks on round steps, as many as fit
// without their labels touching; the y axis in a unit chosen for the values (µA rather than
// "1E-5"); optional log axes; the residual strip with its scale inside it; and a legend
// where it hides the fewest points, outside the frame when every place inside hides some.
//
// Plot coordinates: the surface's user coordinates are the potential (log10 of it on a log
// x axis) and the y value over its divisor (the area for a current density; log10 of its
// magnitude on a log y axis). A zoom is a range in these coordinates.
#pragma once

#include <string>
#include <vector>

#include "display/drawing_surface.h"
#include "display/plot_curves.h"
#include "display/plot_settings.h"
#include "display/plot_view.h"
#include "model/curve_store.h"
#include "model/platform.h"

namespace quelm {

// One tick of an axis: where it stands (plot coordinates) and its label.
struct AxisTick {
    double at = 0.0;
    std::string label;
};

// The ticks of one axis over lo..hi (plot coordinates, lo < hi) drawn `length` pixels long:
// the most ticks on round steps (1, 2 or 5 times a power of ten, after Heckbert, "Nice numbers
// for graph labels", Graphics Gems, 1990; whole decades, or every 2nd, 3rd... on a log axis)
// whose neighbours stay apart by `room(a, b)` pixels (their labels' half widths and a gap
// across, a line of text up the y axis). The labels give value / factor. `step` receives the
// step in plot coordinates (in decades on a log axis).
struct TickRoom {
    virtual ~TickRoom() = default;
    virtual double Needed(const AxisTick& a, const AxisTick& b) const = 0;
};
std::vector<AxisTick> ChooseTicks(double lo, double hi, double length, bool log, double factor,
                                  const TickRoom& room, double* step = nullptr);

// The y axis' title and unit: y values are divided by `divisor` (the area of a current
// density, else 1) to give the plotted value, and a label shows the plotted value / factor
// (a power of ten named by the unit's prefix). `largest` is the largest |plotted value|.
struct AxisUnit {
    std::string symbol;  // "I", "j", "R", "Cond", "C", "y"
    std::string unit;    // "µA", "mA/cm²", "kOhm", "S", "mM"; empty for an unknown quantity
    double divisor = 1.0;
    double factor = 1.0;
    std::string Title(bool log) const;
};
AxisUnit YAxisUnit(const PlotSettings& settings, double largest);

// Draws the plot in the measured layout; PlotCurves (display/plot_curves.h) calls it unless
// the settings ask for the earlier layout.
PlotFrame DrawMeasuredPlot(const CurveStore& store, const PlotSettings& settings,
                           DrawingSurface& surface, MessageBox& messages, const DataRange* zoom);

}  // namespace quelm
