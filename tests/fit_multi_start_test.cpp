// Multi-start: the fit again from N points spread over the bounds, on the worker threads, with
// the number that reach the best least square and the spread of the others.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit/multi_start.h"
#include "fit_program_setup.h"
#include "fit_run_values.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;
using namespace fit_run_values;

// The wave of kGenerating measured; the fit starts with E0 at 0.9 V, above the whole sweep
// (0.5 V to -0.5 V), where nothing is reduced. From there the fit ends in a local minimum
// (ks at its lower bound, E0 170 mV off) and reports it as converged; the multi-start finds the
// true minimum and continues from it, the same on one thread as on four. (With E0 there the
// pre-equilibrated C of A is 2e-10 M: the start check reads the typed C, as the fit does.)
// The curves come from the earlier convolution, on whose surface that local minimum lies
// (from the same start the second-order quadrature's fit reaches the true one).
struct LocalMinimum {
    MessageLog log;
    ProgramState s{Platform{&log}};
    LocalMinimum(bool multiStart, const char* starts = "8") {
        ConfigureCyclic(s, 200, false);
        s.formMech.CheckEarlierConvolution.SetValue(true);
        EnterWave(s, kGenerating);
        SimulateMeasured(s);
        EnterWave(s, Wave{0.9, 0.03, 1.2e-3});
        TickSlots(s, {{1, "1e-4", "1e-2"}, {7, "1e-4", "100"}, {13, "-0.4", "0.95"}});
        s.formExpr.CheckEarlierStep.SetValue(false);
        s.formExpr.CheckMultiStart.SetValue(multiStart);
        s.formExpr.TextStarts.SetText(starts);
    }
    FitRun Fit(int threads) {
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, threads);
        AutoFitCommand(env, run);
        return run;
    }
};

TEST(FitMultiStart, FindsTheMinimumTheEnteredStartMissesOnAnyNumberOfThreads) {
    LocalMinimum single(false);
    const FitRun alone = single.Fit(1);
    ASSERT_TRUE(alone.completed);
    EXPECT_FALSE(alone.multiStart);
    EXPECT_GT(std::abs(Fitted(alone, 13) - kGenerating.E0), 0.1);  // the local minimum

    std::vector<double> leastSquares[2];
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        LocalMinimum fixture(true);
        const FitRun run = fixture.Fit(threads);
        ASSERT_TRUE(fixture.log.messages.empty()) << Joined(fixture.log.messages);
        ASSERT_TRUE(run.completed && run.multiStart);
        const MultiStartResult& ms = *run.multiStart;
        EXPECT_EQ(ms.asked, 8);
        EXPECT_EQ(ms.ran, 9);
        EXPECT_FALSE(ms.stopped);
        EXPECT_GT(ms.bestStart, 0);
        EXPECT_GE(ms.reachedBest, 2);
        EXPECT_LT(ms.reachedBest, 9);  // the entered start and some others miss it
        EXPECT_NEAR(Fitted(run, 13) - kGenerating.E0, 0.0, 1e-5);
        EXPECT_NEAR(Fitted(run, 7) / kGenerating.ks, 1.0, 1e-3);
        EXPECT_NEAR(Fitted(run, 1) / kGenerating.C, 1.0, 1e-4);
        const std::string lines = Joined(MultiStartLines(ms, run.vector, run.units));
        EXPECT_NE(lines.find(std::to_string(ms.reachedBest) + " of 9 fits"), std::string::npos)
            << lines;
        EXPECT_NE(lines.find("comes from start " + std::to_string(ms.bestStart)),
                  std::string::npos);
        EXPECT_NE(lines.find("  E0(1) from "), std::string::npos) << lines;  // the others' spread
        for (const StartOutcome& o : ms.outcomes) leastSquares[threads == 1 ? 0 : 1].push_back(o.S);
    }
    EXPECT_EQ(leastSquares[0], leastSquares[1]);
}

TEST(FitMultiStart, ANumberOfStartsOutsideTheRuleIsRefusedByName) {
    for (const char* text : {"abc", "0", "2.5", "201", ""}) {
        LocalMinimum fixture(true, text);
        const FitRun run = fixture.Fit(1);
        EXPECT_FALSE(run.completed);
        ASSERT_EQ(fixture.log.messages.size(), 1u) << text;
        EXPECT_EQ(fixture.log.messages[0],
                  std::string("Fit Error: the number of starts of the multi-start must be a "
                              "whole number from 1 to 200, not \"") +
                      text + "\".");
    }
    LocalMinimum earlier(true);
    earlier.s.formExpr.CheckEarlierStep.SetValue(true);
    EXPECT_FALSE(earlier.Fit(1).completed);
    ASSERT_EQ(earlier.log.messages.size(), 1u);
    EXPECT_NE(earlier.log.messages[0].find("the multi-start runs with the present step rule"),
              std::string::npos);
}

// The points lie inside the bounds, spread in the logarithm of a positive parameter (from
// three decades below the start when the lower bound is 0) and linearly for E0, all distinct.
TEST(FitMultiStart, PointsSpreadInsideTheBoundsLogarithmicallyForPositiveParameters) {
    FitProblem p;
    p.n = 3;
    p.x[1] = 1e-3, p.lower[1] = 1e-6, p.upper[1] = 1.0, p.positive[1] = true;
    p.x[2] = 0.5, p.lower[2] = 0.0, p.upper[2] = 1e4, p.positive[2] = true;
    p.x[3] = 0.1, p.lower[3] = -0.4, p.upper[3] = 0.6, p.positive[3] = false;
    const std::vector<ParamVector> points = MultiStartPoints(p, 16);
    ASSERT_EQ(points.size(), 16u);
    std::set<double> seen;
    int lowerDecades = 0;
    for (const ParamVector& x : points) {
        for (int i = 1; i <= 3; ++i) {
            EXPECT_GE(x[i], p.lower[i]);
            EXPECT_LE(x[i], p.upper[i]);
        }
        EXPECT_GE(x[2], 0.5e-3);  // three decades below the start of a lower bound of 0
        if (x[1] < 1e-3) ++lowerDecades;
        seen.insert(x[1]);
    }
    EXPECT_EQ(seen.size(), 16u);
    // Half of ln 1e-6 .. ln 1 lies below 1e-3: a linear spread would put none there.
    EXPECT_EQ(lowerDecades, 8);
    // The first point of base 2 is the middle of the logarithm's range.
    EXPECT_NEAR(std::log10(points[0][1]), -3.0, 1e-12);
}

}  // namespace
}  // namespace quelm
