// Peak finding on every stored curve: peak potentials and currents, the cathodic-to-anodic
// peak current ratio and the peak separation of a single cycle, and the area under the curve.
#pragma once

#include "display/text_output.h"
#include "model/constants.h"
#include "model/curve_store.h"
#include "model/parameters.h"
#include "model/platform.h"
#include "model/plot_limits.h"
#include "model/tables.h"

namespace quelm {

inline constexpr int kMaxPeaks = 20;

// Peaks found by the last search: PeakE(k, c) and PeakI(k, c) are the potential and the signed
// current of the k-th peak of curve c.
struct PeakTables {
    Table2<double, kMaxPeaks, kMaxCurves> PeakE{};
    Table2<double, kMaxPeaks, kMaxCurves> PeakI{};
    int NumPeaks = 0;  // peaks kept on the curve analysed last
    Table1<int, kMaxCurves> Count{};  // peaks kept on each curve
    int Curves = 0;                   // curves 1..Curves were searched by the last search
};

// The potential range (V, either order) of a linear baseline under the peaks: each peak's
// current is also given above the least-squares line through the points of its own sweep in
// that range (the tangent baseline drawn under a peak from its foot).
struct PeakBaseline {
    double from = 0.0;
    double to = 0.0;
};

// Searches curves 1..CurveCount between the points first and last and prints each curve's
// peaks, ratio, separation and area into the Result window. A curve with more than 20 peaks
// keeps the first 20 and says so. A run-time failure is reported in a message box. With a
// baseline, every peak's line is followed by its current above the baseline. The window shows
// the currents in yUnit (QuantityUnit of the plotted quantity).
void FindPeaks(int first, int last, const CurveStore& store, const ParameterSet& params,
               const PlotLimits& limits, PeakTables& peaks, ResultText& results,
               MessageBox& messages, const PeakBaseline* baseline = nullptr,
               const std::string& yUnit = "A");

}  // namespace quelm
