#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "dialogs/form_option.h"
#include "display/fit_residual.h"
#include "display/plot_curves.h"
#include "display/recording_surface.h"
#include "files/csv.h"
#include "files/report.h"
#include "fit_program_setup.h"
#include "model/number_text.h"
#include "program_fixture.h"

namespace quelm {
namespace {

using namespace fit_program;

using Program = TestProgram;

// The report's parameter lines: number, initial value, fitted value in zones 1, 2 and 3.
struct ReportLine {
    double initial = 0.0;
    double fitted = 0.0;
};

std::vector<ReportLine> ParameterLines(const std::vector<std::string>& lines) {
    std::vector<ReportLine> found;
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("No.  ", 0) != 0) ++at;
    for (++at; at < lines.size() && !lines[at].empty(); ++at) {
        const std::string& line = lines[at];
        const ReportLine values{ReadNumber(line.substr(14, 14)), ReadNumber(line.substr(28))};
        const std::string number = PrintNumber(static_cast<double>(found.size() + 1));
        EXPECT_EQ(line.compare(0, number.size(), number), 0) << line;
        EXPECT_EQ(line.compare(14, PrintNumber(values.initial).size(), PrintNumber(values.initial)),
                  0)
            << line;
        EXPECT_EQ(line.substr(28), PrintNumber(values.fitted)) << line;
        found.push_back(values);
    }
    return found;
}

TEST(FitProgram, ExportedCurveImportedAgainIsFittedBackToTheGeneratingValues) {
    Program p;
    ProgramState& s = p.state;
    ConfigureCyclic(s, 400, false);
    SimulateMeasured(s);
    ASSERT_TRUE(p.log.messages.empty()) << p.log.messages[0];
    ASSERT_EQ(s.store->NP, 400);

    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_fit_recovery.csv";
    p.files.names.push_back(path);
    ExportCurve(*s.store, p.files, p.log);
    EnterWave(s, kStart);
    p.files.names.push_back(path);
    ImportContext import{p.files,
                         p.log,
                         s.resultText,
                         false,
                         false,
                         [&s](const std::string& estart, const std::string& estep) {
                             s.formIns.Estart.SetText(estart);
                             s.formIns.Estep.SetText(estep);
                         }};
    ASSERT_TRUE(ImportCurve(*s.store, import));
    std::vector<double> measured;
    for (int k = 1; k <= s.store->NP; ++k) measured.push_back(s.store->Y(k, 1));
    TickWave(s);

    ASSERT_TRUE(s.RunCommand("mnuAutoFit"));
    ASSERT_TRUE(p.log.messages.empty()) << p.log.messages[0];
    const std::vector<ReportLine> report = ParameterLines(s.resultText.Lines());
    ASSERT_EQ(report.size(), 3u);
    const double generating[] = {kGenerating.C, kGenerating.ks, kGenerating.E0};
    const double start[] = {kStart.C, kStart.ks, kStart.E0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(report[i].initial, start[i]);
        EXPECT_NEAR(report[i].fitted, generating[i], 1e-3 * generating[i]) << "parameter " << i + 1;
    }
    EXPECT_EQ(s.formExpr.CheckFitted(1).Caption(), "1.e-3");
    EXPECT_EQ(s.formExpr.CheckFitted(7).Caption(), "3.e-2");
    EXPECT_EQ(s.formExpr.CheckFitted(13).Caption(), "1.e-1");
    // The dialog keeps the user's entries; the parameter set holds them again.
    EXPECT_EQ(s.formExpr.Eze(1).Text(), NumberText(kStart.E0));
    EXPECT_DOUBLE_EQ(s.params.E0[1], kStart.E0);

    const CurveStore& store = *s.store;
    EXPECT_EQ(store.CurveCount, 2);
    EXPECT_EQ(store.CurrentCurve, 2);
    double peak = 0.0;
    for (int k = 1; k <= store.NP; ++k) {
        ASSERT_EQ(store.Y(k, 1), measured[static_cast<std::size_t>(k - 1)]);
        peak = std::max(peak, std::abs(store.Y(k, 1)));
    }
    for (int k = 1; k <= store.NP; ++k) ASSERT_NEAR(store.Y(k, 2), store.Y(k, 1), 1e-4 * peak);
    EXPECT_FALSE(s.params.FitMode);
    EXPECT_FALSE(p.cursor.waiting);
}

TEST(FitProgram, AutoSeparateOfTwoWavesGivesMeasuredTotalAndBothComponents) {
    Program p;
    ProgramState& s = p.state;
    ConfigureCyclic(s, 300, false, 4);
    s.formExpr.C(3).SetText("5e-4");
    SimulateMeasured(s);
    ASSERT_TRUE(p.log.messages.empty()) << p.log.messages[0];
    std::vector<double> measured;
    for (int k = 1; k <= s.store->NP; ++k) measured.push_back(s.store->Y(k, 1));
    s.formExpr.C(1).SetText("1.2e-3");  // slot 1 is ticked from start-up

    ASSERT_TRUE(s.RunCommand("mnuAutoSeparate"));
    ASSERT_TRUE(p.log.messages.empty()) << p.log.messages[0];
    const CurveStore& store = *s.store;
    EXPECT_EQ(s.tables.NCharge, 2);
    EXPECT_EQ(store.CurveCount, 4);
    EXPECT_EQ(store.CurrentCurve, 2);
    double peak = 0.0;
    for (double y : measured) peak = std::max(peak, std::abs(y));
    int firstPeak = 1, secondPeak = 1;
    for (int k = 1; k <= store.NP; ++k) {
        ASSERT_EQ(store.Y(k, 1), measured[static_cast<std::size_t>(k - 1)]);
        ASSERT_NEAR(store.Y(k, 2), store.Y(k, 1), 1e-4 * peak);
        ASSERT_EQ(store.Y(k, 3), store.W(k, 1));
        ASSERT_EQ(store.Y(k, 4), store.W(k, 2));
        ASSERT_NEAR(store.Y(k, 3) + store.Y(k, 4), store.Y(k, 2), 1e-12 * peak);
        if (store.Y(k, 3) > store.Y(firstPeak, 3)) firstPeak = k;
        if (store.Y(k, 4) > store.Y(secondPeak, 4)) secondPeak = k;
    }
    // Two real waves, each peaking near its own standard potential (0.1 V and -0.1 V).
    EXPECT_NEAR(store.X(firstPeak), 0.1, 0.06);
    EXPECT_NEAR(store.X(secondPeak), -0.1, 0.06);
    EXPECT_GT(store.Y(secondPeak, 4), 0.3 * store.Y(firstPeak, 3));
}

TEST(FitProgram, RunMenuCommandsManualFitAndManualSeparateOfOneWave) {
    Program p;
    ProgramState& s = p.state;
    for (const char* item :
         {"mnuManualFit", "mnuAutoFit", "mnuManualSeparate", "mnuAutoSeparate"}) {
        EXPECT_EQ(s.Commands().count(item), 1u) << item;
    }
    ConfigureCyclic(s, 200, false);
    SimulateMeasured(s);
    EnterWave(s, kStart);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.RunCommand("mnuManualFit"));
        EXPECT_EQ(s.store->CurveCount, 2);
        EXPECT_EQ(s.store->CurrentCurve, 2);
    }
    ASSERT_TRUE(s.RunCommand("mnuManualSeparate"));
    EXPECT_EQ(s.store->CurveCount, 3);
    for (int k = 1; k <= s.store->NP; ++k) ASSERT_EQ(s.store->Y(k, 3), s.store->W(k, 1));
    EXPECT_TRUE(p.log.messages.empty());
    EXPECT_EQ(p.cursor.waits, 3);
    EXPECT_FALSE(p.cursor.waiting);
}

TEST(FitProgram, EveryFitLeavesItsResidualForThePlotAndAChangedCurveTakesItAway) {
    Program p;
    ProgramState& s = p.state;
    ConfigureCyclic(s, 200, false);
    const auto measureThenStart = [&s] {
        EnterWave(s, kGenerating);
        SimulateMeasured(s);
        EnterWave(s, kStart);
    };
    CurveStore& store = *s.store;
    const auto expectResidualOfCurves1And2 = [&](const char* after) {
        const ResidualPlot plot = FitResidualPlot(store);
        ASSERT_EQ(plot.series.size(), 1u) << after;
        EXPECT_EQ(plot.series[0].curve, 1);
        EXPECT_EQ(plot.series[0].fitted, 2);
        ASSERT_EQ(plot.series[0].points.size(), static_cast<std::size_t>(store.NP)) << after;
        double low = 0.0, high = 0.0;
        for (int k = 1; k <= store.NP; ++k) {
            const ResidualPoint& point = plot.series[0].points[static_cast<std::size_t>(k - 1)];
            ASSERT_EQ(point.E, store.X(k));
            ASSERT_EQ(point.r, store.Y(k, 1) - store.Y(k, 2)) << after << " " << k;
            low = std::min(low, point.r);
            high = std::max(high, point.r);
        }
        EXPECT_EQ(plot.rMin, low);
        EXPECT_EQ(plot.rMax, high);
        EXPECT_LT(plot.rMin, 0.0) << after << ": the start is off, the residual is not 0";
    };
    // Each command, then what takes the residual away.
    const struct {
        const char* fit;
        const char* change;
    } rounds[] = {{"mnuManualFit", "mnuSimulate"},
                  {"mnuManualSeparate", "mnuDerivative"},
                  {"mnuManualFit", "mnu10Y"},
                  {"mnuManualFit", "mnuMinusX"}};
    for (const auto& round : rounds) {
        measureThenStart();
        ASSERT_TRUE(s.RunCommand(round.fit));
        expectResidualOfCurves1And2(round.fit);
        ASSERT_TRUE(s.RunCommand(round.change));
        EXPECT_TRUE(FitResidualPlot(store).Empty()) << round.change;
        EXPECT_TRUE(store.FitResidual.empty()) << round.change;
    }

    // The plot draws it in a strip below its curves; without it the plot is as it was (the
    // earlier layout's strip, by the shares of its ranges).
    s.formOption.CheckLayout.SetValue(true);
    measureThenStart();
    ASSERT_TRUE(s.RunCommand("mnuManualFit"));
    RecordingSurface withFit, withoutFit;
    PlotCurves(store, s.formOption, withFit, p.log);
    const std::vector<FitResidualCurve> kept = store.FitResidual;
    store.FitResidual.clear();
    PlotCurves(store, s.formOption, withoutFit, p.log);
    store.FitResidual = kept;
    const std::vector<DrawCall>& a = withoutFit.Calls();
    const std::vector<DrawCall>& b = withFit.Calls();
    ASSERT_GT(b.size(), a.size() + static_cast<std::size_t>(store.NP));
    double stripTop = 0.0, stripBottom = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].kind, b[i].kind) << i;
        ASSERT_EQ(a[i].text, b[i].text) << i;
        ASSERT_EQ(a[i].a, b[i].a) << i;
        ASSERT_EQ(a[i].c, b[i].c) << i;
        if (a[i].kind == DrawCall::Kind::kScale) {
            ASSERT_EQ(a[i].b, b[i].b);
            stripTop = a[i].d;  // the strip begins where the plot without it ends
            ASSERT_LT(b[i].d, stripTop);
            stripBottom = stripTop - 0.3 * (a[i].b - a[i].d);
        } else {
            ASSERT_EQ(a[i].b, b[i].b) << i;
            ASSERT_EQ(a[i].d, b[i].d) << i;
        }
    }
    // The strip's polyline: r on a symmetric scale of the largest |r| about the middle.
    std::vector<DrawCall> strip;
    for (std::size_t i = a.size(); i < b.size(); ++i)
        if (b[i].kind == DrawCall::Kind::kLine && b[i].dash == LineDash::kSolid)
            strip.push_back(b[i]);
    ASSERT_EQ(strip.size(), static_cast<std::size_t>(store.NP - 1));
    const double middle = (stripTop + stripBottom) / 2.0;
    const double half = 0.45 * (stripTop - stripBottom);
    double largest = 0.0;
    for (double r : kept[0].values) largest = std::max(largest, std::abs(r));
    for (int k = 2; k <= store.NP; ++k) {
        const DrawCall& line = strip[static_cast<std::size_t>(k - 2)];
        ASSERT_EQ(line.c, store.X(k));
        ASSERT_NEAR(line.d, middle + kept[0].values[static_cast<std::size_t>(k - 1)] / largest * half,
                    1e-12 * half)
            << k;
    }

    // The plotted range only, and nothing of a residual whose curves are gone.
    store.FirstPoint = 10;
    store.LastPoint = 20;
    ResidualPlot part = FitResidualPlot(store);
    ASSERT_EQ(part.series.size(), 1u);
    ASSERT_EQ(part.series[0].points.size(), 11u);
    EXPECT_EQ(part.series[0].points[0].E, store.X(10));
    store.Info(1).Hidden = true;
    EXPECT_TRUE(FitResidualPlot(store).Empty());
    store.Info(1).Hidden = false;
    store.CurveCount = 0;
    EXPECT_TRUE(FitResidualPlot(store).Empty());
    EXPECT_TRUE(p.log.messages.empty()) << p.log.messages[0];
}

TEST(FitProgram, AnImpossibleValueStopsEveryFitBeforeItRuns) {
    Program p;
    ProgramState& s = p.state;
    ConfigureCyclic(s, 200, false);
    SimulateMeasured(s);
    EnterWave(s, kStart);
    s.formExpr.D(1).SetText("0");
    for (const char* item : {"mnuManualFit", "mnuAutoFit"}) {
        p.log.messages.clear();
        ASSERT_TRUE(s.RunCommand(item));
        EXPECT_EQ(p.log.messages,
                  std::vector<std::string>{"Error: the diffusion coefficient D (cm ²/s) of species "
                                           "A must be above 0, not \"0\"."})
            << item;
        EXPECT_EQ(s.store->CurveCount, 1) << item << ": no fitted curve";
    }
}

// Two identical programs fitted serially and on every core.
void ExpectParallelFitIsSerialFit(bool digital, int points) {
    Program serial, parallel;
    std::unique_ptr<FitRun> runs[2] = {std::make_unique<FitRun>(), std::make_unique<FitRun>()};
    Program* programs[2] = {&serial, &parallel};
    for (int j = 0; j < 2; ++j) {
        ProgramState& s = programs[j]->state;
        ConfigureCyclic(s, points, digital);
        SimulateMeasured(s);
        EnterWave(s, kStart);
        TickWave(s);
        FitEnvironment env = FitEnvironmentOf(s, j == 0 ? 1 : 16);
        AutoFitCommand(env, *runs[j]);
    }
    const FitRun& a = *runs[0];
    const FitRun& b = *runs[1];
    EXPECT_EQ(serial.log.messages, parallel.log.messages);
    EXPECT_EQ(a.summary.iterations, b.summary.iterations);
    EXPECT_EQ(a.summary.objectiveEvaluations, b.summary.objectiveEvaluations);
    EXPECT_EQ(a.summary.marquardCount, b.summary.marquardCount);
    EXPECT_EQ(a.summary.S, b.summary.S);
    ASSERT_EQ(a.vector.NumFitted, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(a.vector.x[i], b.vector.x[i]) << i;
    const CurveStore& sa = *serial.state.store;
    const CurveStore& sb = *parallel.state.store;
    EXPECT_TRUE(sa.Y == sb.Y && sa.W == sb.W && sa.X == sb.X);
    EXPECT_EQ(serial.state.resultText.Lines().size(), parallel.state.resultText.Lines().size());
}

TEST(FitProgram, ParallelJacobianGivesTheSerialFitBitForBitAnalytic) {
    ExpectParallelFitIsSerialFit(false, 400);
}

TEST(FitProgram, ParallelJacobianGivesTheSerialFitBitForBitDigital) {
    ExpectParallelFitIsSerialFit(true, 120);
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

using namespace fit_program;

TEST(FitProgram, ReportGivesUncertaintiesByNameAndApplyTakesTheFittedValuesOver) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ASSERT_TRUE(s.RunCommand("mnuApplyFit"));
    ASSERT_EQ(log.messages.size(), 1u);  // nothing fitted yet
    EXPECT_NE(log.messages[0].find("No fitted values"), std::string::npos);
    log.messages.clear();

    ConfigureCyclic(s, 200, false);
    // The earlier analytic forms: the start's initial concentration of B (from its own E0)
    // differs from the measured curve's by 5e-10 M, and the convolution keeps the oxidation
    // current of that bulk B, which leaves a least square just above the exact-fit threshold.
    s.formMech.CheckEarlier.SetValue(true);
    SimulateMeasured(s);
    EnterWave(s, kStart);
    TickWave(s);
    ASSERT_TRUE(s.RunCommand("mnuAutoFit"));
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    const std::vector<std::string>& lines = s.resultText.Lines();
    const auto find = [&](const std::string& start) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return i;
        return lines.size();
    };
    const std::size_t time = find("Computation time (s) =");
    const std::size_t termination = find("Termination: exact fit");
    ASSERT_LT(time, lines.size());
    ASSERT_LT(termination, lines.size());
    EXPECT_LT(time, termination);  // after the earlier report
    ASSERT_LT(find("Residual standard deviation = "), lines.size());
    const std::size_t table = find("No.           Parameter");
    ASSERT_LT(table + 3, lines.size());
    EXPECT_EQ(lines[table + 1].substr(14, 4), "C(1)");
    EXPECT_EQ(lines[table + 2].substr(14, 5), "ks(1)");
    EXPECT_EQ(lines[table + 3].substr(14, 5), "E0(1)");
    EXPECT_LT(find("Correlation   C(1)          ks(1)         E0(1)"), lines.size());

    // The residual for the plot: measured curve 1 minus fitted curve 2.
    ASSERT_EQ(s.store->FitResidual.size(), 1u);
    const FitResidualCurve& residual = s.store->FitResidual[0];
    EXPECT_EQ(residual.measured, 1);
    EXPECT_EQ(residual.fitted, 2);
    ASSERT_EQ(residual.values.size(), static_cast<std::size_t>(s.store->NP));
    for (int k = 1; k <= s.store->NP; ++k)
        ASSERT_EQ(residual.values[static_cast<std::size_t>(k - 1)],
                  s.store->Y(k, 1) - s.store->Y(k, 2));

    // The parameter report ends with the same uncertainties.
    const std::optional<ReportFit> fit = ReportFitOf(s.lastFit.get());
    ASSERT_TRUE(fit);
    const std::vector<std::string> report =
        ReportLines({s.params, s.tables, s.store->NP, true, &*fit});
    const auto at = std::find(report.begin(), report.end(), "ks(1) standard error :");
    ASSERT_NE(at, report.end());
    EXPECT_NEAR(ReadNumber(*(at + 1)) / s.lastFit->statistics.standardError[1], 1.0, 1e-13);
    EXPECT_LT(std::find(report.begin(), report.end(), "Conductivity :"), at);
    EXPECT_NE(std::find(report.begin(), report.end(), "Correlation ks(1) E0(1) :"), report.end());

    ASSERT_TRUE(s.RunCommand("mnuApplyFit"));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_NEAR(ReadNumber(s.formExpr.Eze(1).Text()), kGenerating.E0, 1e-5);
    EXPECT_NEAR(ReadNumber(s.formExpr.ks(1).Text()) / kGenerating.ks, 1.0, 1e-3);
    EXPECT_NEAR(ReadNumber(s.formExpr.C(1).Text()) / kGenerating.C, 1.0, 1e-4);
    // It says what it changed, and the fields show the values in six digits at most.
    EXPECT_EQ(lines.back().find("Apply Fitted Values: C(1) "), 0u) << lines.back();
    EXPECT_NE(lines.back().find(", ks(1) "), std::string::npos) << lines.back();
    EXPECT_EQ(s.formExpr.ks(1).Shown(), FieldNumberText(ReadNumber(s.formExpr.ks(1).Text())));
    EXPECT_LE(s.formExpr.ks(1).Shown().size(), 12u);
    // The next fit starts there and is done at once.
    ASSERT_TRUE(s.RunCommand("mnuAutoFit"));
    EXPECT_LT(find("Termination: exact fit"), lines.size());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Least square", 0) == 0; }),
              2);  // one iteration, and the report's own line
}

}  // namespace
}  // namespace quelm
