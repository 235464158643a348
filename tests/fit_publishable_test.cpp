// Fits whose numbers can be published: each case once gave a wrong number without a warning
// (a model that did not follow the fitted values, probes outside the physical range, an
// undetermined parameter reported as converged) and now gives the right one or a named
// refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit_program_setup.h"
#include "fit_run_values.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;
using namespace fit_run_values;

// Pre-equilibration brings the couple to its Nernst ratio at E start. With the true E0 at
// 0.3 V and E start 0.5 V almost nothing is reduced at the start; from a start of E0 = 0.45 V
// an eighth of A is. The fit must recompute that state for every E0 it tries, or the model
// it fits is not the one it reports.
TEST(FitPublishable, PreEquilibrationFollowsTheFittedPotential) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ConfigureCyclic(s, 200, false);
    ASSERT_TRUE(s.formExpr.CheckPreEqu.Value());  // on at start-up
    const Wave truth{0.3, 0.03, 1e-3};
    EnterWave(s, truth);
    SimulateMeasured(s);
    EnterWave(s, Wave{0.45, 0.03, 1e-3});
    TickSlots(s, {{1, "1e-4", "1e-2"}, {7, "1e-4", "100"}, {13, "0", "0.6"}});
    s.formExpr.CheckEarlierStep.SetValue(false);
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 1);
    AutoFitCommand(env, run);
    ASSERT_TRUE(log.messages.empty()) << Joined(log.messages);
    ASSERT_TRUE(run.completed);
    EXPECT_NEAR(Fitted(run, 13) - truth.E0, 0.0, 1e-5);
    EXPECT_NEAR(Fitted(run, 7) / truth.ks, 1.0, 1e-3);
    EXPECT_NEAR(Fitted(run, 1) / truth.C, 1.0, 1e-4);
    // A fitted concentration is the typed (analytical) one, so Apply gives it back as typed.
    ASSERT_TRUE(ApplyFittedValues(s, run));
    EXPECT_NEAR(ReadNumber(s.formExpr.C(1).Text()) / truth.C, 1.0, 1e-4);
}

// Ru at 0 with its lower bound 0: a central difference would probe Ru < 0, which the
// simulation refuses. The probes stay inside the range, no box is shown, and Ru is found.
TEST(FitPublishable, RuStartingAtZeroIsProbedInsideItsRangeWithoutABox) {
    // The digital engine, and the analytic convolution, which solves the ohmic drop too.
    for (bool digital : {true, false}) {
        SCOPED_TRACE(digital);
        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 120, digital);
        s.formIns.txtRu.SetText("200");
        SimulateMeasured(s);
        ASSERT_TRUE(log.messages.empty()) << Joined(log.messages);
        s.formIns.txtRu.SetText("0");
        EnterWave(s, Wave{0.12, 0.03, 1.1e-3});
        TickSlots(s, {{1, "1e-4", "1e-2"}, {13, "-0.2", "0.3"}, {kSlotRu, "0", "1e4"}});
        s.formExpr.CheckEarlierStep.SetValue(false);
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        EXPECT_TRUE(log.messages.empty()) << Joined(log.messages);
        ASSERT_TRUE(run.completed);
        EXPECT_TRUE(run.refusals.empty()) << run.refusals.front();
        EXPECT_NEAR(Fitted(run, kSlotRu) / 200.0, 1.0, 1e-3);
        EXPECT_NEAR(Fitted(run, 1) / 1e-3, 1.0, 1e-4);
        EXPECT_NEAR(Fitted(run, 13) - 0.1, 0.0, 1e-5);
    }
}

// The double layer's capacitance as a polynomial in E, charged through Ru: its constant and
// its E coefficient are fitted from a cycle (the charging current at each potential sets them
// apart) and applied to the Instrument dialog's fields.
TEST(FitPublishable, TheCoefficientsOfAPotentialDependentCdAreFitted) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ConfigureCyclic(s, 120, true);
    s.formIns.txtRu.SetText("50");
    s.formIns.Cdl.SetText("2e-5");
    s.formIns.txtCdl1.SetText("1e-5");
    SimulateMeasured(s);
    ASSERT_TRUE(log.messages.empty()) << Joined(log.messages);
    // The coefficients' slots show while Cd depends on E: a first guess of it.
    s.formIns.Cdl.SetText("1e-5");
    s.formIns.txtCdl1.SetText("3e-6");
    TickSlots(s, {{kSlotCd, "0", "1e-4"}, {kSlotCd1, "-1e-4", "1e-4"}});
    s.formExpr.CheckEarlierStep.SetValue(false);
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 1);
    AutoFitCommand(env, run);
    EXPECT_TRUE(log.messages.empty()) << Joined(log.messages);
    ASSERT_TRUE(run.completed);
    EXPECT_NEAR(Fitted(run, kSlotCd) / 2e-5, 1.0, 1e-3);
    EXPECT_NEAR(Fitted(run, kSlotCd1) / 1e-5, 1.0, 1e-2);
    ASSERT_TRUE(ApplyFittedValues(s, run));
    EXPECT_NEAR(ReadNumber(s.formIns.txtCdl1.Text()) / 1e-5, 1.0, 1e-2);
}

// Two parameters the curve cannot tell apart end the fit as "not determined", with the
// combination the data do determine and what would separate them.
TEST(FitPublishable, ParametersTheCurveCannotSeparateAreNamedNotConverged) {
    const struct {
        const char* what;
        int mechanism;
        std::string expected;
    } cases[] = {
        // A reversible sweep at a planar electrode: I ~ C sqrt(D) (Randles-Sevcik).
        {"C and D", 1, "only C(1)·√D(1) is determined; add a scan rate or a smaller electrode"},
        // The catalytic wave EC' at its plateau: I = nFAC sqrt(D kf) (Saveant and Vianello,
        // Electrochim. Acta 10, 1965).
        {"C and kf", 7, "only C(1)·√kf(1) is determined; add a faster scan rate"},
    };
    for (const auto& c : cases) {
        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 200, false, c.mechanism);
        EnterWave(s, Wave{0.1, 10.0, 1e-3});
        if (c.mechanism == 7) s.formExpr.kf(1).SetText("1000");
        SimulateMeasured(s);
        if (c.mechanism == 1) {
            s.formExpr.C(1).SetText("1.2e-3");
            s.formExpr.D(1).SetText("1.5e-5");
            TickSlots(s, {{1, "1e-5", "1e-1"}, {13, "-0.2", "0.3"}, {kSlotD, "1e-7", "1e-3"}});
        } else {
            s.formExpr.C(1).SetText("1.2e-3");
            s.formExpr.kf(1).SetText("300");
            TickSlots(s, {{1, "1e-5", "1e-1"}, {13, "-0.2", "0.3"}, {16, "1e-3", "1e8"}});
        }
        s.formExpr.CheckEarlierStep.SetValue(false);
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        ASSERT_TRUE(log.messages.empty()) << c.what << ": " << Joined(log.messages);
        ASSERT_TRUE(run.completed) << c.what;
        EXPECT_EQ(run.summary.ConvergenceFlag, -6) << c.what << ": " << run.termination;
        EXPECT_EQ(run.termination.rfind("not determined: ", 0), 0u) << run.termination;
        EXPECT_NE(run.termination.find(c.expected), std::string::npos)
            << c.what << ": " << run.termination << "\n" << Joined(s.resultText.Lines());
    }
}

// Each abuse of the fit slots is refused before anything runs, naming the slot and the rule.
TEST(FitPublishable, AbusesOfTheSlotsAreRefusedByName) {
    const struct {
        const char* what;
        std::function<void(ProgramState&)> abuse;
        std::string message;
    } cases[] = {
        {"inverted bounds",
         [](ProgramState& s) {
             TickSlots(s, {{13, "0.3", "-0.2"}});
         },
         "Fit Error: the bounds of E0(1) are inverted: the lower .3 is above the upper -.2."},
        {"start outside",
         [](ProgramState& s) {
             TickSlots(s, {{7, "0.1", "1"}});
         },
         "Fit Error: the start of ks(1) (.03) lies outside its bounds .1 to 1: change the start "
         "or the bounds."},
        {"Ru on the earlier closed forms",
         [](ProgramState& s) {
             s.formMech.CheckEarlier.SetValue(true);
             TickSlots(s, {{kSlotRu, "0", "1e4"}});
         },
         "Fit Error: Ru is ticked, but the earlier closed forms have no ohmic drop (clear "
         "\"earlier closed forms\" or tick \"Digital simulation\" to fit Ru): untick it."},
        {"1e300 in the data",
         [](ProgramState& s) {
             TickWave(s);
             s.store->Y(17, 1) = 1e300;
         },
         "Fit Error: the measured curve holds 1E+300 at point 17, which no current can be: "
         "check the data file."},
    };
    for (const auto& c : cases) {
        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 200, false);
        SimulateMeasured(s);
        s.formExpr.CheckEarlierStep.SetValue(false);
        c.abuse(s);
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        EXPECT_FALSE(run.completed) << c.what;
        ASSERT_EQ(log.messages.size(), 1u) << c.what << ": " << Joined(log.messages);
        EXPECT_EQ(log.messages[0], c.message) << c.what;
    }
    // More visible ticks than a fit takes: the count and the limit, whatever the rule.
    FitSlots slots;
    for (int code = 1; code <= 23; ++code) slots[code] = FitSlot{true, true, "0", "1", ""};
    EXPECT_EQ(FitSetupFault(slots, ParameterSet{}, MechanismTables{}, false),
              "23 parameters are ticked, but a fit takes at most 20: untick 3 of them");
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

using namespace fit_program;

// Gaussian noise from a fixed seed, by Box and Muller (Ann. Math. Statist. 29, 1958), so
// the measured curve is the same on every standard library.
void AddNoise(CurveStore& store, double sd, unsigned seed) {
    std::mt19937 random(seed);
    const auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
    for (int k = 1; k <= store.NP; ++k)
        store.Y(k, 1) += sd * std::sqrt(-2.0 * std::log(uniform())) *
                         std::cos(2.0 * 3.14159265358979323846 * uniform());
}

// A charging current in the measured sweep that the fit is not told of biases C and E0 with
// nothing but the residual's shape to show it: the fit warns of it, naming Cd and its size;
// with Cd ticked, or without a charging current, it does not.
TEST(FitPublishable, AChargingCurrentLeftOutIsWarnedOfFromTheResidual) {
    const struct {
        const char* what;
        const char* cdInData;
        bool cdFitted;
        bool warned;
    } cases[] = {
        {"Cd in the data, not fitted", "2e-5", false, true},
        {"Cd in the data and fitted", "2e-5", true, false},
        {"no Cd, noise only", "0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 400, false);
        s.formIns.Cdl.SetText(c.cdInData);
        SimulateMeasured(s);
        AddNoise(*s.store, 1e-6, 7);  // about 0.4 % of the peak
        s.formIns.Cdl.SetText(c.cdFitted ? "1e-5" : "0");
        EnterWave(s, kStart);
        TickWave(s);
        if (c.cdFitted) TickSlots(s, {{kSlotCd, "0", "1e-3"}});
        s.formExpr.CheckEarlierStep.SetValue(false);
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        ASSERT_TRUE(log.messages.empty()) << Joined(log.messages);
        ASSERT_TRUE(run.completed);
        EXPECT_EQ(!run.warnings.empty(), c.warned) << Joined(run.warnings);
        if (c.warned) {
            ASSERT_EQ(run.warnings.size(), 1u);
            const std::string& w = run.warnings[0];
            EXPECT_EQ(
                w.find("the residual has the shape of a double-layer charging current (Cd ≈ "), 0u)
                << w;
            const double cd = ReadNumber(w.substr(w.find("≈ ") + 4));
            EXPECT_NEAR(cd / 2e-5, 1.0, 0.1) << w;
        }
        if (c.cdFitted) {
            EXPECT_NEAR(Fitted(run, kSlotCd) / 2e-5, 1.0, 0.02);
        }
    }
}

}  // namespace
}  // namespace quelm
