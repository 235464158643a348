#include "analysis/transforms.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "model/run_error.h"

namespace quelm {

namespace {

void CheckCount(int NP) {
    if (NP > kMaxPoints) throw RunError(failure::kSubscript);
}

double Step(const AbscissaTable& X) {
    return std::fabs(X(2) - X(1));
}

// out[i] = y[i] + sum over j = 1..i-1 of w(i - j) y[j], for i = first..last.
//
// Eight consecutive outputs are summed together so that each y[j] is loaded once and the eight
// running sums are independent; every output still adds its terms in ascending j, exactly as
// the direct double sum does, so the two agree to the last bit.
void WeightedSums(const double* y, int first, int last, double* out) {
    // Lanes in pairs, a type the compiler keeps in vector registers.
    typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
    constexpr int kLanes = 8;
    const double* w = SemiWeights();
    int i = first;
    for (; i + kLanes - 1 <= last; i += kLanes) {
        Pair acc0 = {0.0, 0.0}, acc1 = acc0, acc2 = acc0, acc3 = acc0;
        for (int j = 1; j < i; ++j) {
            const Pair yj = {y[j], y[j]};
            const double* wk = w + (i - j);
            Pair w0, w1, w2, w3;
            std::memcpy(&w0, wk, sizeof w0);
            std::memcpy(&w1, wk + 2, sizeof w1);
            std::memcpy(&w2, wk + 4, sizeof w2);
            std::memcpy(&w3, wk + 6, sizeof w3);
            acc0 += w0 * yj;
            acc1 += w1 * yj;
            acc2 += w2 * yj;
            acc3 += w3 * yj;
        }
        double lane[kLanes] = {acc0[0], acc0[1], acc1[0], acc1[1],
                               acc2[0], acc2[1], acc3[0], acc3[1]};
        // Each lane's own last terms, still in ascending j.
        for (int r = 1; r < kLanes; ++r) {
            for (int j = i; j < i + r; ++j) lane[r] += w[i + r - j] * y[j];
        }
        for (int r = 0; r < kLanes; ++r) out[i + r] = y[i + r] + lane[r];
    }
    for (; i <= last; ++i) {
        double s = 0.0;
        for (int j = 1; j < i; ++j) s += w[i - j] * y[j];
        out[i] = y[i] + s;
    }
}

}  // namespace

const double* SemiWeights() {
    static const std::vector<double> weights = [] {
        std::vector<double> w(kMaxPoints + 1, 0.0);
        for (int k = 1; k <= kMaxPoints; ++k) {
            w[k] =
                std::sqrt(k + 1.0) - 2.0 * std::sqrt(static_cast<double>(k)) + std::sqrt(k - 1.0);
        }
        return w;
    }();
    return weights.data();
}

void SemiDifferenceSumDirect(const double* y, int NP, double* out) {
    CheckCount(NP);
    const double* w = SemiWeights();
    for (int i = 1; i <= NP; ++i) {
        double s = 0.0;
        for (int j = 1; j <= i - 1; ++j) s += w[i - j] * y[j];
        out[i] = y[i] + s;
    }
}

namespace {

// The derivative and the integral of a column y[1..NP] on the even grid X: a column without
// points stays as it is, a single point (no slope, no interval) becomes 0, and otherwise
// fill(h, r) writes the new column r[1..NP] from the grid step h, which then replaces y.
template <class Fill>
void ReplaceColumn(const AbscissaTable& X, double* y, int NP, Fill fill) {
    CheckCount(NP);
    if (NP < 1) return;
    if (NP == 1) {
        y[1] = 0.0;
        return;
    }
    const double h = Step(X);
    std::vector<double> r(NP + 1, 0.0);
    fill(h, r);
    for (int i = 1; i <= NP; ++i) y[i] = r[i];
}

}  // namespace

void DifferentiateColumn(const AbscissaTable& X, double* y, int NP) {
    ReplaceColumn(X, y, NP, [&](double h, std::vector<double>& r) {
        r[1] = Div(y[2] - y[1], h);
        r[NP] = Div(y[NP] - y[NP - 1], h);
        for (int i = 2; i <= NP - 1; ++i) r[i] = Div(y[i + 1] - y[i - 1], 2.0 * h);
    });
}

void IntegrateColumn(const AbscissaTable& X, double* y, int NP) {
    ReplaceColumn(X, y, NP, [&](double h, std::vector<double>& r) {
        double s = 0.0;
        for (int i = 1; i <= NP; ++i) {
            s = Checked(s + y[i] * h);
            r[i] = s;
        }
    });
}

void SemiDifferenceColumn(double* y, int NP, double factor) {
    CheckCount(NP);
    if (NP < 1) return;
    std::vector<double> d(static_cast<std::size_t>(NP) + 4, 0.0);
    if (NP - 1 >= 3) {
        WeightedSums(y, 3, NP - 1, d.data());
        for (int i = 3; i <= NP - 1; ++i) d[i] = Checked(factor * d[i]);
    }
    // Fewer than four points leave nothing computed: the curve becomes 0.
    d[1] = d[3];
    d[2] = d[3];
    d[NP] = d[NP - 1];
    for (int i = 1; i <= NP; ++i) y[i] = d[i];
}

void SemiDifferentiateColumn(const AbscissaTable& X, double* y, int NP) {
    CheckCount(NP);
    if (NP < 1) return;
    // With fewer than four points the factor multiplies nothing, so a curve whose second X
    // is not its own (a single point) still transforms.
    double c = 0.0;
    if (NP >= 4) c = 0.25 * Sqrt(Div(1.0, kPi * Step(X)));
    SemiDifferenceColumn(y, NP, c);
}

}  // namespace quelm
