// The convolution path against the accurate digital engine (an independent finite-difference
// solver, here with its steps and boxes halved, within 0.01 % of its converged limit): the
// uncompensated resistance, the electrode potential solved with the current at every node as
// the digital engine solves it with its concentrations; and slow kinetics in the pulses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analytic_setup.h"
#include "digital_reference.h"
#include "model/constants.h"

namespace quelm {
namespace {

using digital_reference::Curve;
using digital_reference::Simulate;
using reference::PeakOf;
using reference::Reading;

struct OhmicCase {
    const char* name;
    TechniqueId technique;
    double Ru;        // ohm
    double scanRate;  // V/s
    bool twoCouples;  // A + e = B and C + e = D (E0 0.1 and -0.1 V, 1 mM each)
};

// 1 cm2, 1 mM, D 1e-5 cm2/s: the CV peak at 0.1 V/s is 0.27 mA, so 100 ohm move it by 27 mV.
Curve SimulateCase(const OhmicCase& c, bool digital) {
    ParameterSet p = digital
                         ? digital_reference::Reversible()
                         : analytic_setup::AnalyticParams(
                               CaseCodeOf(c.technique, ElectrodeId::kPlanar), c.twoCouples ? 4 : 1);
    p.Technique = c.technique;
    p.EarlierForms = false;
    p.Ru = c.Ru;
    p.ScanRate = c.scanRate;
    if (c.technique == TechniqueId::kSweep) p.td = p.Estep / p.ScanRate;
    p.Eend = -0.4;
    if (c.twoCouples) p.C[3] = 1e-3;
    if (digital)
        return digital_reference::SimulateConverged(
            p,
            c.twoCouples ? digital_setup::Scheme(4, {{1, 2}, {3, 4}}) : digital_setup::SchemeAB());
    return Simulate(
        p, c.twoCouples ? analytic_setup::SimpleCharge(2, 4) : analytic_setup::SimpleCharge());
}

// Every point within 0.1 % of the curve's largest current, the peaks within 0.1 % and 0.2 mV.
// Measured (analytic against digital, peak current / peak potential): CV 100 ohm +0.005 % /
// 0.0 mV (it ignored the drop before: +6.4 % / +33 mV), DPV 100 ohm +0.001 % / 0.0 mV (was
// +39.5 %); two couples in one sweep share the drop.
TEST(OhmicConvolution, CurvesWithRuMeetTheDigitalEngine) {
    const OhmicCase cases[] = {
        {"CV, 100 ohm, 0.1 V/s", TechniqueId::kSweep, 100.0, 0.1, false},
        {"CV, 1 kohm, 0.01 V/s", TechniqueId::kSweep, 1000.0, 0.01, false},
        {"DPV, 100 ohm", TechniqueId::kDifferentialPulse, 100.0, 0.01, false},
        {"DC, 100 ohm", TechniqueId::kDc, 100.0, 0.01, false},
        {"NP, 100 ohm", TechniqueId::kNormalPulse, 100.0, 0.01, false},
        {"two couples, CV, 100 ohm", TechniqueId::kSweep, 100.0, 0.1, true},
    };
    for (const OhmicCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Curve analytic = SimulateCase(c, false), digital = SimulateCase(c, true);
        ASSERT_TRUE(analytic.messages.empty()) << analytic.messages.front();
        ASSERT_TRUE(digital.messages.empty()) << digital.messages.front();
        ASSERT_EQ(analytic.y.size(), digital.y.size());
        const Reading a = PeakOf(analytic.x, analytic.y), d = PeakOf(digital.x, digital.y);
        double largest = 0.0;
        for (double y : digital.y) largest = std::max(largest, std::fabs(y));
        // Every point, so the waves and the plateaus count as well as the peaks; but for a
        // sweep's first, which is the current after the first sub-step here and after a hold
        // of one step at Estart in the digital engine.
        const std::size_t first = c.technique == TechniqueId::kSweep ? 1 : 0;
        for (std::size_t i = first; i < analytic.y.size(); ++i)
            EXPECT_NEAR(analytic.y[i], digital.y[i], 0.001 * largest) << analytic.x[i];
        if (c.technique == TechniqueId::kSweep || c.technique == TechniqueId::kDifferentialPulse) {
            EXPECT_NEAR(a.current / d.current, 1.0, 0.001);
            EXPECT_NEAR(a.potential, d.potential, 2e-4);
        }
    }
}

// Quasi-reversible and irreversible A + e = B in the pulses, each point of the real waveform
// superposed on the convolution path: within 0.1 % of the largest current at every point.
// Measured at the peak: square wave ks 0.01 / 0.002 cm/s -0.009 / +0.003 % (a single grid gave
// +1.14 / +0.49 %), differential pulse -0.002 / -0.003 % (was +0.30 / +0.24 %).
TEST(PulseKineticsConvolution, SlowKineticsInThePulsesMeetTheDigitalEngine) {
    struct Case {
        TechniqueId technique;
        double ks;  // cm/s
        double alpha;
    };
    const Case cases[] = {
        {TechniqueId::kSquareWave, 1e4, 0.5},          {TechniqueId::kSquareWave, 0.01, 0.5},
        {TechniqueId::kSquareWave, 0.002, 0.3},        {TechniqueId::kDifferentialPulse, 0.01, 0.5},
        {TechniqueId::kDifferentialPulse, 0.002, 0.7}, {TechniqueId::kNormalPulse, 0.002, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << AsInt(c.technique) << " ks " << c.ks << " alpha " << c.alpha);
        Curve curves[2];
        for (bool digital : {false, true}) {
            ParameterSet p =
                digital
                    ? digital_reference::Reversible()
                    : analytic_setup::AnalyticParams(CaseCodeOf(c.technique, ElectrodeId::kPlanar));
            p.Technique = c.technique;
            p.EarlierForms = false;
            p.ks[1] = c.ks;
            p.alpha[1] = c.alpha;
            p.Eend = -0.5;
            curves[digital] =
                digital ? digital_reference::SimulateConverged(p, digital_setup::SchemeAB())
                        : Simulate(p, analytic_setup::SimpleCharge());
        }
        ASSERT_TRUE(curves[0].messages.empty()) << curves[0].messages.front();
        ASSERT_EQ(curves[0].y.size(), curves[1].y.size());
        double largest = 0.0;
        for (double y : curves[1].y) largest = std::max(largest, std::fabs(y));
        for (std::size_t i = 0; i < curves[0].y.size(); ++i)
            EXPECT_NEAR(curves[0].y[i], curves[1].y[i], 0.001 * largest) << curves[0].x[i];
    }
}

// The drop moves the reversible peak by ip Ru (for small drops, Nicholson, Anal. Chem. 37
// (1965) 667): the analytic peak without and with 100 ohm.
TEST(OhmicConvolution, TheDropShiftsTheCvPeakByItsIR) {
    const OhmicCase without{"", TechniqueId::kSweep, 0.0, 0.01, false};
    OhmicCase with = without;
    with.Ru = 100.0;
    const Curve plain = SimulateCase(without, false), dropped = SimulateCase(with, false);
    const Reading a = PeakOf(plain.x, plain.y), b = PeakOf(dropped.x, dropped.y);
    const double shift = a.potential - b.potential;
    // The iR at the peak, 8.5 uA x 100 ohm = 0.85 mV; the peak's own shape moves it a little
    // further.
    EXPECT_GT(shift, 0.8 * a.current * with.Ru);
    EXPECT_LT(shift, 1.5 * a.current * with.Ru);
    EXPECT_LT(b.current, a.current);
}

}  // namespace
}  // namespace quelm
