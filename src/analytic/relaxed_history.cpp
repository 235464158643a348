#include "analytic/relaxed_history.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quelm {

namespace {

// Blocks up to this length are summed directly (there the FFT costs more than it saves).
constexpr std::size_t kLeaf = 64;

}  // namespace

RelaxedHistory::RelaxedHistory(const std::vector<std::vector<double>>& weights, std::size_t nodes)
    : nodes_(nodes) {
    span_ = kLeaf;
    while (span_ < nodes_) span_ *= 2;
    // Each butterfly length's factors side by side: len / 2 of them from len / 2 - 1 on.
    twiddle_.resize(span_ - 1);
    for (std::size_t len = 2; len <= span_; len *= 2)
        for (std::size_t m = 0; m < len / 2; ++m) {
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(len);
            twiddle_[len / 2 - 1 + m] = {std::cos(angle), std::sin(angle)};
        }
    scratch_.resize(span_);
    for (const std::vector<double>& w : weights) {
        Series s;
        s.w.assign(span_, 0.0);
        std::copy_n(w.begin(), std::min(w.size(), span_), s.w.begin());
        s.d.assign(nodes_, 0.0);
        s.H.assign(nodes_, 0.0);
        // Only the blocks whose second half holds nodes need their transform.
        for (std::size_t L = kLeaf; 2 * L <= span_ && L < nodes_; L *= 2) {
            const std::size_t at = s.spectra.size();
            s.spectra.resize(at + 2 * L);
            for (std::size_t i = 0; i < 2 * L; ++i) s.spectra[at + i] = s.w[i];
            Transform(&s.spectra[at], 2 * L, false);
        }
        series_.push_back(std::move(s));
    }
}

void RelaxedHistory::Run(const std::function<void(std::size_t)>& solve) {
    if (nodes_ > 1) Block(0, span_, solve);
}

void RelaxedHistory::Block(std::size_t lo, std::size_t hi,
                           const std::function<void(std::size_t)>& solve) {
    if (lo >= nodes_) return;
    if (hi - lo <= kLeaf) {
        const std::size_t end = std::min(hi, nodes_);
        for (std::size_t k = std::max<std::size_t>(lo, 1); k < end; ++k) {
            for (Series& s : series_) {
                double sum = 0.0;
                for (std::size_t j = std::max<std::size_t>(lo, 1); j < k; ++j)
                    sum += s.d[j] * s.w[k - j];
                s.H[k] += sum;
            }
            solve(k);
        }
        return;
    }
    const std::size_t L = (hi - lo) / 2, mid = lo + L;
    Block(lo, mid, solve);
    if (mid >= nodes_) return;
    // The block's rises, convolved with w[0 .. 2L) (cyclically: the wrapped part lands on
    // nodes before mid, which are not read), added to the nodes of the second half.
    std::size_t offset = 0;
    for (std::size_t b = kLeaf; b < L; b *= 2) offset += 2 * b;
    const std::size_t n = 2 * L, end = std::min(hi, nodes_);
    for (Series& s : series_) {
        Complex* a = scratch_.data();
        for (std::size_t i = 0; i < L; ++i) a[i] = {s.d[lo + i], 0.0};
        std::fill(a + L, a + n, Complex{});
        Transform(a, n, false);
        const Complex* W = &s.spectra[offset];
        // Written out: std::complex's operator* would check every product for inf and NaN.
        for (std::size_t i = 0; i < n; ++i) {
            const double re = a[i].real() * W[i].real() - a[i].imag() * W[i].imag();
            const double im = a[i].real() * W[i].imag() + a[i].imag() * W[i].real();
            a[i] = {re, im};
        }
        Transform(a, n, true);
        const double scale = 1.0 / static_cast<double>(n);
        for (std::size_t k = mid; k < end; ++k) s.H[k] += a[k - lo].real() * scale;
    }
    Block(mid, hi, solve);
}

// Radix-2 decimation in time, in place; `inverse` conjugates the twiddles (unscaled).
void RelaxedHistory::Transform(Complex* a, std::size_t n, bool inverse) const {
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    const double sign = inverse ? -1.0 : 1.0;
    for (std::size_t len = 2; len <= n; len *= 2) {
        const std::size_t half = len / 2;
        const Complex* factors = &twiddle_[half - 1];
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t m = 0; m < half; ++m) {
                const Complex t = factors[m];
                const double tr = t.real(), ti = sign * t.imag();
                Complex& u = a[start + m];
                Complex& v = a[start + m + half];
                const double vr = v.real() * tr - v.imag() * ti;
                const double vi = v.real() * ti + v.imag() * tr;
                v = {u.real() - vr, u.imag() - vi};
                u = {u.real() + vr, u.imag() + vi};
            }
        }
    }
}

}  // namespace quelm
