// A global fit of cyclic voltammograms at three scan rates at a microsphere: one parameter
// set, each curve simulated with its own programme and weighted by its own spread. The steady
// radial flux (4 pi r D C, slow scans) and the transient one (C sqrt(D v), fast scans) part D
// from C, which one curve leaves almost exactly correlated.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit/global_fit.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

struct Values {
    double C, D, ks, E0;
};

void Enter(ProgramState& s, const Values& v) {
    EnterWave(s, Wave{v.E0, v.ks, v.C});
    s.formExpr.D(1).SetText(NumberText(v.D));
}

// Three cyclic voltammograms of `truth` at a sphere of radius 10 um, at 0.01, 1 and 100 V/s,
// with Gaussian noise of `noise` times each curve's peak; then the dialog holds `start`
// (at yet another scan rate) with C, D, ks and E0 ticked.
std::vector<MeasuredCurve> ThreeScanRates(ProgramState& s, const Values& truth, const Values& start,
                                          double noise) {
    ConfigureCyclic(s, 200, false);
    s.formIns.optElectrode.Select(2);
    s.formIns.radius.SetText("0.001");
    Enter(s, truth);
    std::vector<MeasuredCurve> curves;
    std::mt19937 random(7);
    for (const char* rate : {"0.01", "1", "100"}) {
        s.formIns.V.SetText(rate);
        SimulateMeasured(s);
        MeasuredCurve c;
        c.experiment = SimulatedExperiment(s.params, *s.store);
        double peak = 0.0;
        for (int k = 1; k <= s.store->NP; ++k) peak = std::max(peak, std::abs(s.store->Y(k, 1)));
        std::normal_distribution<double> scatter(0.0, noise * peak);
        for (int k = 1; k <= s.store->NP; ++k) c.y.push_back(s.store->Y(k, 1) + scatter(random));
        curves.push_back(c);
    }
    s.formIns.V.SetText("0.5");
    Enter(s, start);
    TickWaveAndD(s);
    return curves;
}

const Values kTruth{1e-3, 1e-5, 0.01, 0.1};
const Values kStartValues{0.7e-3, 1.5e-5, 0.1, 0.15};

TEST(GlobalFit, ThreeScanRatesRecoverCDKsAndE0EachCurveWithItsOwnProgramme) {
    MessageLog log;
    ProgramState s(Platform{&log});
    const std::vector<MeasuredCurve> curves = ThreeScanRates(s, kTruth, kStartValues, 0.0);
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    ASSERT_DOUBLE_EQ(curves[2].experiment.ScanRate, 100.0);

    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 0);
    ASSERT_TRUE(GlobalFitCommand(env, run, curves));
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_LT(run.summary.ConvergenceFlag, 0);
    EXPECT_EQ(run.m, 600);
    ASSERT_EQ(run.vector.NumFitted, 4);
    EXPECT_NEAR(run.vector.x[1] / kTruth.C, 1.0, 1e-4);
    EXPECT_NEAR(run.vector.x[2] / kTruth.ks, 1.0, 1e-4);
    EXPECT_NEAR(run.vector.x[3], kTruth.E0, 1e-5);
    EXPECT_NEAR(run.vector.x[4] / kTruth.D, 1.0, 1e-4);
    EXPECT_EQ(s.formExpr.CheckFitted(kSlotD).Caption(), "1.e-5");
    // The report of an Auto Fit, uncertainties included.
    bool named = false;
    for (const std::string& line : s.resultText.Lines())
        named = named || line.find("D(1)") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(GlobalFit, OneNoisyCurveCannotPartDFromCThreeScanRatesCan) {
    MessageLog log;
    ProgramState s(Platform{&log});
    const std::vector<MeasuredCurve> curves = ThreeScanRates(s, kTruth, kStartValues, 0.005);
    const auto fit = [&](const std::vector<MeasuredCurve>& set) {
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 0);
        EXPECT_TRUE(GlobalFitCommand(env, run, set));
        EXPECT_TRUE(log.messages.empty());
        EXPECT_TRUE(run.statistics.available) << run.statistics.why;
        return run;
    };
    const FitRun global = fit(curves);
    ASSERT_TRUE(global.statistics.available);
    const double globalError = global.statistics.standardError[3] / global.vector.x[4];
    // Measured: single curves r(C, D) -0.9999, -0.995, -0.993 with D to 3.5 %, 0.7 %, 1.3 %;
    // the three together r -0.981 and D to 0.22 %.
    EXPECT_GT(global.statistics.correlation[0][3], -0.99);
    EXPECT_LT(globalError, 0.005);
    const double truth[] = {kTruth.C, kTruth.ks, kTruth.E0, kTruth.D};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_LE(global.statistics.low95[i], truth[i]) << i;
        EXPECT_GE(global.statistics.high95[i], truth[i]) << i;
    }
    for (const MeasuredCurve& one : curves) {
        const FitRun single = fit({one});
        ASSERT_TRUE(single.statistics.available);
        EXPECT_LT(single.statistics.correlation[0][3], -0.99);
        EXPECT_GT(single.statistics.standardError[3] / single.vector.x[4], 2.0 * globalError);
    }
}

}  // namespace
}  // namespace quelm
