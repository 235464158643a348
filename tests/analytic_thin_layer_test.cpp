// The closed thin layer on the convolution path: its finite-diffusion kernel against its
// Laplace transform and against the other of its two series, the sweeps against Hubbard's
// closed forms of the thin-layer limit, and every technique with kinetics against the accurate
// digital engine (an independent finite-difference solver whose last node is the closed wall).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/theoretical_peaks.h"
#include "analytic/convolution.h"
#include "analytic_setup.h"
#include "digital_reference.h"
#include "model/constants.h"

namespace quelm {
namespace {

using digital_reference::Curve;
using digital_reference::Simulate;
using reference::Faradaic;
using reference::PeakOf;
using reference::Reading;

SpeciesKernel LayerKernel(double D, double l) {
    SpeciesKernel k;
    k.field = DiffusionField::kThinLayer;
    k.D = D;
    k.length = l;
    return k;
}

// The Laplace transform of Q is sqrt(D) tanh(l sqrt(s / D)) / s^3/2 (the closed layer's
// transformed flux over s; Carslaw & Jaeger, Conduction of Heat in Solids, 1959, 3.3), here
// compared with the transform of Q taken numerically (t = e^x, trapezoidal rule); the flux
// is the charge's derivative on both sides of the switch between the two series.
TEST(ThinLayerKernel, ChargeMeetsItsLaplaceTransformAndTheFluxItsSlope) {
    const double D = 1e-5, l = 1e-3;  // l2 / D = 0.1 s
    const SpeciesKernel k = LayerKernel(D, l);
    for (double s : {0.1, 3.0, 10.0, 100.0, 1e4}) {
        double sum = 0.0;
        const double h = 0.002;
        for (double x = -40.0; x < std::log(80.0 / s); x += h) {
            const double t = std::exp(x);
            sum += std::exp(-s * t) * StepCharge(k, t) * t * h;
        }
        const double exact = std::sqrt(D) * std::tanh(l * std::sqrt(s / D)) / std::pow(s, 1.5);
        EXPECT_NEAR(sum / exact, 1.0, 1e-7) << s;
    }
    // The slope where the charge is still far from l (beyond, its differences are rounding);
    // the points about 1/2 straddle the switch, where a jump would show.
    std::vector<double> taus{0.4999, 0.5, 0.5001};
    for (double tau = 1e-4; tau < 4.0; tau *= 1.37) taus.push_back(tau);
    for (double tau : taus) {
        const double t = tau * l * l / D, d = 1e-5 * t;
        const double slope = (StepCharge(k, t + d) - StepCharge(k, t - d)) / (2.0 * d);
        EXPECT_NEAR(slope / StepFlux(k, t), 1.0, 1e-8) << tau;
    }
}

ParameterSet Layer(TechniqueId technique, bool digital, double l) {
    ParameterSet p =
        digital ? digital_reference::Reversible()
                : analytic_setup::AnalyticParams(CaseCodeOf(technique, ElectrodeId::kThinFilm));
    p.Technique = technique;
    p.Electrode = ElectrodeId::kThinFilm;
    if (!digital) p.EarlierForms = false;
    p.Length = l;
    return p;
}

Curve SimulateLayer(const ParameterSet& p) {
    if (p.Digital) return digital_reference::SimulateConverged(p, digital_setup::SchemeAB());
    return Simulate(p, analytic_setup::SimpleCharge());
}

// DC: a step from the bulk to each potential, sampled at td. With equal D the reversible
// current is the layer's own transient times 1 / (1 + exp(f (E - E0))); the reference sums
// the series the kernel does not use at that time (the eigenmodes below D t / l2 = 1/2, the
// images above it), to convergence. Measured: within 4e-6 at D td / l2 = 0.05..3.
TEST(ThinLayerConvolution, DcFollowsTheLayersTransient) {
    const double l = 2e-3;  // l2 / D = 0.4 s
    for (double tau : {0.05, 0.3, 1.25, 3.0}) {
        ParameterSet p = Layer(TechniqueId::kDc, false, l);
        p.td = tau * l * l / p.D[1];
        const Curve c = SimulateLayer(p);
        ASSERT_TRUE(c.messages.empty()) << c.messages.front();
        double series = 0.0;
        if (tau < 0.5) {
            for (int m = 0; m < 2000; ++m) {
                const double odd = 2.0 * m + 1.0;
                series += std::exp(-odd * odd * kPi * kPi * tau / 4.0);
            }
            series *= 2.0 * p.D[1] / l;
        } else {
            for (int k = 1; k < 200; ++k)
                series += 2.0 * std::pow(-1.0, k) * std::exp(-k * k / tau);
            series = std::sqrt(p.D[1] / (kPi * p.td)) * (1.0 + series);
        }
        for (std::size_t i = 0; i < c.x.size(); i += 10) {
            const double expected =
                Faradaic(p) * series / (1.0 + std::exp(p.f * (c.x[i] - p.E0[1])));
            EXPECT_NEAR(c.y[i] / expected, 1.0, 2e-5) << tau << " at " << c.x[i];
        }
    }
}

// Hubbard & Anson (Electroanal. Chem. 4 (1970) 129) and Hubbard (J. Electroanal. Chem. 22
// (1969) 165) for a layer thin beside the diffusion length (2 um, l2 / D = 4 ms against RT /
// Fv = 2.6 s): reversible, ip = n2 F2 A l C v / 4RT at E0; irreversible, ip = a n2 F2 A l C v
// / (e RT) at E0 + (RT / a n F) ln(RT ks / (a n F v l)), far enough below E0 (ks 1e-8 cm/s,
// 0.4 to 0.7 V) that the back reaction the closed form neglects stays below 1e-7. Measured:
// reversible -0.025 / -0.021 / -0.019 / -0.019 % at 5 / 2.5 / 1 / 0.5 mV steps, within
// 0.01 mV of E0 (the earlier closed forms put the peak 47 / 38 / 27 / 18 mV above it).
TEST(ThinLayerConvolution, SweepsMeetHubbardsClosedForms) {
    struct Case {
        double Estep;  // V
        double ks;     // cm/s; 1e4 reversible
        double alpha;
    };
    const Case cases[] = {
        {0.005, 1e4, 0.5},  {0.0025, 1e4, 0.5},  {0.001, 1e4, 0.5},  {0.0005, 1e4, 0.5},
        {0.005, 1e-8, 0.5}, {0.0025, 1e-8, 0.5}, {0.005, 1e-8, 0.3}, {0.0025, 1e-8, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.Estep << " ks " << c.ks << " alpha " << c.alpha);
        ParameterSet p = Layer(TechniqueId::kSweep, false, 2e-4);
        p.Estep = c.Estep;
        p.td = p.Estep / p.ScanRate;
        p.ks[1] = c.ks;
        p.alpha[1] = c.alpha;
        p.Eend = -0.8;
        const Curve curve = SimulateLayer(p);
        ASSERT_TRUE(curve.messages.empty()) << curve.messages.front();
        const Reading peak = PeakOf(curve.x, curve.y);
        const double nf = p.n[1] * p.f;
        const bool reversible = c.ks > 1.0;
        Reading closed;
        if (reversible) {
            closed = {Faradaic(p) * nf * p.Length * p.ScanRate / 4.0, p.E0[1]};
        } else {
            const double b = c.alpha * nf;
            closed = {Faradaic(p) * b * p.Length * p.ScanRate / std::exp(1.0),
                      p.E0[1] + std::log(c.ks / (b * p.ScanRate * p.Length)) / b};
        }
        EXPECT_NEAR(peak.current / closed.current, 1.0, 0.001);
        EXPECT_NEAR(peak.potential, closed.potential, 2e-4);
        // The program's own theoretical peak values say the same.
        const TheoreticalValues v = TheoreticalValuesFor(p, 1);
        const std::optional<double>& ip = reversible ? v.IpRev : v.IpIrr;
        const std::optional<double>& ep = reversible ? v.ERev : v.EIrr;
        ASSERT_TRUE(ip && ep);
        EXPECT_NEAR(*ip / closed.current, 1.0, 1e-9);
        EXPECT_NEAR(*ep, closed.potential, 1e-9);
    }
}

// Finite kinetics, thicker layers and every technique against the accurate digital engine:
// every point within 0.5 % of the largest current, sweep peaks within 0.5 % and 1 mV.
// Measured at the peaks: irreversible (ks 1e-6 cm/s) +0.017 % (alpha 0.5, 5 mV) and +0.007 %
// (alpha 0.3, 2.5 mV), quasi-reversible (3e-5 cm/s) +0.001 %, 50 um at 0.1 V/s -0.02 % /
// -0.009 %, all within 0.03 mV; the pulses within 0.02 %.
TEST(ThinLayerConvolution, KineticsAndEveryTechniqueMeetTheDigitalEngine) {
    struct Case {
        TechniqueId technique;
        double l;         // cm
        double scanRate;  // V/s
        double Estep;     // V
        double ks;        // cm/s
        double alpha;
    };
    const Case cases[] = {
        {TechniqueId::kSweep, 2e-4, 0.01, 0.005, 1e-6, 0.5},
        {TechniqueId::kSweep, 2e-4, 0.01, 0.0025, 1e-6, 0.3},
        {TechniqueId::kSweep, 2e-4, 0.01, 0.005, 3e-5, 0.5},
        {TechniqueId::kSweep, 5e-3, 0.1, 0.005, 1e4, 0.5},
        {TechniqueId::kSweep, 5e-3, 0.1, 0.005, 1e-3, 0.5},
        {TechniqueId::kDc, 2e-3, 0.01, 0.005, 1e-3, 0.5},
        {TechniqueId::kNormalPulse, 2e-3, 0.01, 0.005, 0.01, 0.5},
        {TechniqueId::kDifferentialPulse, 2e-3, 0.01, 0.005, 0.01, 0.5},
        {TechniqueId::kSquareWave, 2e-3, 0.01, 0.005, 0.01, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << AsInt(c.technique) << " l " << c.l << " v " << c.scanRate << " step "
                     << c.Estep << " ks " << c.ks << " alpha " << c.alpha);
        Curve curves[2];
        for (bool digital : {false, true}) {
            ParameterSet p = Layer(c.technique, digital, c.l);
            p.ScanRate = c.scanRate;
            p.Estep = c.Estep;
            p.ks[1] = c.ks;
            p.alpha[1] = c.alpha;
            p.Eend = -0.4;
            if (c.technique == TechniqueId::kSweep) p.td = p.Estep / p.ScanRate;
            curves[digital] = SimulateLayer(p);
            ASSERT_TRUE(curves[digital].messages.empty()) << curves[digital].messages.front();
        }
        ASSERT_EQ(curves[0].y.size(), curves[1].y.size());
        double largest = 0.0;
        for (double y : curves[1].y) largest = std::max(largest, std::fabs(y));
        // A sweep's first point is the current after the first sub-step here and after a hold
        // of one step at Estart in the digital engine; the second still carries that
        // difference where a slow couple starts near its equilibrium (ks 1e-6 cm/s, alpha
        // 0.3: 5.4e-10 A against 5.7e-9 A, with the start a jump of the surface concentration).
        const std::size_t first = c.technique == TechniqueId::kSweep ? 2 : 0;
        for (std::size_t i = first; i < curves[0].y.size(); ++i)
            EXPECT_NEAR(curves[0].y[i], curves[1].y[i], 0.005 * largest) << curves[0].x[i];
        if (c.technique == TechniqueId::kSweep) {
            const Reading a = PeakOf(curves[0].x, curves[0].y);
            const Reading d = PeakOf(curves[1].x, curves[1].y);
            EXPECT_NEAR(a.current / d.current, 1.0, 0.005);
            EXPECT_NEAR(a.potential, d.potential, 0.001);
        }
    }
}

}  // namespace
}  // namespace quelm
