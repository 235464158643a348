// The plot renderer: draws the curves of the store into the plot window through a drawing
// surface, with axis ranges chosen automatically or taken from the plot settings.
#pragma once

#include <string>

#include "display/drawing_surface.h"
#include "display/plot_settings.h"
#include "display/plot_view.h"
#include "model/curve_store.h"
#include "model/platform.h"

namespace quelm {

// The working values of one drawing, for the caller that wants to know what was drawn.
// Shown (with the failure's description) when the plot's ranges cannot be computed, e.g. for
// limits of ±1E+308 whose difference lies beyond the range of numbers.
inline constexpr const char* kPlotRangeError = "Plot Error: the plot range cannot be drawn: ";

// A rectangle in logical pixels (x right, y down from the drawing's top-left corner).
struct PixelRect {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    bool Empty() const { return !(right > left) || !(bottom > top); }
    bool Contains(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct PlotFrame {
    bool ranged = false;    // the ranges were valid and the coordinate system was set
    bool complete = false;  // every step ran; false when an arithmetic failure ended it early
    double Decade = 0.0;
    double XRange = 0.0;
    double YRange = 0.0;
    double XTick = 0.0;
    double YTick = 0.0;
    // The coordinate system the curves were drawn in (the edges of the drawing, x turned for
    // a reversed axis), the range inside the frame and the plot's own limits, once ranged.
    double Left = 0.0, Top = 0.0, Right = 0.0, Bottom = 0.0;
    DataRange Shown;
    DataRange Own;
    // The plot limits after the drawing: the settings' limits with the automatic axes'
    // ranges written in (as far as the drawing got).
    PlotLimits Limits;
    // The measured layout's (display/plot_layout.h; the earlier layout leaves the defaults):
    // the log axes, the y divisor, factor and unit of the labels, the frame's and the
    // legend's pixel rectangles (an empty legend: none drawn), the curve points the legend
    // covers and whether it stands outside the frame.
    bool XLog = false, YLog = false;
    double YDivisor = 1.0, YFactor = 1.0;
    std::string YSymbol = "y", YUnit;
    PixelRect FramePixels, LegendPixels;
    int LegendHides = 0;
    bool LegendOutside = false;
};

// Redraws the plot of curves 1..CurveCount over FirstPoint..LastPoint with the given settings,
// and returns the plot limits with the automatic axes' ranges in PlotFrame::Limits. A zero
// range shows "Error: No data!"; an arithmetic failure before the ranges are set shows
// kPlotRangeError; a later one ends the drawing silently with what was drawn so far.
//
// With a zoom, the plot's own limits are still worked out (and written) as above, but the
// frame shows the zoomed range: its margins are shares of the range, its ticks fall on
// multiples of round steps (1, 2 or 5 times a power of ten) and the curves are cut at the
// frame.
PlotFrame PlotCurves(const CurveStore& store, const PlotSettings& settings,
                     DrawingSurface& surface, MessageBox& messages,
                     const DataRange* zoom = nullptr);

// What a current axis' title adds when the current is drawn in IUPAC's sign.
inline constexpr const char* kAnodicPositiveNote = " (anodic +)";

// The y-axis title for a y quantity of the Option dialog; empty for any other text.
std::string YTitle(const std::string& quantity);

}  // namespace quelm
