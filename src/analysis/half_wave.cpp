#include "analysis/half_wave.h"

#include <cmath>
#include <optional>
#include <vector>

namespace quelm {

double ArrayMax(std::span<const double> a) {
    if (a.empty()) return 0.0;
    double top = a[0];
    for (double v : a) {
        if (v > top) top = v;
    }
    return top;
}

double ArrayMin(std::span<const double> a) {
    if (a.empty()) return 0.0;
    double bottom = a[0];
    for (double v : a) {
        if (v < bottom) bottom = v;
    }
    return bottom;
}

void FindHalfWave(const CurveStore& store, ResultText& results, const std::string& yUnit) {
    for (int c = 1; c <= store.CurveCount; ++c) {
        // Each curve over its own points and potentials.
        const int np = CurvePoints(store, c);
        std::vector<double> a(static_cast<std::size_t>(np > 0 ? np : 0));
        for (int i = 1; i <= np; ++i) a[static_cast<std::size_t>(i - 1)] = std::abs(store.Y(i, c));
        const double top = ArrayMax(a);
        const double bottom = ArrayMin(a);
        const double half = (top - bottom) / 2.0;

        // No interpolation: the first sample inside the window is taken.
        std::optional<double> halfWave;
        for (int i = 1; i <= np; ++i) {
            const double rise = a[static_cast<std::size_t>(i - 1)] - bottom;
            if (0.95 * half <= rise && rise <= 1.05 * half) {
                halfWave = CurveX(store, c, i);
                break;
            }
        }

        std::vector<PrintItem> line{PrintItem::Text("Peak "), PrintItem::Number(c),
                                    PrintItem::Text(": ", ',')};
        if (halfWave) {
            line.push_back(PrintItem::Text("E1/2 = "));
            line.push_back(PrintItem::Quantity(*halfWave, "V", ','));
        } else {
            line.push_back(PrintItem::Text("No half-wave potential found", ','));
        }
        line.push_back(PrintItem::Text("Id = "));
        line.push_back(PrintItem::Quantity(top - bottom, yUnit));
        results.PrintResults(line);
    }
}

}  // namespace quelm
