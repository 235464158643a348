/*
 * Checks what happens to simulated currents between the closed-form calculation and the finished
 * curve: the sweep, sphere and catalytic corrections, the charging current, plot limits and noise.
 * A test sets up a ParameterSet, runs it, then reads the total from Y and the separate
 * contributions from the columns of W. References are textbook formulas computed in the test, or a
 * second run that differs in one setting, so that the difference isolates one correction. The last
 * two tests call SimulateCurve directly with stub services, to see which steps the driver runs,
 * skips or reports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analytic/corrections.h"
#include "analytic/current_functions.h"
#include "analytic_test_setup.h"

namespace quelm {
namespace {

// 1 mM = 1e-6 mol/cm3 at 1 cm2, as every test here uses.
constexpr double kConc = 1e-6;

// The case code is ten times the technique plus the electrode: 11 is a sweep at a plane, 17 at a
// thin film, 18 at a rotating disk. At 10 mV/s the default 5 mV step gives td = 0.5 s. A test that
// changes Estep afterwards must set td again, as the thin-film test does.
ParameterSet SweepParams(int caseCode, double step = 0.005) {
    ParameterSet p = AnalyticParams(caseCode);
    p.Estep = step;
    p.td = step / p.ScanRate;  // the Instrument dialog keeps the two tied
    return p;
}

TEST(SweepCorrection, PlanarPeakIsRandlesSevcikForEveryStep) {
    // Measured: 1 mV +0.031 %, 2 mV +0.092 %, 5 mV +0.33 %, 10 mV +0.90 %; peaks at 71, 72,
    // 70 and 70 mV against 71.5 mV.
    for (double step : {0.001, 0.002, 0.005, 0.010}) {
        const ParameterSet p = SweepParams(11, step);
        SimRun run;
        run.Simulate(p, SimpleCharge());
        ASSERT_TRUE(run.messages.shown.empty());
        const double T = p.Temperature;
        const double randlesSevcik = 0.4463 * kFaraday * p.Area * kConc *
                                     std::sqrt(kFaraday * p.ScanRate * p.D[1] / (kGasConstant * T));
        const int peak = run.PeakIndex();
        EXPECT_NEAR(run.Y(peak) / randlesSevcik, 1.0, 0.01) << step;
        // E1/2 = E0 for equal diffusion coefficients; the peak lies 28.5 mV beyond it.
        EXPECT_NEAR(run.store->X(peak), 0.1 - 0.0285, step + 1e-12) << step;
    }
}

TEST(SweepCorrection, EveryReactionColumnIsTransformedOnItsOwn) {
    ParameterSet p = SweepParams(11);
    p.Mechanism = MechanismId::kTwoStep;
    p.C[3] = 1e-3;
    SimRun run;
    run.Simulate(p, SimpleCharge(2, 3));
    const CurveStore& s = *run.store;
    // The total stays the sum of its parts only if all three columns go through the same linear
    // transform. Leaving one out, or transforming it twice, breaks the equality, which is held
    // here to rounding error.
    for (int i : {10, 60, 100})
        EXPECT_NEAR(s.W(i, 3), s.W(i, 1) + s.W(i, 2), 1e-15 * std::fabs(s.W(i, 3))) << i;
    // Two peaks, 200 mV apart, each of one-electron height.
    EXPECT_NEAR(s.X(run.PeakIndex()), -0.1 - 0.0285, 0.005 + 1e-12);
}

TEST(SweepCorrection, CyclicVoltammogramHasItsReversePeak) {
    ParameterSet p = SweepParams(11);
    p.ScanMode = 1.0;
    SimRun run;
    run.Simulate(p, SimpleCharge());
    int anodic = 1;
    // Reduction current is positive, so the reverse peak is the minimum. From 0.3 to -0.3 V in 5
    // mV steps a sweep has 121 points, so an index above 121 lies on the return sweep.
    for (int i = 1; i <= run.store->NP; ++i)
        if (run.Y(i) < run.Y(anodic)) anodic = i;
    EXPECT_GT(anodic, 121);
    EXPECT_LT(run.Y(anodic), 0.0);
    // Peak separation of a reversible one-electron couple, on the 5 mV grid.
    EXPECT_NEAR(run.store->X(anodic) - run.store->X(run.PeakIndex()), 0.059, 0.005);
}

TEST(SweepCorrection, RotatingDiskSweepIsTheSteadyStateWave) {
    const ParameterSet p = SweepParams(18);
    SimRun run;
    run.Simulate(p, SimpleCharge());
    const CurveStore& s = *run.store;
    const double levich = 0.62 * kFaraday * p.Area * kConc * std::pow(p.D[1], 2.0 / 3.0) *
                          std::sqrt(p.Rotation) * std::pow(p.Viscosity, -1.0 / 6.0);
    // The last point, -0.3 V, is 0.4 V past E0, where the wave has reached its Levich limit.
    EXPECT_NEAR(s.Y(s.NP, 1) / levich, 1.0, 1e-3);
    // Sigmoidal: it never falls back after rising.
    for (int i = 2; i <= s.NP; ++i) EXPECT_GE(s.Y(i, 1), s.Y(i - 1, 1)) << i;
}

TEST(SweepCorrection, ThinFilmPeakIsTheFilmValue) {
    // Measured: 0.01 cm 0.9956, 0.001 cm 0.9965 of n^2 P f l v / 4 (n = 1, 5 mV steps).
    struct Case {
        double length;
        double electrons;
        double step;
    };
    // The two-electron peak is half as wide, so it is sampled with a finer step.
    for (Case c : {Case{0.01, 1, 0.005}, Case{0.001, 1, 0.005}, Case{0.01, 2, 0.001}}) {
        ParameterSet p = SweepParams(17);
        p.Length = c.length;
        p.n[1] = c.electrons;
        p.Estep = c.step;
        p.td = c.step / p.ScanRate;
        SimRun run;
        run.Simulate(p, SimpleCharge());
        ASSERT_TRUE(run.messages.shown.empty());
        // C[1] is in mol/L, and 96.4846 is F / 1000, which also converts litres to cm3. At 1 mM
        // and 1 cm2, P is 0.0965, the same as F times kConc.
        const double P = 96.4846 * p.Area * p.C[1];
        const double n = c.electrons;
        const double theory = n * n * P * p.f * c.length * p.ScanRate / 4.0;
        const int peak = run.PeakIndex();
        EXPECT_NEAR(run.Y(peak) / theory, 1.0, 0.01) << c.length << " n=" << n;
        // 1.77245385 is sqrt(pi). For 0.01 cm, one electron and td = 0.5 s, K is 7.93 and the peak
        // lies 53 mV above E0; for 0.001 cm, K is 0.79 and it lies 6 mV below.
        const double K = 1.77245385 * n * c.length / (std::sqrt(p.D[1]) * std::sqrt(p.td));
        EXPECT_NEAR(run.store->X(peak), 0.1 + p.RTF / n * std::log(K), c.step + 1e-9)
            << c.length << " n=" << n;
    }
}

TEST(SphericalCorrection, AddsTheSteadyStateTermToTheTotalOnly) {
    ParameterSet planar = SweepParams(11);
    ParameterSet sphere = SweepParams(12);
    sphere.Radius = 0.01;
    SimRun a, b;
    a.Simulate(planar, SimpleCharge());
    b.Simulate(sphere, SimpleCharge());
    const double scale = planar.Area * kFaraday * 0.001;
    // Point 1 is at 0.3 V, where the term is exactly zero, hence the small absolute allowance in
    // the tolerance. At point 121 both exponentials have nearly vanished and the term is close to
    // its full F A D C / r, 9.65e-5 A.
    for (int i : {1, 30, 61, 121}) {
        const double x = b.store->X(i);
        const double term = scale * 1e-5 * 1e-3 / 0.01 * (1.0 - std::exp(planar.f * (x - 0.3))) /
                            (std::exp(planar.f * (x - 0.1)) + 1.0);
        EXPECT_NEAR(b.Y(i) - a.Y(i), term, 1e-12 * std::fabs(a.Y(i)) + 1e-20) << i;
        EXPECT_EQ(b.store->W(i, 1), a.store->W(i, 1)) << i;
    }
}

TEST(CatalyticCorrection, AddsTheCatalyticCurrentOrScalesPulseCurves) {
    // DC: the catalytic column is added; far negative it is n F A C sqrt(kf D).
    ParameterSet plain = AnalyticParams(21);
    ParameterSet cat = AnalyticParams(21, 7);
    SimRun a, b;
    a.Simulate(plain, SimpleCharge());
    b.Simulate(cat, SimpleCharge());
    EXPECT_DOUBLE_EQ(b.Y(121), a.Y(121) + b.store->W(121, 8));
    // With kf = 10 and D = 1e-5 the root is 0.01, so the plateau is about 9.65e-4 A.
    EXPECT_NEAR(b.store->W(121, 8) / (kFaraday * kConc * std::sqrt(10.0 * 1e-5)), 1.0, 1e-6);

    // Differential pulse: the total times sqrt(kf tp) / 1.38, column 8 unused.
    plain = AnalyticParams(41);
    cat = AnalyticParams(41, 7);
    SimRun c, d;
    // A marker value: if it is still there after the run, the pulse branch has not written to
    // column 8.
    c.store->W(60, 8) = 123.0;
    d.store->W(60, 8) = 123.0;
    c.Simulate(plain, SimpleCharge());
    d.Simulate(cat, SimpleCharge());
    const double factor = std::sqrt(10.0 * cat.tp) / 1.38;
    for (int i : {40, 60, 90}) EXPECT_NEAR(d.Y(i), c.Y(i) * factor, 1e-15 * std::fabs(c.Y(i)));
    EXPECT_EQ(d.store->W(60, 8), 123.0);
}

TEST(ChargingCurrent, SignFollowsTheSweep) {
    struct Case {
        int technique;
        double scanMode;
        int point;
        double expected;  // A, with Cdl 1e-5 F, 1 cm2, 10 mV/s
    };
    // Icharge is Cdl times scan rate, 1e-5 * 0.01 = 1e-7 A. ScanMode counts cycles, so 0.5 is a
    // single sweep. With 121 points per sweep, point 300 falls in the third sweep (cathodic) and
    // 480 in the fourth (reverse). The DC value at point 121 is (0.3 + 0.3) * 1e-7.
    const Case cases[] = {
        {1, 0.5, 1, 1e-7},   {1, 0.5, 121, 1e-7},    // cathodic sweep adds +Icharge
        {1, 1.0, 121, 1e-7}, {1, 1.0, 122, -1e-7},   // the reverse sweep subtracts it
        {3, 2.0, 300, 1e-7}, {3, 2.0, 480, -1e-7},   // pulse technique, two cycles
        {2, 0.5, 1, 0.0},    {2, 0.5, 121, 0.6e-7},  // one DC sweep: (X(1) - X(i)) Icharge
    };
    for (const Case& c : cases) {
        ParameterSet p = AnalyticParams(10 * c.technique + 7);
        p.C[1] = 0.0;  // no faradaic current
        p.Cdl = 1e-5;
        p.ScanMode = c.scanMode;
        SimRun run;
        run.Simulate(p, SimpleCharge());
        EXPECT_NEAR(run.Y(c.point), c.expected, 1e-20) << c.technique << " " << c.point;
    }
    // A zero or negative capacitance adds nothing. C[1] is not cleared here, so the exact zero
    // also shows that this set-up yields no faradaic current at point 60.
    for (double cdl : {0.0, -1e-5}) {
        ParameterSet p = AnalyticParams(37);
        p.Cdl = cdl;
        SimRun run;
        run.Simulate(p, SimpleCharge());
        EXPECT_EQ(run.Y(60), 0.0);
    }
}

TEST(CurrentLimits, IncludeZeroAndAreTakenBeforeTheNoise) {
    ParameterSet p = AnalyticParams(21);
    p.C[1] = 0.0;
    p.C[2] = 1e-3;  // only the reduced form: an anodic wave
    p.Noise = 5.0;
    SimRun run;
    run.Simulate(p, SimpleCharge());
    // The whole curve is negative, so the upper limit is the zero line and not the largest
    // current.
    EXPECT_EQ(run.limits.Ymax, 0.0);
    double noisyMin = 0.0;
    for (int i = 1; i <= 121; ++i) noisyMin = std::min(noisyMin, run.store->Y(i, 1));
    EXPECT_LT(run.limits.Ymin, 0.0);
    EXPECT_NE(run.limits.Ymin, noisyMin);  // taken before the noise
    // Noise of 5 means a standard deviation of 5 / 400, or 1.25 %, of the largest current, so the
    // noisy minimum stays well within 20 %.
    EXPECT_NEAR(run.limits.Ymin, noisyMin, 0.2 * std::fabs(noisyMin));
}

TEST(Noise, ReproducibleNormalDeviatesOfTheSetSize) {
    // 0.6 V in 0.3 mV steps, cycled: 4000 points.
    ParameterSet p = SweepParams(11, 0.0003);
    // 1999 steps make 2000 points per sweep, and the cycle doubles that.
    p.Eend = 0.3 - 1999 * 0.0003;
    p.ScanMode = 1.0;
    p.Noise = 2.0;
    SimRun first, second, clean;
    first.Simulate(p, SimpleCharge());
    second.Simulate(p, SimpleCharge());
    ASSERT_EQ(first.store->NP, 4000);
    // The limit of larger magnitude, with its sign kept. As limits are taken before the noise, it
    // is the noise-free amplitude that the noise is scaled by.
    const double Amax =
        std::fabs(first.limits.Ymin) > first.limits.Ymax ? first.limits.Ymin : first.limits.Ymax;
    p.Noise = 0.0;
    clean.Simulate(p, SimpleCharge());

    double sum = 0.0, sum2 = 0.0;
    for (int i = 1; i <= 4000; ++i) {
        ASSERT_EQ(first.Y(i), second.Y(i)) << i;
        const double d = first.Y(i) - clean.Y(i);
        sum += d;
        sum2 += d * d;
    }
    const double sd = std::sqrt(sum2 / 4000 - (sum / 4000) * (sum / 4000));
    // With 4000 samples the standard deviation scatters by about 1 % and the mean by about 1.6 %
    // of sd, so the 10 % bounds leave ample room.
    EXPECT_NEAR(sd / (std::fabs(Amax) * 2.0 / 400.0), 1.0, 0.1);
    EXPECT_NEAR(sum / 4000, 0.0, 0.1 * sd);

    // Another point count gives another sequence; a fit adds none.
    p.Noise = 2.0;
    p.Eend = 0.3 - 1998 * 0.0003;
    SimRun other;
    other.Simulate(p, SimpleCharge());
    p.Noise = 0.0;
    SimRun otherClean;
    otherClean.Simulate(p, SimpleCharge());
    EXPECT_NE((other.Y(1) - otherClean.Y(1)) / (first.Y(1) - clean.Y(1)), 1.0);
    p.Noise = 2.0;
    // Noise is still 2 here, so exact agreement with the noise-free run of the same Eend shows
    // that fit mode itself suppresses it.
    p.FitMode = true;
    SimRun fit;
    fit.Simulate(p, SimpleCharge());
    for (int i = 1; i <= fit.store->NP; ++i) ASSERT_EQ(fit.Y(i), otherClean.Y(i)) << i;
}

TEST(DigitalPath, CorrectionsOfTheClosedFormsAreSkipped) {
    ParameterSet p = AnalyticParams(11);
    p.Digital = true;
    p.Cdl = 1e-5;
    SimRun run;
    int calls = 0;
    SimulationServices services;
    services.messages = &run.messages;
    services.simulateDigital = [&](const ParameterSet&, const MechanismTables&, CurveStore& s) {
        ++calls;
        // A flat, known current makes later scaling or semi-differentiation show up in Y.
        for (int i = 1; i <= s.NP; ++i) s.W(i, 1) = 1e-6;
        return DigitalOutcome{};
    };
    int conversions = 0;
    services.convertOutputQuantity = [&](CurveStore&) { ++conversions; };
    SimulateCurve(p, SimpleCharge(), *run.store, run.limits, services);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(conversions, 1);
    // Not scaled, not semi-differentiated; the charging current is still added.
    for (int i : {1, 60, 121}) EXPECT_NEAR(run.Y(i), 1e-6 + 1e-7, 1e-20) << i;

    // A refusal stops the call before Y.
    services.simulateDigital = [](const ParameterSet&, const MechanismTables&, CurveStore& s) {
        // This value must not reach Y: point 1 has to keep the 1.1e-6 A of the previous call, and
        // the output conversion must not run again.
        s.W(1, 1) = 5.0;
        return DigitalOutcome::RefusedWith({});
    };
    EXPECT_EQ(SimulateCurve(p, SimpleCharge(), *run.store, run.limits, services),
              SimulationStatus::kRefused);
    EXPECT_NEAR(run.Y(1), 1.1e-6, 1e-20);
    EXPECT_EQ(conversions, 1);
    EXPECT_TRUE(run.messages.shown.empty());
}

TEST(OutputQuantityStep, ItsFailureIsReportedByTheDriver) {
    SimRun run;
    SimulationServices services;
    services.messages = &run.messages;
    // The exception must not leave SimulateCurve. It has to arrive as exactly one message, with
    // its text wrapped by AnalyticalErrorMessage.
    services.convertOutputQuantity = [](CurveStore&) { throw RunError("Division by zero"); };
    SimulateCurve(AnalyticParams(21), SimpleCharge(), *run.store, run.limits, services);
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0], AnalyticalErrorMessage("Division by zero"));
}

}  // namespace
}  // namespace quelm
