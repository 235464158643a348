// The double layer charged through Ru in the accurate digital engines: the charging and the
// faradaic current share the iR drop, E = Eapp + Ru (I_F + I_C), I_C = -A Cd(E) dE/dt. Against
// the RC closed form (no faradaic current), a potential-dependent Cd integrated here, and a
// coupled reference solver written here (a reversible couple's current as the semi-derivative
// of its Nernstian surface deficit, Grunwald-Letnikov), each within 0.5 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "digital_reference.h"
#include "model/constants.h"

namespace quelm {
namespace {

using digital_reference::Curve;
using reference::PeakOf;
using reference::Reading;

// A + e = B at 1 cm2, 1 mM, D 1e-5 cm2/s, swept from 0.3 to -0.4 V through 10 ohm with 20 uF
// (RuCdA = 200 us) at 10 V/s: the coupled case. With E0 at -5 V A does not react in the
// window: the layer alone.
ParameterSet Charging(double Estep, bool faradaic) {
    ParameterSet p = digital_reference::Reversible();
    p.Ru = 10.0;
    p.Cdl = 20e-6;
    p.ScanRate = 10.0;
    p.Estep = Estep;
    p.td = p.Estep / p.ScanRate;
    p.Eend = -0.4;
    p.AdditiveCharging = false;
    if (!faradaic) p.E0[1] = -5.0;
    return p;
}

Curve RunSweep(const ParameterSet& p) {
    return digital_reference::Simulate(p, digital_setup::SchemeAB());
}

// The applied potential of the engine's sweep: a hold of td at Estart (the first point), then
// the ramp.
double Applied(const ParameterSet& p, double t) {
    return t <= p.td ? p.Estart : p.Estart - p.ScanRate * (t - p.td);
}

// No faradaic current: i = Cd A v (1 - exp(-t / (Ru Cd A))) from the ramp's start (Bard &
// Faulkner, Electrochemical Methods, 2nd ed. 2001, 1.2.4). The additive form gave Cd A v at
// every point, +8.9 % at the first point after the start with 5 mV steps and +154 % with 1 mV.
TEST(ChargingThroughRu, TheLayerAloneRisesAsItsRcClosedForm) {
    for (double Estep : {0.005, 0.001}) {
        const ParameterSet p = Charging(Estep, false);
        const Curve c = RunSweep(p);
        ASSERT_TRUE(c.messages.empty()) << c.messages.front();
        const double A = p.Area, tauRC = p.Ru * p.Cdl * A;
        EXPECT_NEAR(c.y[0], 0.0, 1e-3 * p.Cdl * A * p.ScanRate);  // the hold: no charge flows
        for (std::size_t i = 1; i < c.y.size(); ++i) {
            const double t = static_cast<double>(i) * p.td;
            const double expected = p.Cdl * A * p.ScanRate * (1.0 - std::exp(-t / tauRC));
            EXPECT_NEAR(c.y[i] / expected, 1.0, 0.005) << Estep << " at " << c.x[i];
        }
    }
}

// The microdisc's engine charges the layer through Ru the same way: a disc of 5 um radius
// through 10 Mohm (RuCdA = 157 us) swept at 10 V/s in 1 mV steps, no faradaic current.
TEST(ChargingThroughRu, TheMicrodiscsLayerRisesAsItsRcClosedForm) {
    ParameterSet p = Charging(0.001, false);
    p.Electrode = ElectrodeId::kMicrodisc;
    p.Radius = 5e-4;
    p.Area = kPi * p.Radius * p.Radius;
    p.Ru = 1e7;
    p.Eend = 0.2;
    const Curve c = RunSweep(p);
    ASSERT_TRUE(c.messages.empty()) << c.messages.front();
    const double A = p.Area, tauRC = p.Ru * p.Cdl * A;
    for (std::size_t i = 1; i < c.y.size(); ++i) {
        const double t = static_cast<double>(i) * p.td;
        const double expected = p.Cdl * A * p.ScanRate * (1.0 - std::exp(-t / tauRC));
        EXPECT_NEAR(c.y[i] / expected, 1.0, 0.005) << c.x[i];
    }
}

// Cd(E) = 20 + 10 E + 30 E2 uF/cm2: Ru Cd(E) A dE/dt = Eapp - E integrated here by
// fourth-order Runge-Kutta in steps of a thousandth of RuCdA.
TEST(ChargingThroughRu, APotentialDependentLayerMeetsItsIntegratedCircuit) {
    ParameterSet p = Charging(0.005, false);
    p.Cdl1 = 10e-6;
    p.Cdl2 = 30e-6;
    const Curve c = RunSweep(p);
    ASSERT_TRUE(c.messages.empty()) << c.messages.front();
    auto Cd = [&](double E) { return p.Cdl + p.Cdl1 * E + p.Cdl2 * E * E; };
    auto slope = [&](double t, double E) { return (Applied(p, t) - E) / (p.Ru * p.Area * Cd(E)); };
    const double h = 1e-3 * p.Ru * p.Cdl * p.Area;
    double E = p.Estart, t = 0.0;
    for (std::size_t i = 1; i < c.y.size(); ++i) {
        const double until = p.td * static_cast<double>(i + 1);
        while (t < until - 1e-15) {
            const double dt = std::min(h, until - t);
            const double k1 = slope(t, E), k2 = slope(t + dt / 2, E + dt / 2 * k1);
            const double k3 = slope(t + dt / 2, E + dt / 2 * k2), k4 = slope(t + dt, E + dt * k3);
            E += dt / 6.0 * (k1 + 2 * k2 + 2 * k3 + k4);
            t += dt;
        }
        const double expected = (E - Applied(p, t)) / p.Ru;
        EXPECT_NEAR(c.y[i] / expected, 1.0, 0.005) << c.x[i];
    }
}

// The coupled reference: at every step of h the electrode potential E solves
//   E - Eapp = Ru (i_F + i_C),  i_F = n F A sqrt(D) d^1/2 x / dt^1/2,  i_C = -A Cd dE/dt,
// with x = C / (1 + exp(f (E - E0))) the reversible couple's surface deficit (equal D; Oldham,
// Anal. Chem. 41 (1969) 1904), its semi-derivative by Grunwald-Letnikov's sum, dE/dt by the
// backward difference; both are first order, so the result is extrapolated from h and h / 2.
// Returns the total current at the times asked for.
std::vector<double> CoupledReference(const ParameterSet& p, const std::vector<double>& times,
                                     double h) {
    const double nFA = kFaraday * p.Area, C = p.C[1] * 1e-3, D = p.D[1];
    const int N = static_cast<int>(std::ceil(times.back() / h)) + 1;
    std::vector<double> w(N + 1), x(N + 1, 0.0), I(N + 1, 0.0);
    w[0] = 1.0;
    for (int j = 1; j <= N; ++j) w[j] = w[j - 1] * (j - 1.5) / j;
    double Eprev = p.Estart;
    const double scale = nFA * std::sqrt(D / h);
    for (int k = 1; k <= N; ++k) {
        double history = 0.0;
        for (int j = 1; j <= k; ++j) history += w[j] * x[k - j];
        const double Eapp = Applied(p, k * h);
        auto deficit = [&](double E) { return C / (1.0 + std::exp(p.f * (E - p.E0[1]))); };
        auto g = [&](double E) {
            const double iF = scale * (deficit(E) + history);
            const double iC = -p.Area * p.Cdl * (E - Eprev) / h;
            return E - Eapp - p.Ru * (iF + iC);
        };
        double lo = Eapp - 1.0, hi = Eapp + 1.0;
        for (int it = 0; it < 100; ++it) {
            const double mid = 0.5 * (lo + hi);
            (g(mid) > 0.0 ? hi : lo) = mid;
        }
        const double E = 0.5 * (lo + hi);
        x[k] = deficit(E);
        I[k] = (E - Eapp) / p.Ru;
        Eprev = E;
    }
    std::vector<double> out;
    for (double t : times) {
        const double u = t / h;
        const int k = std::min(N - 1, static_cast<int>(u));
        out.push_back(I[k] + (I[k + 1] - I[k]) * (u - k));
    }
    return out;
}

// The full case, 10 ohm, 20 uF, 10 V/s: the curve within 0.5 % of its peak at every point and
// the peak within 0.5 % and 1 mV of the coupled reference. Measured: the peak +0.047 % /
// -0.01 mV (5 mV steps) and +0.030 % / 0.00 mV (1 mV), the first point after the start +0.16 %
// / +0.05 %; the additive form put the peak +0.46 % and +3.6 mV away and that first point
// +9.0 % / +145 %.
TEST(ChargingThroughRu, TheFullCaseMeetsTheCoupledReference) {
    for (double Estep : {0.005, 0.001}) {
        SCOPED_TRACE(Estep);
        const ParameterSet p = Charging(Estep, true);
        const Curve c = RunSweep(p);
        ASSERT_TRUE(c.messages.empty()) << c.messages.front();
        std::vector<double> times;
        for (std::size_t i = 0; i < c.y.size(); ++i)
            times.push_back(p.td * static_cast<double>(i + 1));
        const double h = 1e-5;
        const std::vector<double> coarse = CoupledReference(p, times, h);
        const std::vector<double> fine = CoupledReference(p, times, h / 2);
        std::vector<double> ref;
        for (std::size_t i = 0; i < times.size(); ++i) ref.push_back(2.0 * fine[i] - coarse[i]);
        const Reading a = PeakOf(c.x, c.y), r = PeakOf(c.x, ref);
        EXPECT_NEAR(a.current / r.current, 1.0, 0.005);
        EXPECT_NEAR(a.potential, r.potential, 0.001);
        for (std::size_t i = 1; i < c.y.size(); ++i)
            EXPECT_NEAR(c.y[i], ref[i], 0.005 * r.current) << c.x[i];
        EXPECT_NEAR(c.y[1] / ref[1], 1.0, 0.005);
    }
}

}  // namespace
}  // namespace quelm
