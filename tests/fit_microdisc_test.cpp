// Auto Fit through the whole program at a microdisc: a cyclic voltammogram simulated in two
// dimensions at an intermediate scan rate (neither planar nor steady state), then fitted
// back from a start 50 % off in the D of A and 30 mV off in E0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

TEST(FitMicrodisc, AutoFitRecoversDAndE0AtAnIntermediateScanRate) {
    MessageLog log;
    ProgramState s(Platform{&log});
    // 5 um disc at 1 V/s: p = sqrt(F a^2 v / (R T D)) = 1.0 for D = 1e-5 cm2/s, the range
    // where the peak mixes the planar and the radial field (Aoki et al., J. Electroanal.
    // Chem. 171 (1984) 219); a reversible couple (ks 1 cm/s).
    ConfigureCyclic(s, 120, true);
    s.formIns.optElectrode.Select(4);
    s.formIns.radius.SetText("5e-4");
    s.formIns.V.SetText("1");
    const double E0 = 0.1, D = 1e-5;
    auto enter = [&s](double e0, double d) {
        EnterWave(s, Wave{e0, 1.0, 1e-3});
        s.formExpr.D(1).SetText(NumberText(d));  // A's; B keeps 1e-5
    };
    enter(E0, D);
    SimulateMeasured(s);
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    // The measured curve is the disc's: its forward peak is Aoki's 1.186 x 4nFDCa at
    // p = 0.99 (a hemisphere of the same radius, whose steady state alone is pi/2 times the
    // disc's, lies far above); the largest point of the 17 mV grid lies up to 1.5 % below
    // the peak.
    ASSERT_EQ(s.params.Electrode, ElectrodeId::kMicrodisc);
    double peak = 0.0;
    for (int i = 1; i <= s.store->PointsPerSweep; ++i) peak = std::max(peak, s.store->Y(i, 1));
    EXPECT_NEAR(peak / (4.0 * 96484.6 * D * 1e-6 * 5e-4), 1.186, 0.02);
    enter(E0 + 0.03, 1.5 * D);
    const struct {
        int code;
        const char* lo;
        const char* hi;
    } slots[] = {{13, "-0.5", "0.5"}, {kSlotD, "1e-7", "1e-3"}};
    for (const auto& slot : slots) {
        s.formExpr.CheckFitted(slot.code).SetValue(true);
        s.formExpr.TextCmin(slot.code).SetText(slot.lo);
        s.formExpr.TextCmax(slot.code).SetText(slot.hi);
    }
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 0);
    AutoFitCommand(env, run);
    std::string messages;
    for (const std::string& m : log.messages) messages += m + "\n";
    EXPECT_TRUE(messages.empty()) << messages;
    EXPECT_LT(run.summary.ConvergenceFlag, 0);
    double fittedE0 = 0.0, fittedD = 0.0;
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        if (run.vector.FitCode[i] == 13) fittedE0 = run.vector.x[i];
        if (run.vector.FitCode[i] == kSlotD) fittedD = run.vector.x[i];
    }
    EXPECT_NEAR(fittedE0, E0, 1e-4);
    EXPECT_NEAR(fittedD / D, 1.0, 1e-3);
}

}  // namespace
}  // namespace quelm
