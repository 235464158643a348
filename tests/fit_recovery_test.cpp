// Recovery of the generating values from a grid of starts on curves the program simulated
// itself: the projected step rule reaches them from two decades of ks, 100 mV of E0 and 50 %
// of C or D, where the earlier rule stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

struct Point {
    double E0, ks, C, D;
};

struct Outcome {
    std::string messages;
    double C = 0, ks = 0, E0 = 0, D = 0;  // fitted
    int flag = 0;
};

// A cyclic voltammogram of `truth`, then an Auto Fit of E0, ks and C (or of E0, ks and D with
// C fixed) from `start`, with bounds wide enough for every start.
Outcome FitFrom(bool digital, const Point& truth, const Point& start, bool fitD, bool earlier) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ConfigureCyclic(s, digital ? 120 : 400, digital);
    auto enter = [&s](const Point& p) {
        EnterWave(s, Wave{p.E0, p.ks, p.C});
        s.formExpr.D(1).SetText(NumberText(p.D));
    };
    enter(truth);
    SimulateMeasured(s);
    enter(start);
    const struct {
        int code;
        bool fitted;
        const char* lo;
        const char* hi;
    } slots[] = {{1, !fitD, "1e-5", "1e-1"},
                 {7, true, "1e-7", "1e3"},
                 {13, true, "-0.5", "0.5"},
                 {kSlotD, fitD, "1e-7", "1e-3"}};
    for (const auto& slot : slots) {
        s.formExpr.CheckFitted(slot.code).SetValue(slot.fitted);
        s.formExpr.TextCmin(slot.code).SetText(slot.lo);
        s.formExpr.TextCmax(slot.code).SetText(slot.hi);
    }
    s.formExpr.CheckEarlierStep.SetValue(earlier);
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 0);
    AutoFitCommand(env, run);
    Outcome o;
    for (const std::string& m : log.messages) o.messages += m + "\n";
    o.flag = run.summary.ConvergenceFlag;
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        const double x = run.vector.x[i];
        switch (run.vector.FitCode[i]) {
            case 1:
                o.C = x;
                break;
            case 7:
                o.ks = x;
                break;
            case 13:
                o.E0 = x;
                break;
            case kSlotD:
                o.D = x;
                break;
        }
    }
    return o;
}

// Every fitted value within 1e-4 of the generating one, relative (E0 to 1e-4 of its 0.1 V).
// Measured: at most 1.6e-5 (ks), 1.2e-5 (C, D) and 1e-7 V (E0). What is left is not the
// optimiser's: the start's E0 and C fix the initial concentration of B (the Chemicals
// dialog's pre-equilibration at E start), which the fit does not move, so the fitted curve
// cannot quite be the measured one (S 1e-16 instead of 1e-19 from E0 + 100 mV).
void ExpectRecovered(const Outcome& o, const Point& truth, bool fitD, const std::string& name) {
    EXPECT_TRUE(o.messages.empty()) << name << ": " << o.messages;
    EXPECT_LT(o.flag, 0) << name;
    EXPECT_NEAR(o.E0, truth.E0, 1e-4 * truth.E0) << name;
    EXPECT_NEAR(o.ks / truth.ks, 1.0, 1e-4) << name;
    if (fitD) {
        EXPECT_NEAR(o.D / truth.D, 1.0, 1e-4) << name;
    } else {
        EXPECT_NEAR(o.C / truth.C, 1.0, 1e-4) << name;
    }
}

std::string Name(bool digital, const Point& truth, double ksFactor, double dE, double factor,
                 bool fitD) {
    return std::string(digital ? "digital" : "analytic") + " ks " + NumberText(truth.ks) +
           " start ks x" + NumberText(ksFactor) + " E0 " + (dE > 0 ? "+" : "") + NumberText(dE) +
           (fitD ? " D x" : " C x") + NumberText(factor);
}

TEST(FitRecovery, GridOfStartsReachesTheGeneratingValues) {
    struct Grid {
        bool digital;
        Point truth;
        std::vector<double> ksFactors, dEs, factors;
        bool fitD;
    };
    // The digital engine on the corners only: it is the slow one.
    const Grid grids[] = {
        {false, {0.1, 1e-3, 1e-3, 1e-5}, {0.01, 0.1, 10, 100}, {-0.1, 0.1}, {0.5, 1.5}, false},
        {false, {0.1, 0.03, 1e-3, 1e-5}, {0.01, 0.1, 10, 100}, {-0.1, 0.1}, {0.5, 1.5}, false},
        {false, {0.1, 0.03, 1e-3, 1e-5}, {0.01, 100}, {-0.1, 0.1}, {0.5, 1.5}, true},
        {true, {0.1, 0.03, 1e-3, 1e-5}, {0.01, 100}, {-0.1, 0.1}, {1.5}, false},
        {true, {0.1, 0.03, 1e-3, 1e-5}, {0.01}, {0.1}, {0.5}, true},
    };
    for (const Grid& g : grids) {
        for (double ksFactor : g.ksFactors) {
            for (double dE : g.dEs) {
                for (double factor : g.factors) {
                    Point start = g.truth;
                    start.E0 += dE;
                    start.ks *= ksFactor;
                    (g.fitD ? start.D : start.C) *= factor;
                    const Outcome o = FitFrom(g.digital, g.truth, start, g.fitD, false);
                    ExpectRecovered(o, g.truth, g.fitD,
                                    Name(g.digital, g.truth, ksFactor, dE, factor, g.fitD));
                }
            }
        }
    }
}

TEST(FitRecovery, StartTenTimesAboveTheRateConstantStallsTheEarlierRuleOnly) {
    // Every Gauss-Newton step from above asks for a negative ks: the earlier rule keeps ks at
    // its start, and says it converged.
    const Point truth{0.1, 1e-3, 1e-3, 1e-5};
    const Point start{0.2, 1e-2, 5e-4, 1e-5};
    for (bool digital : {false, true}) {
        const Outcome earlier = FitFrom(digital, truth, start, false, true);
        EXPECT_EQ(earlier.ks, start.ks) << digital;
        EXPECT_GT(std::abs(earlier.C / truth.C - 1.0), 1e-2) << digital;
        const Outcome projected = FitFrom(digital, truth, start, false, false);
        ExpectRecovered(projected, truth, false, digital ? "digital" : "analytic");
    }
}

}  // namespace
}  // namespace quelm
