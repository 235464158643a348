// Long runs stopped through the progress interface: a simulation leaves the store as it was,
// a fit ends at the best point it had reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

// Asks to stop once it has heard `after` reports in `unit` (none: never); keeps every report
// of it.
class StopAfter : public Progress {
  public:
    StopAfter(std::optional<ProgressUnit> unit, int after) : unit_(unit), after_(after) {}
    void Report(const ProgressReport& report) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (report.unit != unit_) return;
        reports.push_back(report);
        ++heard_;
    }
    bool StopRequested() const override { return heard_.load() >= after_; }

    std::vector<ProgressReport> reports;

  private:
    std::optional<ProgressUnit> unit_;
    int after_;
    std::atomic<int> heard_{0};
    std::mutex mutex_;
};

struct Program {
    explicit Program(Progress* progress)
        : state(Platform{.messages = &log, .cursor = &cursor, .progress = progress}) {}
    MessageLog log;
    CountingCursor cursor;
    ProgramState state;
};

void ExpectStoppedSimulationLeavesTheStore(bool fixedGrid) {
    SCOPED_TRACE(fixedGrid ? "fixed grid" : "accurate engine");
    StopAfter stop(ProgressUnit::kPoints, 40);
    Program p(&stop);
    ProgramState& s = p.state;
    ConfigureCyclic(s, 200, true);
    s.formMech.CheckFixedGrid.SetValue(fixedGrid);
    s.formOption.overlap.SetValue(true);
    s.formOption.ApplyOptions();
    // Two curves before the stopped run; the reports of these runs reach the stop count.
    StopAfter never(std::nullopt, 1);
    s.platform.progress = &never;
    s.RunCommand("mnuSimulate");
    s.formExpr.Eze(1).SetText("0.05");
    s.RunCommand("mnuSimulate");
    ASSERT_EQ(s.store->CurveCount, 2);
    const auto before = std::make_unique<CurveStore>(*s.store);
    const PlotLimits limits = s.Limits();
    const auto elapsed = s.params.ElapsedTime;

    s.platform.progress = &stop;
    s.formExpr.Eze(1).SetText("0.0");
    s.RunCommand("mnuSimulate");

    const CurveStore& now = *s.store;
    EXPECT_TRUE(now.X == before->X && now.Y == before->Y && now.W == before->W &&
                now.Csurf == before->Csurf);
    EXPECT_EQ(now.CurveCount, 2);
    EXPECT_EQ(now.CurrentCurve, before->CurrentCurve);
    EXPECT_EQ(now.NP, before->NP);
    EXPECT_EQ(now.LastPoint, before->LastPoint);
    EXPECT_EQ(s.Limits().Ymin, limits.Ymin);
    EXPECT_EQ(s.Limits().Ymax, limits.Ymax);
    EXPECT_EQ(s.params.ElapsedTime, elapsed);
    EXPECT_EQ(s.runNote, kSimulationStopped);
    EXPECT_TRUE(p.log.messages.empty());  // a stop is not a failure
    EXPECT_FALSE(p.cursor.waiting);

    // The points were reported in order, of the whole curve, until the stop.
    ASSERT_EQ(stop.reports.size(), 40u);
    for (std::size_t k = 0; k < stop.reports.size(); ++k) {
        if (k > 0) {
            EXPECT_GE(stop.reports[k].done, stop.reports[k - 1].done);
        }
        EXPECT_LT(stop.reports[k].done, 200);
        EXPECT_EQ(stop.reports[k].total, 200);
    }

    // The next run, not stopped, clears the note and adds its curve.
    s.platform.progress = &never;
    s.RunCommand("mnuSimulate");
    EXPECT_EQ(s.runNote, "");
    EXPECT_EQ(s.store->CurveCount, 3);
}

TEST(StoppedRun, SimulationLeavesTheStoreAsBeforeAndReportsItsPoints) {
    ExpectStoppedSimulationLeavesTheStore(false);
    ExpectStoppedSimulationLeavesTheStore(true);
}

// A stopped run of a longer programme (more points than the store holds) puts back the
// curves' points, counters and records; the rows beyond them hold no curve.
TEST(StoppedRun, LongerSimulationLeavesTheCurvesAsBefore) {
    StopAfter stop(ProgressUnit::kPoints, 40);
    Program p(&stop);
    ProgramState& s = p.state;
    ConfigureCyclic(s, 200, true);
    StopAfter never(std::nullopt, 1);
    s.platform.progress = &never;
    s.RunCommand("mnuSimulate");
    const auto before = std::make_unique<CurveStore>(*s.store);

    s.platform.progress = &stop;
    ConfigureCyclic(s, 400, true);
    s.RunCommand("mnuSimulate");

    const CurveStore& now = *s.store;
    ASSERT_EQ(now.NP, before->NP);
    EXPECT_EQ(s.runNote, kSimulationStopped);
    for (int i = 0; i <= now.NP; ++i) {
        ASSERT_EQ(now.X(i), before->X(i)) << i;
        for (int c = 1; c <= kMaxCurves; ++c) ASSERT_EQ(now.Y(i, c), before->Y(i, c)) << i;
        for (int j = 1; j <= kWorkColumns; ++j) ASSERT_EQ(now.W(i, j), before->W(i, j)) << i;
        for (int k = 1; k <= kSurfaceColumns; ++k)
            ASSERT_EQ(now.Csurf(i, k), before->Csurf(i, k)) << i;
    }
    EXPECT_EQ(now.CurveCount, before->CurveCount);
    EXPECT_EQ(now.PointsPerSweep, before->PointsPerSweep);
    EXPECT_EQ(now.WorkCurve, before->WorkCurve);
    EXPECT_TRUE(now.Info == before->Info);
    EXPECT_TRUE(now.Origin == before->Origin);
}

// The least-square lines of the Result window.
std::vector<std::string> LeastSquares(const ProgramState& s) {
    std::vector<std::string> found;
    for (const std::string& line : s.resultText.Lines())
        if (line.rfind("Least square = ", 0) == 0) found.push_back(line);
    return found;
}

TEST(StoppedRun, AutoFitStoppedAfterAnIterationKeepsThatPointAndItsCurve) {
    // The reference: the same fit, not stopped.
    Program reference(nullptr);
    auto whole = std::make_unique<FitRun>();
    {
        ProgramState& s = reference.state;
        ConfigureCyclic(s, 200, false);
        SimulateMeasured(s);
        EnterWave(s, kStart);
        TickWave(s);
        FitEnvironment env = FitEnvironmentOf(s, 1);
        ASSERT_TRUE(AutoFitCommand(env, *whole));
        ASSERT_GT(whole->summary.iterations, 2);
    }

    StopAfter stop(ProgressUnit::kIterations, 2);
    Program p(&stop);
    ProgramState& s = p.state;
    ConfigureCyclic(s, 200, false);
    SimulateMeasured(s);
    EnterWave(s, kStart);
    TickWave(s);
    auto run = std::make_unique<FitRun>();
    FitEnvironment env = FitEnvironmentOf(s, 1);
    AutoSeparateCommand(env, *run);

    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(run->summary.iterations, 2);
    EXPECT_TRUE(p.log.messages.empty());
    // The same iterations as the whole fit, up to the stop.
    const std::vector<std::string> squares = LeastSquares(s);
    const std::vector<std::string> wholeSquares = LeastSquares(reference.state);
    ASSERT_GE(squares.size(), 3u);  // two iterations and the report's line
    EXPECT_EQ(squares[0], wholeSquares[0]);
    EXPECT_EQ(squares[1], wholeSquares[1]);
    ASSERT_EQ(stop.reports.size(), 2u);
    EXPECT_EQ(stop.reports[1].done, 2);
    EXPECT_TRUE(stop.reports[1].leastSquare.has_value());

    // The captions and the fitted curve are those of the point kept.
    const int codes[] = {1, 7, 13};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(s.formExpr.CheckFitted(codes[i - 1]).Caption(),
                  FormatNumber(run->vector.x[i], "0.###e-#"));
    double S = 0.0;
    for (int k = 1; k <= run->m; ++k) {
        const double d = s.store->Y(k, 2) - run->yobs[k];
        S += d * d;
    }
    EXPECT_NEAR(S, run->summary.S, 1e-12 * run->summary.S);

    // Stopped: the report says so, and the separation leaves the components out.
    const auto& lines = s.resultText.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), kFitStopped), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), kSeparationStopped), lines.end());
    EXPECT_EQ(s.store->CurveCount, 2);
}

// A digital cyclic wave of 120 points simulated unstopped as the measured curve, then fitted
// from kStart with `progress` listening, on `threads` threads.
bool DigitalFitFromTheStart(Program& p, Progress& progress, FitRun& run, int threads) {
    ProgramState& s = p.state;
    ConfigureCyclic(s, 120, true);
    StopAfter never(std::nullopt, 1);
    s.platform.progress = &never;
    SimulateMeasured(s);
    EnterWave(s, kStart);
    TickWave(s);
    s.platform.progress = &progress;
    FitEnvironment env = FitEnvironmentOf(s, threads);
    return AutoFitCommand(env, run);
}

TEST(StoppedRun, DigitalFitStoppedWithinItsFirstIterationKeepsTheStart) {
    // 120 points a simulation; only the calling thread reports (the parallel copies only
    // listen): the first 120 reports are the start point, the stop comes inside the Jacobian.
    StopAfter stop(ProgressUnit::kPoints, 120 + 60);
    Program p(&stop);
    ProgramState& s = p.state;
    auto run = std::make_unique<FitRun>();
    ASSERT_TRUE(DigitalFitFromTheStart(p, stop, *run, 4));

    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(run->summary.iterations, 0);
    EXPECT_TRUE(p.log.messages.empty());
    EXPECT_EQ(run->vector.x[1], kStart.C);
    EXPECT_EQ(run->vector.x[3], kStart.E0);
    EXPECT_FALSE(p.cursor.waiting);
    EXPECT_FALSE(s.params.FitMode);
}

TEST(StoppedRun, DigitalFitStoppedWhileItsUncertaintiesAreTakenKeepsTheFittedPoint) {
    // The whole fit once, its simulations' reports counted (one thread: every report is the
    // calling thread's, in order). Its last simulations are the Jacobian at the optimum.
    StopAfter counting(ProgressUnit::kPoints, 1 << 30);
    Program whole(&counting);
    auto wholeRun = std::make_unique<FitRun>();
    ASSERT_TRUE(DigitalFitFromTheStart(whole, counting, *wholeRun, 1));
    ASSERT_FALSE(wholeRun->stopped);
    const int reports = static_cast<int>(counting.reports.size());

    // Stopped one and a quarter simulations before the end: inside that Jacobian.
    StopAfter stop(ProgressUnit::kPoints, reports - 150);
    Program p(&stop);
    auto run = std::make_unique<FitRun>();
    ASSERT_TRUE(DigitalFitFromTheStart(p, stop, *run, 1));
    ProgramState& s = p.state;
    EXPECT_TRUE(run->stopped);
    EXPECT_TRUE(p.log.messages.empty());  // no "Fit Error"
    const auto& lines = s.resultText.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), kFitStopped), lines.end());
    // The fitted point of the whole fit, in the captions, and its curve in the store.
    const int codes[] = {1, 7, 13};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(run->vector.x[i], wholeRun->vector.x[i]);
        EXPECT_EQ(s.formExpr.CheckFitted(codes[i - 1]).Caption(),
                  FormatNumber(run->vector.x[i], "0.###e-#"));
    }
    for (int k = 1; k <= run->m; ++k) EXPECT_EQ(s.store->Y(k, 2), whole.state.store->Y(k, 2));
    EXPECT_EQ(run->summary.objectiveEvaluations, wholeRun->summary.objectiveEvaluations);
}

}  // namespace
}  // namespace quelm
