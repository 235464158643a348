#include "fit/fit_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fit_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using fit_test::ToyProgram;

// A Result line with each text starting at its column.
std::string At(const std::vector<std::pair<std::size_t, std::string>>& items) {
    std::string line;
    for (const auto& [column, text] : items) {
        if (line.size() < column) line.append(column - line.size(), ' ');
        line += text;
    }
    return line;
}

std::string Summary(const char* label, double value) {
    return At({{0, label}, {28, PrintNumber(value)}});
}

// The toy measured at C 1e-3, ks 0.01, E0 0.05; the dialog 20 %, x10 and +30 mV off.
struct RecoveryFit : ToyProgram {
    RecoveryFit() {
        dialog.E0[1] = 0.05;
        Measure();
        dialog.C[1] = 1.2e-3;
        dialog.ks[1] = 0.1;
        dialog.E0[1] = 0.08;
        Tick(1, "1e-4", "1e-2");
        Tick(7, "1e-4", "100");
        Tick(13, "-0.2", "0.3");
    }
};

TEST(AutoFit, RecoversTheGeneratingValuesAndReportsInPrintZones) {
    RecoveryFit p;
    CurveVector measured{};
    for (int k = 1; k <= p.store->NP; ++k) measured[k] = p.store->Y(k, 1);
    FitEnvironment env = p.Environment(0);
    AutoFitCommand(env, *p.run);
    const FitRun& run = *p.run;

    ASSERT_TRUE(p.messages.texts.empty());
    EXPECT_LT(run.summary.ConvergenceFlag, 0);
    const double generating[] = {1e-3, 0.01, 0.05};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(run.vector.x[i], generating[i - 1], 1e-3 * generating[i - 1]) << i;
    }
    EXPECT_EQ(p.slots[1].caption, "1.e-3");
    EXPECT_EQ(p.slots[7].caption, "1.e-2");
    EXPECT_EQ(p.slots[13].caption, "5.e-2");

    const std::vector<std::string>& lines = p.results.Lines();
    const std::size_t iterations = static_cast<std::size_t>(run.summary.iterations);
    ASSERT_EQ(lines.size(), iterations + 1 + 3 + 1 + 7);
    for (std::size_t k = 0; k < iterations; ++k) {
        EXPECT_EQ(lines[k].substr(0, 28), At({{0, "Least square = "}, {27, " "}})) << k;
    }
    EXPECT_EQ(lines[iterations - 1], Summary("Least square = ", run.summary.S));
    std::size_t at = iterations;
    EXPECT_EQ(lines[at++], At({{0, "No."}, {14, "Initial value"}, {42, "Fitted value"}}));
    const double initial[] = {1.2e-3, 0.1, 0.08};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lines[at++], At({{0, PrintNumber(i)},
                                   {14, PrintNumber(initial[i - 1])},
                                   {28, PrintNumber(run.vector.x[i])}}));
    }
    EXPECT_EQ(lines[at++], "");
    EXPECT_EQ(lines[at++], Summary("Least square = ", run.summary.S));
    EXPECT_EQ(lines[at++], Summary("Standard deviation^2 = ", run.V));
    EXPECT_EQ(lines[at++], Summary("Convergence flag = ", run.summary.ConvergenceFlag));
    EXPECT_EQ(lines[at++], Summary("No. of iteration = ", run.summary.iterations));
    EXPECT_EQ(lines[at++], Summary("No. of obj. fun. = ", run.summary.objectiveEvaluations));
    EXPECT_EQ(lines[at++], Summary("No. of MARQUARDS = ", run.summary.marquardCount));
    EXPECT_EQ(lines[at++], Summary("Computation time (s) =", 2.5));
    EXPECT_TRUE(p.results.Visible());

    // The measured curve stays as curve 1, the fitted one is curve 2.
    const CurveStore& store = *p.store;
    EXPECT_EQ(store.CurveCount, 2);
    EXPECT_EQ(store.CurrentCurve, 2);
    for (int k = 1; k <= store.NP; ++k) ASSERT_EQ(store.Y(k, 1), measured[k]);
    for (int k = 1; k <= store.NP; ++k) ASSERT_EQ(store.Y(k, 2), run.ycalc[k]);
    // The dialog values are back in the parameter set; the fit's duration is kept.
    EXPECT_EQ(p.params.C[1], 1.2e-3);
    EXPECT_EQ(p.params.ElapsedTime, 2.5);
    EXPECT_FALSE(p.params.FitMode);
    EXPECT_FALSE(p.overlapBox);
    EXPECT_EQ(p.plots, 1);
    EXPECT_EQ(p.cursor.waits, 1);
    EXPECT_EQ(p.cursor.restores, 1);
}

TEST(AutoFit, CountingCasesOfTheReport) {
    struct Case {
        const char* name;
        bool tick;        // the three parameters of the recovery fit, or none
        bool exactStart;  // the dialog holds the generating values
        int flag, iterations, objFun, marquards;
    };
    const Case cases[] = {
        {"no ticked parameter", false, false, -2, 1, 26, 25},
        {"start reproduces the curve", true, true, -1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        RecoveryFit p;
        if (!c.tick) p.slots = FitSlots{};
        if (c.exactStart) {
            p.dialog.C[1] = 1e-3;
            p.dialog.ks[1] = 0.01;
            p.dialog.E0[1] = 0.05;
        }
        FitEnvironment env = p.Environment(0);
        AutoFitCommand(env, *p.run);
        const std::vector<std::string>& lines = p.results.Lines();
        const std::size_t fitted = c.tick ? 3 : 0;
        ASSERT_EQ(lines.size(), 1 + 1 + fitted + 1 + 7) << c.name;
        EXPECT_EQ(lines[1], At({{0, "No."}, {14, "Initial value"}, {42, "Fitted value"}}));
        const std::size_t summary = 3 + fitted;
        EXPECT_EQ(lines[summary + 2], Summary("Convergence flag = ", c.flag)) << c.name;
        EXPECT_EQ(lines[summary + 3], Summary("No. of iteration = ", c.iterations)) << c.name;
        EXPECT_EQ(lines[summary + 4], Summary("No. of obj. fun. = ", c.objFun)) << c.name;
        EXPECT_EQ(lines[summary + 5], Summary("No. of MARQUARDS = ", c.marquards)) << c.name;
        if (c.exactStart) {
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(p.run->vector.x[i], p.run->vector.initial[i]);
        }
    }
}

TEST(AutoFit, FailureShowsTheFitErrorAndSkipsReportAndCaptions) {
    struct Case {
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        // The count and the limit, not the array's subscript.
        {"21 ticked and visible parameters",
         "21 parameters are ticked, but a fit takes at most 20: untick 1 of them."},
        {"constant curve and a parameter at 0", "Division by zero"},
        {"no curve", "Division by zero"},
    };
    for (const Case& c : cases) {
        RecoveryFit p;
        const std::string name = c.name;
        if (name[0] == '2') {
            for (int code = 1; code <= 21; ++code) p.Tick(code, "0", "1");
        } else if (name[0] == 'c') {
            // A binary fraction, so that the mean is exact and V exactly 0.
            for (int k = 1; k <= p.store->NP; ++k) p.store->Y(k, 1) = std::ldexp(1.0, -20);
            p.Tick(15, "-1", "1");  // E0 of a third reaction the toy does not have: 0
        } else {
            p.store->NP = 0;
        }
        p.slots[1].caption = "C fitted";
        FitEnvironment env = p.Environment(0);
        AutoFitCommand(env, *p.run);
        ASSERT_EQ(p.messages.texts.size(), 1u) << c.name;
        const std::string description = c.description;
        EXPECT_EQ(p.messages.texts[0],
                  "Fit Error: " + description +
                      (description.back() == '.' ? ""
                                                 : "! Please try again by other initial values."));
        EXPECT_TRUE(p.results.Lines().empty()) << c.name;
        EXPECT_EQ(p.slots[1].caption, "C fitted");
        EXPECT_EQ(p.plots, 1);
        EXPECT_FALSE(p.params.FitMode);
        EXPECT_FALSE(p.cursor.waiting);
    }
}

TEST(FitCommands, RejectedDialogsAbandonTheCommandWithNothingSimulated) {
    using Run = std::function<void(FitEnvironment&, FitRun&)>;
    const Run commands[] = {
        [](FitEnvironment& env, FitRun& run) { AutoFitCommand(env, run); },
        [](FitEnvironment& env, FitRun&) { ManualFitCommand(env); },
        [](FitEnvironment& env, FitRun&) { ManualSeparateCommand(env); },
        [](FitEnvironment& env, FitRun& run) { AutoSeparateCommand(env, run); },
    };
    for (const Run& command : commands) {
        RecoveryFit p;
        p.results.PrintResults({PrintItem::Text("kept")});
        p.rejectDialogs = true;
        FitEnvironment env = p.Environment(0);
        command(env, *p.run);
        EXPECT_EQ(p.store->CurveCount, 1);
        EXPECT_EQ(p.plots, 0);
        EXPECT_EQ(p.results.Lines(), std::vector<std::string>{"kept"});
        EXPECT_FALSE(p.params.FitMode);
        EXPECT_EQ(p.cursor.waits, 1);
        EXPECT_FALSE(p.cursor.waiting);
    }
}

TEST(AutoFit, DurationAcrossMidnightIsNotNegative) {
    RecoveryFit p;
    p.clock = fit_test::FakeClock({86399.0, 1.5});
    FitEnvironment env = p.Environment(1);
    AutoFitCommand(env, *p.run);
    EXPECT_EQ(p.params.ElapsedTime, 2.5);
}

TEST(ResetCurves, CurrentCurveBecomesCurveOneUnlessOverlapIsOn) {
    for (bool overlap : {false, true}) {
        auto store = std::make_unique<CurveStore>();
        store->NP = 3;
        for (int k = 1; k <= 3; ++k) {
            store->Y(k, 1) = k;
            store->Y(k, 3) = 10 * k;
        }
        store->CurveCount = store->StoredCurveCount = store->CurrentCurve = 3;
        ResetCurves(*store, overlap);
        EXPECT_EQ(store->CurveCount, overlap ? 3 : 1);
        EXPECT_EQ(store->StoredCurveCount, overlap ? 3 : 1);
        EXPECT_EQ(store->CurrentCurve, overlap ? 3 : 1);
        EXPECT_EQ(store->Y(2, 1), overlap ? 2 : 20);
        EXPECT_EQ(store->Y(2, 3), 20);
    }
}

TEST(ManualFit, SimulatesCurveTwoAndLeavesOverlapAndResultsAlone) {
    RecoveryFit p;
    p.results.PrintResults({PrintItem::Text("kept")});
    FitEnvironment env = p.Environment(0);
    for (int round = 1; round <= 2; ++round) {
        ManualFitCommand(env);
        EXPECT_EQ(p.store->CurveCount, 2);
        EXPECT_EQ(p.store->CurrentCurve, 2);
        EXPECT_EQ(p.plots, round);
    }
    EXPECT_NE(p.store->Y(100, 2), p.store->Y(100, 1));  // the dialog values, not the measured
    EXPECT_TRUE(p.overlapBox);
    EXPECT_EQ(p.results.Lines(), std::vector<std::string>{"kept"});
    EXPECT_FALSE(p.params.FitMode);
    EXPECT_EQ(p.cursor.waits, 2);
    EXPECT_EQ(p.cursor.restores, 2);
}

TEST(Separate, MeasuredTotalAndOneCurvePerChargeReaction) {
    for (bool automatic : {false, true}) {
        RecoveryFit p;
        p.store->Origin(3) = CurveOrigin::kImported;
        FitEnvironment env = p.Environment(0);
        if (automatic) {
            AutoSeparateCommand(env, *p.run);
        } else {
            ManualSeparateCommand(env);
        }
        const CurveStore& s = *p.store;
        EXPECT_EQ(s.CurveCount, 4);
        EXPECT_EQ(s.CurrentCurve, 2);
        EXPECT_EQ(p.plots, 2);
        EXPECT_EQ(s.Origin(3), CurveOrigin::kSimulated);
        for (int i = 1; i <= s.NP; ++i) {
            ASSERT_EQ(s.Y(i, 3), s.W(i, 1));
            ASSERT_EQ(s.Y(i, 4), s.W(i, 2));
            ASSERT_EQ(s.Y(i, 2), s.Y(i, 3) + s.Y(i, 4));
        }
        if (automatic) {
            EXPECT_NEAR(s.Y(100, 2), s.Y(100, 1), 1e-6 * s.Y(100, 1));
        }
    }
}

}  // namespace
}  // namespace quelm
