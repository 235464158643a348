#include "fit/fit_statistics.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace quelm {

namespace {

// Continued fraction of the regularised incomplete beta function by the modified Lentz
// method (Press, Teukolsky, Vetterling and Flannery, Numerical Recipes, 3rd ed., 2007, 6.4).
double BetaFraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::abs(d) < kTiny) d = kTiny;
    d = 1.0 / d;
    double h = d;
    for (int k = 1; k <= 300; ++k) {
        const double m2 = 2.0 * k;
        double aa = k * (b - k) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 + aa * d;
        if (std::abs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::abs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + k) * (a + b + k) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 + aa * d;
        if (std::abs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::abs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::abs(del - 1.0) < 1e-15) break;
    }
    return h;
}

// I_x(a, b) (Abramowitz and Stegun, Handbook of Mathematical Functions, 1964, 26.5.8).
double IncompleteBeta(double a, double b, double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0)) return front * BetaFraction(a, b, x) / a;
    return 1.0 - front * BetaFraction(b, a, 1.0 - x) / b;
}

// P(T <= t) for Student's t (Abramowitz and Stegun 26.7.1 through 26.5.27).
double StudentCdf(double t, double nu) {
    const double tail = 0.5 * IncompleteBeta(0.5 * nu, 0.5, nu / (nu + t * t));
    return t >= 0.0 ? 1.0 - tail : tail;
}

}  // namespace

FitQuality QualityOf(int m, int n, double S, double V) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    FitQuality q;
    q.points = m;
    q.parameters = n;
    q.leastSquare = S;
    q.reducedChiSquare = m > n ? S / (m - n) : kNaN;
    q.rSquared = m > 0 && V > 0.0 ? 1.0 - S / (m * V) : kNaN;
    const double K = n + 1.0;
    const double logLike = m > 0 && S > 0.0 ? m * std::log(S / m) : kNaN;
    q.aicc = m - K - 1.0 > 0.0 ? logLike + 2.0 * K + 2.0 * K * (K + 1.0) / (m - K - 1.0) : kNaN;
    q.bic = m > 0 ? logLike + K * std::log(static_cast<double>(m)) : kNaN;
    return q;
}

double StudentQuantile(double p, int nu) {
    const double n = nu;
    double lo = -1.0, hi = 1.0;
    while (StudentCdf(lo, n) > p) lo *= 2.0;
    while (StudentCdf(hi, n) < p) hi *= 2.0;
    for (int k = 0; k < 200 && hi - lo > 1e-13 * std::max(1.0, std::abs(hi)); ++k) {
        const double mid = 0.5 * (lo + hi);
        (StudentCdf(mid, n) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

FitStatistics ComputeStatistics(const std::vector<double>& jacobian, int m, int n,
                                const ParamVector& x, double S,
                                const std::vector<std::string>* names,
                                const Table1<bool, kMaxFitted>* log) {
    FitStatistics st;
    st.degreesOfFreedom = m - n;
    if (n == 0) {
        st.why = "no fitted parameter";
        return st;
    }
    if (m <= n) {
        st.why = "no more data points than parameters";
        return st;
    }
    const std::size_t N = static_cast<std::size_t>(n);
    // J^T J with the columns scaled to unit norm, so the inversion sees the correlations only.
    std::vector<double> norm(N, 0.0);
    const auto column = [&](std::size_t i) {
        return jacobian.data() + i * static_cast<std::size_t>(m);
    };
    for (std::size_t i = 0; i < N; ++i) {
        double s = 0.0;
        for (int k = 0; k < m; ++k) s += column(i)[k] * column(i)[k];
        norm[i] = std::sqrt(s);
        if (!(norm[i] > 0.0) || !std::isfinite(norm[i])) {
            st.why = (names && i < names->size() ? (*names)[i]
                                                  : "parameter " + std::to_string(i + 1)) +
                     " has no influence on the curve";
            return st;
        }
    }
    std::vector<double> R(N * N, 0.0);
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int k = 0; k < m; ++k) s += column(i)[k] * column(j)[k];
            R[i * N + j] = R[j * N + i] = s / (norm[i] * norm[j]);
        }
    // Gauss-Jordan inversion with pivoting on the diagonal (positive definite).
    std::vector<double> inv(N * N, 0.0);
    for (std::size_t i = 0; i < N; ++i) inv[i * N + i] = 1.0;
    for (std::size_t k = 0; k < N; ++k) {
        const double pivot = R[k * N + k];
        if (!(pivot > 1e-13)) {
            st.why = "the parameters are not independent (singular normal matrix)";
            return st;
        }
        for (std::size_t j = 0; j < N; ++j) {
            R[k * N + j] /= pivot;
            inv[k * N + j] /= pivot;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (i == k) continue;
            const double f = R[i * N + k];
            if (f == 0.0) continue;
            for (std::size_t j = 0; j < N; ++j) {
                R[i * N + j] -= f * R[k * N + j];
                inv[i * N + j] -= f * inv[k * N + j];
            }
        }
    }
    st.residualSD = std::sqrt(S / st.degreesOfFreedom);
    st.t95 = StudentQuantile(0.975, st.degreesOfFreedom);
    st.t95OneSided = StudentQuantile(0.95, st.degreesOfFreedom);
    st.standardError.resize(N);
    st.low95.resize(N);
    st.high95.resize(N);
    st.intervalKind.assign(N, "linear");
    st.lowOpen.assign(N, 0);
    st.highOpen.assign(N, 0);
    st.correlation.assign(N, std::vector<double>(N, 0.0));
    for (std::size_t i = 0; i < N; ++i) {
        if (!(inv[i * N + i] > 0.0)) {
            st.why = "the parameters are not independent (singular normal matrix)";
            return st;
        }
        st.standardError[i] = st.residualSD * std::sqrt(inv[i * N + i]) / norm[i];
        const double value = x[static_cast<int>(i) + 1];
        st.low95[i] = value - st.t95 * st.standardError[i];
        st.high95[i] = value + st.t95 * st.standardError[i];
        if (log && (*log)[static_cast<int>(i) + 1] && value > 0.0) {
            // Fitted in ln p: the interval is linear there, SE(ln p) = SE(p) / p.
            const double spread = st.t95 * st.standardError[i] / value;
            st.low95[i] = value * std::exp(-spread);
            st.high95[i] = value * std::exp(spread);
            st.intervalKind[i] = "ln p";
        }
    }
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
            st.correlation[i][j] = inv[i * N + j] / std::sqrt(inv[i * N + i] * inv[j * N + j]);
    st.available = std::isfinite(st.residualSD);
    if (!st.available) st.why = "the least square is not finite";
    return st;
}

}  // namespace quelm
