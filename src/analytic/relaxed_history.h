// The history sums of discrete Volterra convolutions, H[k] = sum over j = 1..k-1 of
// d[j] w[k - j], evaluated while the node-by-node solution supplies d[k] only after H[k] has
// been used. Summed directly that costs O(N2); here the sums are split into square blocks of
// doubling size, each added to the later nodes at once by an FFT convolution as soon as its
// d are known (Hairer, Lubich & Schlichte, SIAM J. Sci. Stat. Comput. 6 (1985) 532, "Fast
// numerical solution of nonlinear Volterra convolution equations"): O(N log2 N) in all.
//
// The FFT is a plain radix-2 transform on one thread with its twiddle factors tabulated once,
// so the sums, and every result built on them, are the same bit for bit from run to run.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace quelm {

class RelaxedHistory {
  public:
    // One series per weight sequence w (w[0] is not used by the history); `nodes` nodes
    // k = 0..nodes-1, d[0] = 0 (node 0 is the start).
    RelaxedHistory(const std::vector<std::vector<double>>& weights, std::size_t nodes);

    // Visits nodes 1..nodes-1 in order. On entry to solve(k), History(s, k) is series s's
    // sum over every earlier node; solve must set Rise(s, k) before it returns.
    void Run(const std::function<void(std::size_t)>& solve);

    double History(std::size_t s, std::size_t k) const { return series_[s].H[k]; }
    double& Rise(std::size_t s, std::size_t k) { return series_[s].d[k]; }
    double Rise(std::size_t s, std::size_t k) const { return series_[s].d[k]; }

  private:
    using Complex = std::complex<double>;
    struct Series {
        std::vector<double> w, d, H;
        // The transforms of w[0 .. 2L) for every block length L = kLeaf, 2 kLeaf, ...: the
        // one of length 2L starts at offset 2L - 2 kLeaf.
        std::vector<Complex> spectra;
    };

    void Block(std::size_t lo, std::size_t hi, const std::function<void(std::size_t)>& solve);
    void Transform(Complex* a, std::size_t n, bool inverse) const;

    std::vector<Series> series_;
    std::size_t nodes_ = 0, span_ = 0;
    std::vector<Complex> twiddle_;  // exp(-2 pi i m / len) at len / 2 - 1 + m, m < len / 2
    std::vector<Complex> scratch_;
};

}  // namespace quelm
