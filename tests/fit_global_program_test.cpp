// The global fit as a user runs it: three cyclic voltammograms at a microsphere, simulated
// at 0.01, 1 and 100 V/s, written as an instrument's tables (time, potential, current),
// imported as measured curves through Import Data, then Run > Global Fit, from the program
// state and from a batch script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/commands_fit.h"
#include "app/program_state.h"
#include "display/fit_residual.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;
namespace fs = std::filesystem;

struct Values {
    double C, D, ks, E0;
};
const Values kTruth{1e-3, 1e-5, 0.01, 0.1};
const Values kStartValues{0.7e-3, 1.5e-5, 0.1, 0.15};
const char* const kRates[] = {"0.01", "1", "100"};

void Enter(ProgramState& s, const Values& v) {
    EnterWave(s, Wave{v.E0, v.ks, v.C});
    s.formExpr.D(1).SetText(NumberText(v.D));
}

// The experiment of the microsphere (radius 10 um), 200 points of a cycle.
void Configure(ProgramState& s) {
    ConfigureCyclic(s, 200, false);
    s.formIns.optElectrode.Select(2);
    s.formIns.radius.SetText("0.001");
}

// The store's curve 1 as an instrument's table: the time of every point from E step / v.
void WriteTable(const CurveStore& store, double v, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "Time/s,Potential/V,Current/A\n";
    char line[128];
    for (int k = 1; k <= store.NP; ++k) {
        const double step = std::fabs(store.X(2) - store.X(1));
        std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", (k - 1) * step / v, store.X(k),
                      store.Y(k, 1));
        out << line;
    }
}

// The three tables of the truth in `folder`: cv1.csv, cv2.csv, cv3.csv.
std::vector<std::vector<double>> WriteThreeScanRates(const fs::path& folder) {
    MessageLog log;
    ProgramState s(Platform{&log});
    Configure(s);
    Enter(s, kTruth);
    std::vector<std::vector<double>> curves;
    for (int j = 0; j < 3; ++j) {
        s.formIns.V.SetText(kRates[j]);
        SimulateMeasured(s);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        WriteTable(*s.store, ReadNumber(kRates[j]),
                   (folder / ("cv" + std::to_string(j + 1) + ".csv")).string());
        std::vector<double> y;
        for (int k = 1; k <= s.store->NP; ++k) y.push_back(s.store->Y(k, 1));
        curves.push_back(y);
    }
    return curves;
}

TEST(GlobalFitProgram, ThreeImportedScanRatesAreFittedAtOnceAndKeptWithTheirFittedCurves) {
    const fs::path folder = fs::path(::testing::TempDir()) / "quelm-global-fit";
    fs::create_directories(folder);
    const std::vector<std::vector<double>> truth = WriteThreeScanRates(folder);

    MessageLog log;
    ProgramState s(Platform{&log});
    Configure(s);
    for (int j = 1; j <= 3; ++j) {
        s.formOption.overlap.SetValue(j > 1);  // the next ones beside the first
        ASSERT_TRUE(s.formImport.Load((folder / ("cv" + std::to_string(j) + ".csv")).string()));
        s.formImport.ComboWave.SetListIndex(1);  // simulated as a linear ramp
        s.formImport.cmdOK_Click();
        ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    }
    CurveStore& store = *s.store;
    ASSERT_EQ(store.CurveCount, 3);
    for (int j = 1; j <= 3; ++j) {
        ASSERT_EQ(store.Origin(j), CurveOrigin::kImported);
        EXPECT_NEAR(store.Info(j).Experiment.ScanRate / ReadNumber(kRates[j - 1]), 1.0, 1e-9);
    }
    std::vector<std::vector<double>> measured(3);
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= store.NP; ++k) measured[j - 1].push_back(store.Y(k, j));

    s.formIns.V.SetText("0.5");  // every curve brings its own
    Enter(s, kStartValues);
    TickWaveAndD(s);
    ASSERT_TRUE(s.RunCommand("mnuGlobalFit"));
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];

    const FitRun& run = *s.lastFit;
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.m, 600);
    const double generating[] = {kTruth.C, kTruth.ks, kTruth.E0, kTruth.D};
    ASSERT_EQ(run.vector.NumFitted, 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(run.vector.x[i] / generating[i - 1], 1.0, 1e-4) << FitCodeName(run.vector.FitCode[i]);
    ASSERT_TRUE(run.statistics.available) << run.statistics.why;

    // The measured curves as they were, each one's fitted curve after them, and the
    // residuals of all three.
    ASSERT_EQ(store.CurveCount, 6);
    ASSERT_EQ(store.FitResidual.size(), 3u);
    const ResidualPlot residual = FitResidualPlot(store);
    ASSERT_EQ(residual.series.size(), 3u);
    for (int j = 1; j <= 3; ++j) {
        const std::vector<double>& y = measured[static_cast<std::size_t>(j - 1)];
        EXPECT_EQ(store.Origin(j), CurveOrigin::kImported);
        EXPECT_EQ(store.Origin(3 + j), CurveOrigin::kSimulated);
        EXPECT_NEAR(store.Info(3 + j).Experiment.ScanRate / ReadNumber(kRates[j - 1]), 1.0, 1e-9);
        EXPECT_EQ(residual.series[static_cast<std::size_t>(j - 1)].fitted, 3 + j);
        double peak = 0.0;
        for (double v : y) peak = std::max(peak, std::abs(v));
        for (int k = 1; k <= store.NP; ++k) {
            const std::size_t i = static_cast<std::size_t>(k - 1);
            ASSERT_EQ(store.Y(k, j), y[i]) << j << " " << k;
            ASSERT_NEAR(store.Y(k, 3 + j), y[i], 1e-4 * peak) << j << " " << k;
            ASSERT_EQ(residual.series[static_cast<std::size_t>(j - 1)].points[i].r,
                      store.FitResidual[static_cast<std::size_t>(j - 1)].values[i]);
            ASSERT_NEAR(store.FitResidual[static_cast<std::size_t>(j - 1)].values[i],
                        y[i] - store.Y(k, 3 + j), 1e-15 * peak);
        }
    }
    // The report of an Auto Fit with its uncertainties, and Apply takes the values over.
    const std::vector<std::string>& lines = s.resultText.Lines();
    bool named = false;
    for (const std::string& line : lines) named = named || line.find("D(1)") != std::string::npos;
    EXPECT_TRUE(named);
    ASSERT_TRUE(ReportFitOf(&run));
    ASSERT_TRUE(s.RunCommand("mnuApplyFit"));
    EXPECT_NEAR(ReadNumber(s.formExpr.D(1).Text()) / kTruth.D, 1.0, 1e-4);

    // Without a measured curve there is nothing to fit, and it is said.
    s.RunCommand("mnuSimulate");
    ASSERT_TRUE(s.RunCommand("mnuGlobalFit"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Error: No measured curve! Import the curves to fit first.");
    fs::remove_all(folder);
}

TEST(GlobalFitProgram, ABatchScriptImportsTheCurvesAndFitsThemAtOnce) {
    const fs::path folder = fs::path(::testing::TempDir()) / "quelm-global-batch";
    fs::create_directories(folder);
    WriteThreeScanRates(folder);
    std::string script =
        "set FormMech.CheckDigital = 0\n"
        "set FormMech.mech(1) = 1\n"
        "set FormIns.optElectrode(2) = 1\n"
        "set FormIns.radius = 0.001\n"
        "set FormIns.Estart = 0.5\nset FormIns.Eend = -0.5\nset FormIns.ComboScan = cycle\n";
    for (int j = 1; j <= 3; ++j) {
        script += std::string("set formOption.overlap = ") + (j > 1 ? "1" : "0") + "\n" +
                  "run mnuImportData\nfile " +
                  (folder / ("cv" + std::to_string(j) + ".csv")).string() +
                  "\nclick FormImport.cmdBrowse\nset FormImport.ComboWave = linear ramp\n"
                  "click FormImport.cmdOK\n";
    }
    script +=
        "set FormExpr.C(1) = 0.0007\nset FormExpr.D(1) = 1.5e-5\nset FormExpr.ks(1) = 0.1\n"
        "set FormExpr.Eze(1) = 0.15\n"
        "set FormExpr.CheckFitted(7) = 1\nset FormExpr.TextCmin(7) = 1e-6\n"
        "set FormExpr.CheckFitted(13) = 1\nset FormExpr.TextCmin(13) = -0.3\n"
        "set FormExpr.TextCmax(13) = 0.4\nset FormExpr.TextCmin(1) = 1e-5\n"
        "set FormExpr.CheckFitted(24) = 1\n"
        "run mnuGlobalFit\nrun mnuApplyFit\nshow FormExpr.D(1)\nshow FormExpr.ks(1)\n"
        "show FormExpr.Eze(1)\n";
    const std::string path = (folder / "global.qbs").string();
    std::ofstream(path, std::ios::binary) << script;
    std::ostringstream out, err;
    ASSERT_EQ(BatchMain({path}, out, err), 0) << err.str() << out.str();
    const auto shown = [&](const std::string& name) {
        const std::string text = out.str();
        const std::size_t at = text.find(name + " = ");
        EXPECT_NE(at, std::string::npos) << name << "\n" << text;
        return at == std::string::npos ? 0.0 : ReadNumber(text.substr(at + name.size() + 3,
                                                                      text.find('\n', at) - at - name.size() - 3));
    };
    EXPECT_NEAR(shown("FormExpr.D(1)") / kTruth.D, 1.0, 1e-4);
    EXPECT_NEAR(shown("FormExpr.ks(1)") / kTruth.ks, 1.0, 1e-4);
    EXPECT_NEAR(shown("FormExpr.Eze(1)") / kTruth.E0, 1.0, 1e-4);
    // The model follows the fitted values exactly (the initial state too): the noiseless
    // curves are met to within the exact-fit test or converge.
    EXPECT_TRUE(out.str().find("Termination: converged") != std::string::npos ||
                out.str().find("Termination: exact fit") != std::string::npos)
        << out.str();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quelm
