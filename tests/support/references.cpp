#include "references.h"

#include <cmath>

#include "model/constants.h"

namespace quelm::reference {

double Faradaic(const ParameterSet& p, int species) {
    return p.n[1] * kFaraday * p.Area * p.C[species] * 1e-3;
}

double RandlesSevcik(const ParameterSet& p) {
    return 0.4463 * Faradaic(p) * std::sqrt(p.n[1] * p.f * p.ScanRate * p.D[1]);
}

double Cottrell(const ParameterSet& p, double t) {
    return Faradaic(p) * std::sqrt(p.D[1] / (kPi * t));
}

double SuperposedCurrent(const ParameterSet& p, const std::vector<double>& E,
                         const std::vector<double>& starts, double t) {
    double sum = 0.0;
    double before = p.C[1];
    for (size_t m = 0; m < E.size() && starts[m] < t; ++m) {
        const double surface = p.C[1] / (1.0 + std::exp(-p.n[1] * p.f * (E[m] - p.E0[1])));
        sum += (before - surface) / std::sqrt(t - starts[m]);
        before = surface;
    }
    return p.n[1] * kFaraday * p.Area * 1e-3 * std::sqrt(p.D[1] / kPi) * sum;
}

Reading PeakOf(const std::vector<double>& x, const std::vector<double>& y) {
    size_t b = 0;
    for (size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[b]) b = i;
    if (b == 0 || b + 1 >= y.size()) return {y.empty() ? NAN : y[b], x.empty() ? NAN : x[b]};
    const double curvature = y[b - 1] - 2.0 * y[b] + y[b + 1];
    const double t = 0.5 * (y[b - 1] - y[b + 1]) / curvature;
    return {y[b] - 0.25 * (y[b - 1] - y[b + 1]) * t, x[b] + t * (x[b + 1] - x[b])};
}

}  // namespace quelm::reference
