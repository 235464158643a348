// Fits whose numbers can be published: each case once gave a wrong number without a warning
// (a model that did not follow the fitted values, probes outside the physical range, an
// undetermined parameter reported as converged) and now gives the right one or a named
// refusal.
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

// The values of the fitted codes after an Auto Fit, by code.
double Fitted(const FitRun& run, int code) {
    for (int i = 1; i <= run.vector.NumFitted; ++i)
        if (run.vector.FitCode[i] == code) return run.vector.x[i];
    ADD_FAILURE() << "code " << code << " was not fitted";
    return 0.0;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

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

}  // namespace
}  // namespace quelm
