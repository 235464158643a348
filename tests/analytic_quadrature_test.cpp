// The analytic sweep's second-order convolution: its fast history sums against the direct
// ones, its flux against an independent evaluation of the reversible sweep's semi-integral
// relation, its order in the step, and the curve it gives against Randles-Sevcik.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analytic/convolution.h"
#include "analytic/relaxed_history.h"
#include "analytic_test_setup.h"
#include "references.h"

namespace quelm {
namespace {

// A deterministic, sign-changing sequence (a linear congruential generator).
std::vector<double> Sequence(std::size_t n, unsigned seed) {
    std::vector<double> v(n);
    unsigned state = seed;
    for (double& x : v) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
    return v;
}

// The blocked FFT sums are the direct sums: sizes below, at and above the direct blocks'
// length and not a power of two, two series at once, and the rises set node by node from the
// history just read (as the convolution does).
TEST(RelaxedHistory, SumsEqualTheDirectSumsWhileTheRisesArriveNodeByNode) {
    for (std::size_t nodes : {2u, 5u, 64u, 65u, 200u, 1000u, 4097u}) {
        const std::vector<std::vector<double>> w{Sequence(nodes, 1), Sequence(nodes, 2)};
        RelaxedHistory history(w, nodes);
        std::vector<std::vector<double>> d(2, std::vector<double>(nodes, 0.0));
        double worst = 0.0;
        history.Run([&](std::size_t k) {
            for (std::size_t s = 0; s < 2; ++s) {
                double direct = 0.0, scale = 0.0;
                for (std::size_t j = 1; j < k; ++j) {
                    direct += d[s][j] * w[s][k - j];
                    scale += std::fabs(d[s][j] * w[s][k - j]);
                }
                if (scale > 0.0)
                    worst = std::max(worst, std::fabs(history.History(s, k) - direct) / scale);
                // The next rise depends on the history, as a node's solution does.
                d[s][k] = std::sin(1.0 + history.History(s, k)) + 0.3 * static_cast<double>(s);
                history.Rise(s, k) = d[s][k];
            }
        });
        EXPECT_LT(worst, 1e-13) << nodes << " nodes";
    }
}

constexpr double kD = 1e-5;                   // cm2/s
constexpr double kF = 38.92;                  // 1/V
constexpr double kV = 0.1;                    // V/s
constexpr double kStart = 0.3, kTurn = -0.3;  // V, E0 = 0

double Potential(double t) {
    const double turn = (kStart - kTurn) / kV;
    return t <= turn ? kStart - kV * t : kTurn + kV * (t - turn);
}

// O's surface deficit of a Nernstian couple (1 mM O, equal D) and its time derivative.
double Deficit(double t) {
    return 1.0 / (1.0 + std::exp(kF * Potential(t)));
}
double DeficitRate(double t) {
    const double e = std::exp(kF * Potential(t));
    const double dEdt = t <= (kStart - kTurn) / kV ? -kV : kV;
    return -kF * e / ((1.0 + e) * (1.0 + e)) * dEdt;
}

// The flux of the Nernstian sweep, J = int_0^t x'(u) sqrt(D / (pi (t - u))) du, through
// t - u = w2 (J = 2 sqrt(D / pi) int_0^sqrt(t) x'(t - w2) dw) by composite 10-point
// Gauss-Legendre, split at the reversal, to 1e-12: independent of the convolution's grid.
double NernstFlux(double t) {
    static const double x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                0.8650633666889845, 0.9739065285171717};
    static const double a[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                0.1494513410614283, 0.0666713443086881};
    const double turn = (kStart - kTurn) / kV;
    std::vector<double> cuts{0.0};
    if (t > turn) cuts.push_back(std::sqrt(t - turn));
    cuts.push_back(std::sqrt(t));
    double sum = 0.0;
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int panels = 400;
        const double width = (cuts[c + 1] - cuts[c]) / panels;
        for (int p = 0; p < panels; ++p) {
            const double mid = cuts[c] + (p + 0.5) * width;
            for (int q = 0; q < 5; ++q)
                for (double sign : {-1.0, 1.0}) {
                    const double w = mid + sign * x[q] * width / 2.0;
                    sum += a[q] * width / 2.0 * DeficitRate(t - w * w);
                }
        }
    }
    // The run starts from the bulk, so the deficit at the start potential is a step at t = 0.
    return 2.0 * std::sqrt(kD / std::numbers::pi) * sum +
           Deficit(0.0) * std::sqrt(kD / (std::numbers::pi * t));
}

// The cyclic sweep's fluxes on nodes of `step` volts.
std::vector<double> SweepFluxes(double step, bool quadratic) {
    ConvolvedReaction r;
    r.reaction.ks = 1e8;  // Nernstian to 1e-9 of the flux
    r.reaction.f = kF;
    r.ox.D = r.red.D = kD;
    const int half = static_cast<int>(std::lround((kStart - kTurn) / step));
    std::vector<double> E;
    for (int k = 0; k <= 2 * half; ++k) E.push_back(Potential(k * step / kV));
    return quadratic ? ConvolveFluxesQuadratic({r}, {}, step / kV, E)[0]
                     : ConvolveFluxesUniform({r}, {}, step / kV, E)[0];
}

// The quadratic form's error before the peak, near it, after it and after the reversal falls
// at least as h2 and at most as h3 from 4 mV down to 0.5 mV (measured: as h^5/2, the L1-2
// formula's order 3 - 1/2), and at 5 mV is below 0.02 % of the peak flux. The linear form's
// falls as h^3/2 (within 0.5 of 2^3/2 from 2 to 1 mV) and is 0.33 % at 5 mV.
TEST(QuadraticConvolution, FluxConvergesAtLeastAsTheSquareOfTheStep) {
    const double peak = NernstFlux((kStart + 0.0285) / kV);
    auto error = [&](double t, double step, bool quadratic) {
        const std::size_t k = static_cast<std::size_t>(std::lround(t * kV / step));
        const double node = static_cast<double>(k) * step / kV;
        return std::fabs(SweepFluxes(step, quadratic)[k] - NernstFlux(node)) / peak;
    };
    // Times in s, each a node of every grid below.
    for (double t : {2.8, 3.28, 4.0, 7.6}) {
        double previous = error(t, 0.004, true);
        for (double step : {0.002, 0.001, 0.0005}) {
            const double e = error(t, step, true);
            EXPECT_GE(previous / e, 4.0) << "t " << t << " s, step " << step;
            EXPECT_LE(previous / e, 8.0) << "t " << t << " s, step " << step;
            previous = e;
        }
        EXPECT_NEAR(error(t, 0.002, false) / error(t, 0.001, false), std::pow(2.0, 1.5), 0.5)
            << "linear, t " << t << " s";
    }
    EXPECT_LT(error(3.28, 0.005, true), 2e-4);
    EXPECT_GT(error(3.28, 0.005, false), 3e-3);
}

// The curve the program shows: a reversible cyclic sweep at 5, 2.5 and 1 mV keeps its peak
// within 0.03 % of Randles-Sevcik, 0.446305 nFAC sqrt(nfvD) (Oldham, J. Electroanal. Chem.
// 105 (1979) 373; 0.4463 in Bard & Faulkner, 2nd ed., eq. 6.2.19), the peak taken by a
// parabola through the largest point and its neighbours. Two runs give the same bits, and
// "earlier convolution" gives the earlier quadrature's, a different curve.
TEST(QuadraticConvolution, SweepMeetsRandlesSevcikAndRepeatsBitForBit) {
    for (double step : {0.005, 0.0025, 0.001}) {
        ParameterSet p = AnalyticParams(11);
        p.EarlierForms = false;
        p.ScanMode = 1.0;
        p.Estart = 0.3;
        p.Eend = -0.3;
        p.Estep = step;
        p.ScanRate = 0.1;
        p.td = step / p.ScanRate;
        std::vector<double> curves[3];
        for (int run = 0; run < 3; ++run) {
            p.EarlierConvolution = run == 2;
            SimRun sim;
            sim.Simulate(p, SimpleCharge(1));
            ASSERT_TRUE(sim.messages.shown.empty()) << sim.messages.shown.front();
            for (int i = 1; i <= sim.store->NP; ++i) curves[run].push_back(sim.Y(i));
            if (run > 0) continue;
            const int b = sim.PeakIndex();
            const double y0 = sim.Y(b - 1), y1 = sim.Y(b), y2 = sim.Y(b + 1);
            const double u = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
            const double rs =
                0.446305 * reference::Faradaic(p) * std::sqrt(p.f * p.ScanRate * p.D[1]);
            EXPECT_NEAR((y1 - 0.25 * (y0 - y2) * u) / rs, 1.0, 3e-4) << "step " << step;
        }
        ASSERT_EQ(curves[0].size(), curves[1].size());
        EXPECT_EQ(
            std::memcmp(curves[0].data(), curves[1].data(), curves[0].size() * sizeof(double)), 0)
            << "step " << step;
        EXPECT_NE(curves[0], curves[2]) << "step " << step;
    }
}

}  // namespace
}  // namespace quelm
