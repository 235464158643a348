#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "fit/fit_commands.h"
#include "fit/fit_vector.h"
#include "fit_setup.h"

namespace quelm {
namespace {

using fit_test::ToyProgram;

TEST(FitVector, TickedVisibleSlotsInCodeOrderWithStartClampedIntoTheBounds) {
    ParameterSet params;
    MechanismTables mech;
    mech.NSpecies = 2;
    mech.NCharge = 1;
    mech.NChem1 = 1;
    mech.NChem2 = 1;
    params.C[1] = 1e-3;
    params.E0[1] = 0.1;
    params.kb[1] = 0.02;
    params.kf[2] = 50.0;  // the W + X = Y + Z reaction: not read
    FitSlots slots;
    const auto tick = [&](int code, bool visible, const char* lo, const char* hi) {
        slots[code].ticked = true;
        slots[code].visible = visible;
        slots[code].minText = lo;
        slots[code].maxText = hi;
    };
    tick(20, true, "0.001", "1");
    tick(13, true, "-0.2", "0.05");    // starts above its upper bound
    tick(1, true, " 1e-4 M", "1e-2");  // bounds read leniently
    tick(7, false, "1e-4", "100");     // hidden: never fitted
    tick(3, true, "1e-4", "1e-2");     // species beyond the mechanism: starts from 0
    tick(17, true, "", "");            // empty bounds: 0 and 0
    slots[9].visible = true;           // visible but not ticked

    FitVector v;
    BuildFitVector(slots, params, mech, v);

    struct Expected {
        int code;
        double initial, x, lower, upper;
    };
    const Expected expected[] = {
        {1, 1e-3, 1e-3, 1e-4, 1e-2}, {3, 0.0, 1e-4, 1e-4, 1e-2},   {13, 0.1, 0.05, -0.2, 0.05},
        {17, 0.0, 0.0, 0.0, 0.0},    {20, 0.02, 0.02, 0.001, 1.0},
    };
    ASSERT_EQ(v.NumFitted, 5);
    for (int i = 1; i <= v.NumFitted; ++i) {
        const Expected& e = expected[i - 1];
        EXPECT_EQ(v.FitCode[i], e.code);
        EXPECT_EQ(v.initial[i], e.initial) << "code " << e.code;
        EXPECT_EQ(v.x[i], e.x) << "code " << e.code;
        EXPECT_EQ(v.lower[i], e.lower) << "code " << e.code;
        EXPECT_EQ(v.upper[i], e.upper) << "code " << e.code;
    }
}

TEST(FitVector, TwentyFirstFittedParameterIsOutOfRange) {
    ParameterSet params;
    MechanismTables mech;
    FitSlots slots;
    for (int code = 1; code <= 21; ++code) slots[code].ticked = slots[code].visible = true;
    FitVector v;
    try {
        BuildFitVector(slots, params, mech, v);
        FAIL() << "21 parameters accepted";
    } catch (const RunError& e) {
        EXPECT_EQ(e.Kind(), failure::kSubscript);
    }
    slots[21].visible = false;
    EXPECT_NO_THROW(BuildFitVector(slots, params, mech, v));
    EXPECT_EQ(v.NumFitted, 20);
}

TEST(FitVector, EveryCodeWritesItsOwnField) {
    const auto read = [](const ParameterSet& p, int code) {
        if (code <= 6) return p.C[code];
        if (code <= 9) return p.ks[code - 6];
        if (code <= 12) return p.alpha[code - 9];
        if (code <= 15) return p.E0[code - 12];
        if (code <= 19) return p.kf[code - 15];
        if (code <= 23) return p.kb[code - 19];
        if (code <= 29) return p.D[code - 23];
        if (code == 30) return p.Ru;
        if (code == 31) return p.Cdl;
        if (code == kCodeGammaMax) return p.GammaMax;
        if (code == kCodeFrumkin) return p.FrumkinG;
        return code == 32 ? p.Cdl1 : code == 33 ? p.Cdl2 : p.Cdl3;
    };
    for (int code = 0; code <= kFitCodes + 1; ++code) {
        ParameterSet p;
        WriteFitParameter(p, code, 123.5);
        for (int other = 1; other <= kFitCodes; ++other) {
            EXPECT_EQ(read(p, other) == 123.5, other == code) << code << " and " << other;
        }
    }
}

// A fit of the toy program, serially or on all threads, with the run's results to compare.
struct ToyFit {
    ToyProgram program;
    std::atomic<int> privateRuns{0};

    explicit ToyFit(double e0) {
        program.dialog.E0[1] = e0;
        program.Measure();
        program.dialog.E0[1] = e0 + 0.03;
        program.dialog.ks[1] = 0.1;
        program.dialog.C[1] = 1.2e-3;
        program.Tick(1, "1e-4", "1e-2");
        program.Tick(7, "1e-4", "100");
        program.Tick(13, "-0.2", "0.3");
    }
    void Run(int threads) {
        FitEnvironment env = program.Environment(threads);
        PrivateSimulation inner = env.simulatePrivate;
        env.simulatePrivate = [this, inner](const ParameterSet& p, const MechanismTables& t,
                                            CurveStore& s, PlotLimits& l, MessageBox& box) {
            ++privateRuns;
            inner(p, t, s, l, box);
        };
        AutoFitCommand(env, *program.run);
    }
};

void ExpectSameFit(ToyFit& serial, ToyFit& parallel) {
    const FitRun& a = *serial.program.run;
    const FitRun& b = *parallel.program.run;
    EXPECT_EQ(a.summary.iterations, b.summary.iterations);
    EXPECT_EQ(a.summary.objectiveEvaluations, b.summary.objectiveEvaluations);
    EXPECT_EQ(a.summary.marquardCount, b.summary.marquardCount);
    EXPECT_EQ(a.summary.ConvergenceFlag, b.summary.ConvergenceFlag);
    EXPECT_EQ(a.summary.S, b.summary.S);
    for (int i = 1; i <= a.vector.NumFitted; ++i) EXPECT_EQ(a.vector.x[i], b.vector.x[i]) << i;
    EXPECT_EQ(a.state.Lambda, b.state.Lambda);
    for (int k = 1; k <= a.m; ++k) ASSERT_EQ(a.ycalc[k], b.ycalc[k]) << k;
    const CurveStore& sa = *serial.program.store;
    const CurveStore& sb = *parallel.program.store;
    EXPECT_TRUE(sa.X == sb.X && sa.Y == sb.Y && sa.W == sb.W);
    EXPECT_EQ(sa.CurveCount, sb.CurveCount);
    EXPECT_EQ(sa.CurrentCurve, sb.CurrentCurve);
    EXPECT_EQ(serial.program.limits.Ymax, parallel.program.limits.Ymax);
    EXPECT_EQ(serial.program.messages.texts, parallel.program.messages.texts);
    EXPECT_EQ(serial.program.results.Lines().size(), parallel.program.results.Lines().size());
    EXPECT_EQ(serial.privateRuns.load(), 0);
}

TEST(FitParallel, JacobianOnPrivateCopiesGivesTheSerialFitBitForBit) {
    ToyFit serial(0.05), parallel(0.05);
    serial.Run(1);
    parallel.Run(8);
    ExpectSameFit(serial, parallel);
    EXPECT_GT(parallel.privateRuns.load(), 0);
    EXPECT_TRUE(serial.program.messages.texts.empty());
    EXPECT_LT(serial.program.run->summary.ConvergenceFlag, 0);
}

TEST(FitParallel, BatchWithAFailedSimulationRepeatsTheSerialRunMessagesAndCurves) {
    // The differences of a first wave just below the toy's failure limit cross it.
    const double e0 = fit_test::kFailingE0 - 0.03 - 0.0015;
    ToyFit serial(e0), parallel(e0);
    serial.Run(1);
    parallel.Run(16);
    EXPECT_FALSE(serial.program.messages.texts.empty());
    ExpectSameFit(serial, parallel);
}

}  // namespace
}  // namespace quelm
