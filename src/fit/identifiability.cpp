#include "fit/identifiability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "fit/fit_vector.h"

namespace quelm {

namespace {

bool IsC(int code) { return code >= 1 && code <= 6; }
bool IsD(int code) { return code >= kCodeD && code < kCodeD + 6; }
bool IsE0(int code) { return code >= 13 && code <= 15; }
bool IsRate(int code) { return (code >= 7 && code <= 9) || (code >= 16 && code <= 23); }
bool IsAlpha(int code) { return code >= 10 && code <= 12; }

std::string Figures(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
}

// p^c with the exponents a chemist writes: √p, 1/p, p², ...
std::string Power(const std::string& name, double c, bool& divide) {
    divide = c < 0.0;
    const double a = std::abs(c);
    const auto near = [a](double v) { return std::abs(a - v) < 0.03 * v; };
    if (near(1.0)) return name;
    if (near(0.5)) return "√" + name;
    if (near(2.0)) return name + "²";
    if (near(1.0 / 3.0)) return "∛" + name;
    if (near(1.5)) return name + "^1.5";
    return name + "^" + Figures(a);
}

// The determined combination u_i + c u_j in words.
std::string Combination(const std::string& ni, bool logI, const std::string& nj, bool logJ,
                        double c) {
    if (logI && logJ) {
        bool divide = false;
        const std::string power = Power(nj, c, divide);
        return ni + (divide ? "/" : "·") + power;
    }
    const std::string term = logJ ? "ln " + nj : nj;
    const std::string first = logI ? "ln " + ni : ni;
    if (std::abs(std::abs(c) - 1.0) < 0.03)
        return first + (c < 0 ? " − " : " + ") + term;
    return first + (c < 0 ? " − " : " + ") + Figures(std::abs(c)) + "·" + term;
}

std::string Advice(int a, int b) {
    if ((IsC(a) && IsD(b)) || (IsD(a) && IsC(b)))
        return "add a scan rate or a smaller electrode";
    if ((IsE0(a) && IsRate(b)) || (IsRate(a) && IsE0(b)))
        return "the reaction is too fast for this curve's time scale: add a faster scan rate, "
               "or fix one of them";
    if ((IsAlpha(a) && IsRate(b)) || (IsRate(a) && IsAlpha(b))) return "add a scan rate";
    if ((IsC(a) && IsRate(b)) || (IsRate(a) && IsC(b)))
        return "add a faster scan rate, where the wave is no longer at its kinetic plateau";
    return "fix one of them, or add a curve that separates them";
}

}  // namespace

Identifiability JudgeIdentifiability(const std::vector<double>& jacobian, int m, int n,
                                     const ParamVector& x, const Table1<bool, kMaxFitted>& log,
                                     double S, double yNorm, const std::vector<std::string>& names,
                                     const std::vector<int>& codes,
                                     const std::vector<std::vector<double>>& correlation) {
    Identifiability verdict;
    if (n == 0 || m <= 0) return verdict;
    const std::size_t N = static_cast<std::size_t>(n);
    // The columns in u.
    std::vector<std::vector<double>> col(N, std::vector<double>(static_cast<std::size_t>(m)));
    std::vector<double> norm(N, 0.0);
    for (std::size_t i = 0; i < N; ++i) {
        const int p = static_cast<int>(i) + 1;
        const double factor = log[p] ? std::abs(x[p]) : 1.0;
        double sum = 0.0;
        for (int k = 0; k < m; ++k) {
            const double v = jacobian[i * static_cast<std::size_t>(m) + static_cast<std::size_t>(k)] * factor;
            col[i][static_cast<std::size_t>(k)] = v;
            sum += v * v;
        }
        norm[i] = std::sqrt(sum);
    }
    const double s2 = m > n ? S / (m - n) : 0.0;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < N; ++i) {
        const int p = static_cast<int>(i) + 1;
        const double size = log[p] ? 1.0 : std::max(std::abs(x[p]), 0.05);
        const double change = norm[i] * size;
        if (!std::isfinite(change) || change * change < s2 || change < 1e-6 * yNorm) {
            verdict.undetermined.push_back(p);
            parts.push_back(names[i] + " is not determined: the curve does not depend on it near " +
                            Figures(x[p]));
        }
    }
    const auto undetermined = [&](std::size_t i) {
        return std::find(verdict.undetermined.begin(), verdict.undetermined.end(),
                         static_cast<int>(i) + 1) != verdict.undetermined.end();
    };
    // Pairs: nearly parallel columns, or estimates that correlate to 0.999; the most nearly
    // parallel first, each parameter in one pair at most (a near-singular inverse also
    // correlates the others with the pair).
    struct Pair {
        std::size_t i, j;
        double cosine, r;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (undetermined(i) || undetermined(j)) continue;
            double cosine = 0.0;
            for (int k = 0; k < m; ++k)
                cosine += col[i][static_cast<std::size_t>(k)] * col[j][static_cast<std::size_t>(k)];
            cosine /= norm[i] * norm[j];
            const double r = correlation.empty() ? -cosine : correlation[i][j];
            if (std::abs(cosine) >= 0.999 || std::abs(r) >= 0.999) pairs.push_back({i, j, cosine, r});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return std::abs(a.cosine) > std::abs(b.cosine);
    });
    for (const Pair& pair : pairs) {
        const std::size_t i = pair.i, j = pair.j;
        if (undetermined(i) || undetermined(j)) continue;
        const int pi = static_cast<int>(i) + 1;
        const int pj = static_cast<int>(j) + 1;
        verdict.undetermined.push_back(pi);
        verdict.undetermined.push_back(pj);
        // The linear one first: "E0(1) + 0.0128·ln kf(1)".
        std::size_t a = i, b = j;
        if (log[pi] && !log[pj]) std::swap(a, b);
        const double c = pair.cosine * norm[b] / norm[a];
        const double shown = std::abs(pair.r) >= 0.999 ? pair.r : -pair.cosine;
        parts.push_back(names[i] + " and " + names[j] + " are not determined (correlation " +
                        Figures(std::round(shown * 1e4) / 1e4) + "): only " +
                        Combination(names[a], log[static_cast<int>(a) + 1], names[b],
                                    log[static_cast<int>(b) + 1], c) +
                        " is determined; " + Advice(codes[i], codes[j]));
    }
    if (parts.empty()) return verdict;
    verdict.determined = false;
    for (const std::string& part : parts) verdict.text += (verdict.text.empty() ? "" : "; ") + part;
    return verdict;
}

OmittedTerm TestOmittedTerm(const std::vector<double>& jacobian, int m, int n,
                            const std::vector<double>& residual, std::vector<double> shape,
                            double S) {
    OmittedTerm out;
    const std::size_t points = static_cast<std::size_t>(m);
    if (m - n - 1 < 1 || shape.size() != points || residual.size() != points ||
        jacobian.size() < points * static_cast<std::size_t>(n) || !(S > 0.0))
        return out;
    // The Jacobian's columns made orthonormal, and the shape's part along each removed.
    std::vector<std::vector<double>> basis;
    for (int i = 0; i < n; ++i) {
        std::vector<double> q(jacobian.begin() + static_cast<std::ptrdiff_t>(i * points),
                              jacobian.begin() + static_cast<std::ptrdiff_t>((i + 1) * points));
        double before = 0.0;
        for (double v : q) before += v * v;
        for (const std::vector<double>& b : basis) {
            double dot = 0.0;
            for (std::size_t k = 0; k < points; ++k) dot += b[k] * q[k];
            for (std::size_t k = 0; k < points; ++k) q[k] -= dot * b[k];
        }
        double norm = 0.0;
        for (double v : q) norm += v * v;
        // A column (nearly) within the others' span adds nothing.
        if (!(norm > 1e-24 * before) || !(norm > 0.0)) continue;
        norm = std::sqrt(norm);
        for (double& v : q) v /= norm;
        basis.push_back(std::move(q));
    }
    for (const std::vector<double>& b : basis) {
        double dot = 0.0;
        for (std::size_t k = 0; k < points; ++k) dot += b[k] * shape[k];
        for (std::size_t k = 0; k < points; ++k) shape[k] -= dot * b[k];
    }
    double cc = 0.0, cr = 0.0;
    for (std::size_t k = 0; k < points; ++k) {
        cc += shape[k] * shape[k];
        cr += shape[k] * residual[k];
    }
    if (!(cc > 0.0) || !std::isfinite(cc) || !std::isfinite(cr)) return out;
    const double explained = cr * cr / cc;
    const double rest = std::max(S - explained, 0.0) / static_cast<double>(m - n - 1);
    out.available = true;
    out.coefficient = cr / cc;
    out.share = explained / S;
    out.t = rest > 0.0 ? out.coefficient * std::sqrt(cc / rest)
                       : std::numeric_limits<double>::infinity();
    return out;
}

}  // namespace quelm
