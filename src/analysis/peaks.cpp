#include "analysis/peaks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/run_error.h"

namespace quelm {
namespace {

// The magnitude rises monotonically over the four points before i and falls over the four
// after it, sampled at distances 1, 2 and 4; applied to magnitudes so that cathodic and anodic
// peaks are both found.
bool IsPeak(const CurveStore& store, int c, int i, double threshold) {
    auto a = [&](int j) { return std::abs(store.Y(j, c)); };
    return a(i - 2) > a(i - 4) && a(i + 2) > a(i + 4) && a(i - 1) > a(i - 2) &&
           a(i + 1) > a(i + 2) && a(i) >= a(i - 1) && a(i) >= a(i + 1) && a(i) > threshold;
}

struct FoundPeak {
    double E;
    double I;
};

// Peaks of a measured curve between points from and to (one branch of the sweep): the
// magnitude is smoothed by a moving average (which, unlike a higher-order filter, does not
// ring at the edge of a flat top), every local maximum of the smoothed magnitude whose height
// is above the threshold and whose topographic prominence is at least the threshold and four
// times the noise is a peak; its potential is the middle of the top (where the smoothed
// magnitude stays within half that margin of the maximum) and its current the vertex of a
// least-squares parabola through the raw points around that middle. A flat top or noise on
// the top then gives one peak, not none or many.
std::vector<FoundPeak> FindMeasuredPeaks(const CurveStore& store, int c, int from, int to,
                                         double threshold) {
    std::vector<FoundPeak> found;
    const int n = to - from + 1;
    if (n < 7) return found;
    const auto at = [](std::vector<double>& v, int k) -> double& { return v[std::size_t(k)]; };
    std::vector<double> a(static_cast<std::size_t>(n)), sm(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) at(a, k) = std::abs(store.Y(from + k, c));
    const int half = std::max(2, n / 40);
    for (int k = 0; k < n; ++k) {
        const int m = std::min({half, k, n - 1 - k});
        double sum = 0.0;
        for (int j = -m; j <= m; ++j) sum += at(a, k + j);
        at(sm, k) = sum / (2 * m + 1);
    }
    double squares = 0.0;
    for (int k = 0; k < n; ++k) squares += (at(a, k) - at(sm, k)) * (at(a, k) - at(sm, k));
    const double noise = std::sqrt(squares / n);
    const double needed = std::max(threshold, 4.0 * noise);

    for (int k = 1; k + 1 < n; ++k) {
        if (!(at(sm, k) > at(sm, k - 1))) continue;
        int top = k;
        while (top + 1 < n && at(sm, top + 1) == at(sm, k)) ++top;
        if (top + 1 >= n || !(at(sm, top + 1) < at(sm, k))) continue;
        const double h = at(sm, k);
        const int peakEnd = top;
        if (!(h > threshold)) {
            k = peakEnd;
            continue;
        }
        double leftMin = h, rightMin = h;
        for (int j = k - 1; j >= 0 && at(sm, j) <= h; --j) leftMin = std::min(leftMin, at(sm, j));
        for (int j = top + 1; j < n && at(sm, j) <= h; ++j)
            rightMin = std::min(rightMin, at(sm, j));
        if (h - std::max(leftMin, rightMin) < needed) {
            k = peakEnd;
            continue;
        }
        int lo = k, hi = top;
        while (lo > 0 && at(sm, lo - 1) >= h - 0.5 * needed) --lo;
        while (hi + 1 < n && at(sm, hi + 1) >= h - 0.5 * needed) ++hi;
        const double middle = 0.5 * (lo + hi);
        const int centre = static_cast<int>(std::lround(middle));
        // Least-squares parabola a0 + a1 t + a2 t^2 through the raw points at t = -m..m.
        const int m = std::min({half, centre, n - 1 - centre});
        double s0 = 0, s2 = 0, s4 = 0, y0 = 0, y1 = 0, y2 = 0;
        double rawTop = 0.0;
        for (int t = -m; t <= m; ++t) {
            const double y = at(a, centre + t);
            rawTop = std::max(rawTop, y);
            s0 += 1;
            s2 += t * t;
            s4 += double(t) * t * t * t;
            y0 += y;
            y1 += t * y;
            y2 += double(t) * t * y;
        }
        double height = rawTop;
        const double det = s0 * s4 - s2 * s2;
        if (m > 0 && det != 0.0) {
            const double a0 = (y0 * s4 - y2 * s2) / det;
            const double a2 = (s0 * y2 - s2 * y0) / det;
            const double a1 = y1 / s2;
            if (a2 < 0 && std::abs(a1 / (2 * a2)) <= m) height = a0 - a1 * a1 / (4 * a2);
        }
        const int i = from + centre;
        const int next = i < to ? i + 1 : i - 1;
        const double step = (i < to ? 1.0 : -1.0) * (CurveX(store, c, next) - CurveX(store, c, i));
        const double e = CurveX(store, c, i) + (middle - centre) * step;
        found.push_back({e, store.Y(i, c) < 0 ? -height : height});
        k = std::max(peakEnd, hi);
    }
    return found;
}

void AnalyseCurve(int c, int first, int last, const CurveStore& store, const ParameterSet& params,
                  const PlotLimits& limits, PeakTables& peaks, ResultText& results,
                  const PeakBaseline* baseline, const std::string& yUnit) {
    results.PrintResults({PrintItem::Text("Curve "), PrintItem::Number(c), PrintItem::Text(":")});

    for (int k = 1; k <= kMaxPeaks; ++k) {
        peaks.PeakE(k, c) = 0.0;
        peaks.PeakI(k, c) = 0.0;
    }
    peaks.NumPeaks = 0;

    const double threshold = 0.02 * std::abs(limits.Ymax - limits.Ymin);
    // The curve's own programme when the store knows it (an imported curve's turning point
    // is its own, not the last simulation's); otherwise the settings of the simulation.
    const CurveExperiment& own = store.Info(c).Experiment;
    const bool knownProgramme = own.NP > 0 && own.NP == CurvePoints(store, c) && own.ScanMode > 0;
    const double scanMode = knownProgramme ? own.ScanMode : params.ScanMode;
    const TechniqueId technique =
        knownProgramme && own.Technique ? *own.Technique : params.Technique;
    const double estep = knownProgramme && own.Estep > 0 ? own.Estep : params.Estep;
    const bool singleSweep = scanMode == 0.5;
    const int sweep = knownProgramme ? own.PointsPerSweep : store.PointsPerSweep;

    bool overflowed = false;
    // The sweep each peak lies on, for its baseline.
    int branchFrom = first, branchTo = last;
    std::vector<std::pair<int, int>> branchOf;
    auto keep = [&](double e, double i) {
        if (peaks.NumPeaks == kMaxPeaks) {
            overflowed = true;
            return false;
        }
        branchOf.emplace_back(branchFrom, branchTo);
        ++peaks.NumPeaks;
        peaks.PeakI(peaks.NumPeaks, c) = i;
        peaks.PeakE(peaks.NumPeaks, c) = e;
        return true;
    };
    auto search = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (!IsPeak(store, c, i, threshold)) continue;
            if (!keep(CurveX(store, c, i), store.Y(i, c))) return;
        }
    };
    // A measured curve is noisy and may be flat-topped: the smoothed search, branch by branch.
    auto searchMeasured = [&](int from, int to) {
        for (const FoundPeak& p : FindMeasuredPeaks(store, c, from, to, threshold))
            if (!keep(p.E, p.I)) return;
    };
    const bool measured = store.Origin(c) == CurveOrigin::kImported;
    auto branch = [&](int from, int to) {
        branchFrom = from;
        branchTo = to;
    };
    if (measured && singleSweep) {
        searchMeasured(first, last);
    } else if (measured) {
        branch(first, std::min(sweep, last));
        searchMeasured(first, std::min(sweep, last));
        branch(std::max(sweep, first), last);
        if (!overflowed) searchMeasured(std::max(sweep, first), last);
    } else if (singleSweep) {
        search(first + 4, last - 4);
    } else {
        // The points within 3 of the switching point are never candidates.
        branch(first, sweep);
        search(first + 4, sweep - 4);
        branch(sweep, last);
        if (!overflowed) search(sweep + 4, last - 4);
    }
    peaks.Count[c] = peaks.NumPeaks;

    for (int k = 1; k <= peaks.NumPeaks; ++k) {
        results.PrintResults(
            {PrintItem::Text("Peak "), PrintItem::Number(k), PrintItem::Text(":", ','),
             PrintItem::Text("Ep = "), PrintItem::Quantity(peaks.PeakE(k, c), "V", ','),
             PrintItem::Text("Ip = "), PrintItem::Quantity(peaks.PeakI(k, c), yUnit)});
        if (!baseline) continue;
        // The tangent baseline: a least-squares line through the points of the peak's own
        // sweep whose potentials lie in the range the user gave.
        const auto [from, to] = branchOf[std::size_t(k - 1)];
        const double lo = std::min(baseline->from, baseline->to);
        const double hi = std::max(baseline->from, baseline->to);
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = from; i <= to; ++i) {
            const double x = CurveX(store, c, i);
            if (x < lo || x > hi) continue;
            const double y = store.Y(i, c);
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double det = n * sxx - sx * sx;
        if (n < 2 || det <= 0.0) {
            results.PrintResults({PrintItem::Text("", ','),
                                  PrintItem::Text("No baseline: fewer than two points of this "
                                                  "sweep lie in the baseline range")});
            continue;
        }
        const double slope = (n * sxy - sx * sy) / det;
        const double intercept = (sy - slope * sx) / n;
        const double above = peaks.PeakI(k, c) - (intercept + slope * peaks.PeakE(k, c));
        results.PrintResults({PrintItem::Text("", ','), PrintItem::Text("Ip above baseline = "),
                              PrintItem::Quantity(Checked(above), yUnit)});
    }
    if (overflowed) {
        results.PrintResults(
            {PrintItem::Text("More than " + std::to_string(kMaxPeaks) + " peaks: only the first " +
                             std::to_string(kMaxPeaks) + " are listed.")});
    }

    if (technique == TechniqueId::kSweep && peaks.NumPeaks == 2 && scanMode == 1.0) {
        // Nicholson's ratio, with the current at the switching point as the second term.
        const double i1 = peaks.PeakI(1, c);
        const double ratio = std::abs(Div(peaks.PeakI(2, c), i1)) +
                             0.485 * std::abs(Div(store.Y(sweep, c), i1)) + 0.08;
        results.PrintResults({PrintItem::Text("I pc/I pa = "), PrintItem::Number(ratio)});
        results.PrintResults({PrintItem::Text("Ep2 - Ep1 = "),
                              PrintItem::Quantity(peaks.PeakE(2, c) - peaks.PeakE(1, c), "V")});
    }

    double area = 0.0;
    if (singleSweep) {
        double sum = 0.0;
        for (int i = first; i <= last; ++i) sum += std::abs(store.Y(i, c));
        area = estep * sum;
    } else {
        // The switching point belongs to both sums.
        double forward = 0.0;
        double backward = 0.0;
        for (int i = first; i <= sweep; ++i) forward += store.Y(i, c);
        for (int i = sweep; i <= last; ++i) backward += store.Y(i, c);
        area = estep * (forward - backward);
    }
    // The sum of current times potential step.
    results.PrintResults(
        {PrintItem::Text("Peak Area = ", ','), PrintItem::Quantity(Checked(area), yUnit + " V")});
}

}  // namespace

void FindPeaks(int first, int last, const CurveStore& store, const ParameterSet& params,
               const PlotLimits& limits, PeakTables& peaks, ResultText& results,
               MessageBox& messages, const PeakBaseline* baseline, const std::string& yUnit) {
    try {
        peaks.Curves = 0;
        for (int c = 1; c <= store.CurveCount; ++c) {
            // A curve on its own potentials: the same margins at its own ends.
            const int from = first - store.FirstPoint + CurveFirst(store, c);
            const int to = last - store.LastPoint + CurveLast(store, c);
            AnalyseCurve(c, from, to, store, params, limits, peaks, results, baseline, yUnit);
            peaks.Curves = c;
        }
    } catch (const RunError& error) {
        messages.Show(TryAgainMessage("Find Peak", error.Description()));
    }
}

}  // namespace quelm
