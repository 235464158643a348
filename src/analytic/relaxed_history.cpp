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
    scratch_.resize(span_ + 2);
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
    // Both sequences are real, so the transform of length 2L is taken as one of length L of
    // the even and odd samples packed as complex numbers, unpacked by the usual split
    // (Brigham, The Fast Fourier Transform, 1974, ch. 10; Press et al., Numerical Recipes,
    // 12.3): half the work of the full complex transform.
    const std::size_t m = L, end = std::min(hi, nodes_);
    const Complex* omega = &twiddle_[m - 1];  // exp(-2 pi i k / 2L), k < L
    Complex* z = scratch_.data();
    Complex* P = z + m;
    for (Series& s : series_) {
        for (std::size_t j = 0; j < m; ++j)
            z[j] = j < L / 2 ? Complex{s.d[lo + 2 * j], s.d[lo + 2 * j + 1]} : Complex{};
        Transform(z, m, false);
        const Complex* W = &s.spectra[offset];
        // Written out: std::complex's operator* would check every product for inf and NaN.
        for (std::size_t k = 0; k <= m; ++k) {
            const Complex a = z[k % m], b = std::conj(z[(m - k) % m]);
            const double er = (a.real() + b.real()) / 2.0, ei = (a.imag() + b.imag()) / 2.0;
            const double orr = (a.imag() - b.imag()) / 2.0, oi = -(a.real() - b.real()) / 2.0;
            const double wr = k < m ? omega[k].real() : -1.0, wi = k < m ? omega[k].imag() : 0.0;
            const double Ar = er + wr * orr - wi * oi, Ai = ei + wr * oi + wi * orr;
            P[k] = {Ar * W[k].real() - Ai * W[k].imag(), Ar * W[k].imag() + Ai * W[k].real()};
        }
        for (std::size_t k = 0; k < m; ++k) {
            const Complex a = P[k], b = std::conj(P[m - k]);
            const double er = (a.real() + b.real()) / 2.0, ei = (a.imag() + b.imag()) / 2.0;
            const double dr = (a.real() - b.real()) / 2.0, di = (a.imag() - b.imag()) / 2.0;
            const double wr = omega[k].real(), wi = -omega[k].imag();
            const double orr = dr * wr - di * wi, oi = dr * wi + di * wr;
            z[k] = {er - oi, ei + orr};
        }
        Transform(z, m, true);
        // The cyclic convolution's wrapped part lands on nodes before mid, which are not read.
        const double scale = 1.0 / static_cast<double>(m);
        for (std::size_t k = mid; k < end; ++k) {
            const std::size_t r = k - lo;
            s.H[k] += (r % 2 == 0 ? z[r / 2].real() : z[r / 2].imag()) * scale;
        }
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
