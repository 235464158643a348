// The curves on the plot as the user manages them: the question before Overlap drops curves,
// and the curve list's delete, rename, make current and visibility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/commands_curve_list.h"
#include "app/program_state.h"
#include "program_fixture.h"

namespace quelm {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

struct Program : TestProgram {
    CurveStore& store = *state.store;

    Program() { state.formMech.CheckDigital.SetValue(false); }

    // Simulates `count` curves under Overlap, each at its own scan rate.
    void SimulateOverlapped(int count) {
        state.formOption.overlap.SetValue(true);
        for (int k = 1; k <= count; ++k) {
            state.formIns.V.SetText(std::to_string(0.01 * k));
            state.RunCommand("mnuSimulate");
        }
    }
};

// The curves, their counters and their records, compared whole.
bool SameCurves(const CurveStore& a, const CurveStore& b) {
    if (a.NP != b.NP || a.CurveCount != b.CurveCount || a.CurrentCurve != b.CurrentCurve ||
        a.StoredCurveCount != b.StoredCurveCount || a.FirstPoint != b.FirstPoint ||
        a.LastPoint != b.LastPoint)
        return false;
    for (int c = 1; c <= kMaxCurves; ++c) {
        if (!(a.Origin(c) == b.Origin(c)) || !(a.Info(c) == b.Info(c))) return false;
        for (int i = 1; i <= a.NP; ++i)
            if (a.Y(i, c) != b.Y(i, c) || a.X(i) != b.X(i)) return false;
    }
    return true;
}

std::string CsvFile() {
    const std::string path =
        ::testing::TempDir() + std::to_string(getpid()) + "_curve_list_sixth.csv";
    std::ofstream(path) << "0.2,1e-6\n0.19,2e-6\n0.18,3e-6\n";
    return path;
}

// A sixth curve under Overlap would replace curve 1 and drop 2..5: each command that brings a
// curve asks first. No keeps the five as they were and runs nothing; Yes (and a script, which
// cannot answer) goes on as the program always did.
TEST(OverlapQuestion, ASixthCurveAsksAndNoKeepsTheFive) {
    struct Command {
        const char* name;
        const char* ends;
        std::function<void(Program&)> run;
    };
    const Command commands[] = {
        {"Simulate", "Simulate anyway?", [](Program& p) { p.state.RunCommand("mnuSimulate"); }},
        {"Import", "Import anyway?",
         [](Program& p) {
             p.files.names.push_back(CsvFile());
             p.state.RunCommand("mnuImport");
         }},
        {"Import Data", "Import anyway?",
         [](Program& p) {
             p.state.RunCommand("mnuImportData");
             p.state.formImport.txtFile.SetText(std::string(QUELM_SOURCE_DIR) +
                                                "/tests/data/import/chi_cv.txt");
             p.state.formImport.cmdOK_Click();
         }},
    };
    // Five curves under Overlap, or three with Overlap cleared afterwards.
    for (const Command& c : commands) {
        for (bool yes : {false, true}) {
            for (bool overlap : {true, false}) {
                SCOPED_TRACE(overlap ? "Overlap ticked" : "Overlap clear");
                Program p;
                p.SimulateOverlapped(overlap ? 5 : 3);
                ASSERT_TRUE(p.log.questions.empty()) << "five curves fit without a question";
                p.state.formOption.overlap.SetValue(overlap);
                const auto before = std::make_unique<CurveStore>(p.store);
                const auto elapsed = p.state.params.ElapsedTime;
                const std::vector<std::string> lines = p.state.resultText.Lines();

                p.log.answers.push_back(yes);
                c.run(p);
                ASSERT_EQ(p.log.questions.size(), 1u) << c.name;
                EXPECT_THAT(p.log.questions[0],
                            HasSubstr(overlap ? "curves 2 to 5 would be removed"
                                              : "3 curves and Overlap is clear"))
                    << c.name;
                EXPECT_THAT(p.log.questions[0], EndsWith(c.ends)) << c.name;
                EXPECT_TRUE(p.log.messages.empty()) << c.name << ": " << p.log.messages.front();
                if (!yes) {
                    EXPECT_TRUE(SameCurves(p.store, *before)) << c.name;
                    EXPECT_EQ(p.state.resultText.Lines(), lines) << c.name;
                    EXPECT_EQ(p.state.params.ElapsedTime, elapsed) << c.name;
                } else {
                    EXPECT_EQ(p.store.CurveCount, 1) << c.name;
                    EXPECT_NE(p.store.Y(2, 1), before->Y(2, 1)) << c.name;
                    // Edit > Undo brings the curves back.
                    ASSERT_TRUE(p.state.RunCommand("mnuUndo"));
                    EXPECT_TRUE(SameCurves(p.store, *before)) << c.name;
                }
            }
        }
    }
    // One simulation's columns (the surface concentrations) go without a question.
    Program p;
    p.state.RunCommand("mnuSimulate");
    p.store.CurveCount = 2;
    p.store.Info(2) = p.store.Info(1);
    p.store.Origin(2) = p.store.Origin(1);
    p.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(p.log.questions.empty());
}

// Undo and redo, the last twenty curve changes: each undone change puts back the curves of
// the moment before it, in reverse order; a new change forgets the redo; a command that
// changed nothing is not kept.
TEST(CurveUndo, UndoesTheCurveChangesInReverseOrder) {
    Program p;
    EXPECT_FALSE(p.state.menuBar.Enabled("mnuUndo"));
    std::vector<std::unique_ptr<CurveStore>> states;
    auto keep = [&] { states.push_back(std::make_unique<CurveStore>(p.store)); };
    keep();
    const char* steps[] = {"mnuSimulate", "mnuDerivative", "mnu10Y", "mnuMinusX", "mnuIntegral"};
    for (const char* item : steps) {
        ASSERT_TRUE(p.state.RunCommand(item));
        keep();
    }
    p.state.formOption.overlap.SetValue(true);
    p.state.RunCommand("mnuSimulate");
    keep();
    ASSERT_TRUE(p.state.formCurveList.commands.rename(1, "first"));
    keep();
    ASSERT_TRUE(p.state.formCurveList.commands.remove(2));
    keep();
    p.state.RunCommand("mnuFindPeak");  // no curve change: nothing to undo
    EXPECT_EQ(p.state.curveHistory.Depth(), states.size() - 1);
    EXPECT_TRUE(p.state.menuBar.Enabled("mnuUndo"));
    for (std::size_t k = states.size() - 1; k-- > 0;) {
        ASSERT_TRUE(p.state.RunCommand("mnuUndo"));
        ASSERT_TRUE(SameCurves(p.store, *states[k])) << "undo to step " << k;
    }
    EXPECT_FALSE(p.state.menuBar.Enabled("mnuUndo"));
    EXPECT_THAT(p.state.resultText.Lines().back(), HasSubstr("Undone: Simulate"));
    ASSERT_TRUE(p.state.RunCommand("mnuRedo"));
    ASSERT_TRUE(p.state.RunCommand("mnuRedo"));
    EXPECT_TRUE(SameCurves(p.store, *states[2]));
    p.state.RunCommand("mnu10Y");
    EXPECT_FALSE(p.state.menuBar.Enabled("mnuRedo"));
    // The depth is bounded: the oldest changes go.
    for (int k = 0; k < 30; ++k) p.state.RunCommand("mnuMinusY");
    EXPECT_EQ(p.state.curveHistory.Depth(), CurveHistory::kDepth);
}

// An entry keeps only the columns its change wrote, over the points the store had: undoing
// through changes that lengthen and shorten the curves (5, 2 and 10 mV steps, Overlap on, so
// the other columns stay) and a change of one column still puts back every curve.
TEST(CurveUndo, PutsBackTheCurvesThroughLongerAndShorterProgrammes) {
    Program p;
    p.state.formOption.overlap.SetValue(true);
    std::vector<std::unique_ptr<CurveStore>> states;
    auto keep = [&] { states.push_back(std::make_unique<CurveStore>(p.store)); };
    keep();
    struct Step {
        const char* Estep;  // nullptr: the command alone
        const char* item;
    };
    const Step steps[] = {{"0.005", "mnuSimulate"}, {"0.002", "mnuSimulate"},
                          {nullptr, "mnu10Y"},      {"0.01", "mnuSimulate"},
                          {nullptr, "mnuMinusY"},   {"0.002", "mnuSimulate"}};
    for (const Step& step : steps) {
        if (step.Estep) p.state.formIns.Estep.SetText(step.Estep);
        ASSERT_TRUE(p.state.RunCommand(step.item));
        keep();
    }
    ASSERT_EQ(p.state.curveHistory.Depth(), states.size() - 1);
    for (std::size_t k = states.size() - 1; k-- > 0;) {
        ASSERT_TRUE(p.state.RunCommand("mnuUndo"));
        ASSERT_TRUE(SameCurves(p.store, *states[k])) << "undo to step " << k;
    }
    for (std::size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(p.state.RunCommand("mnuRedo"));
        ASSERT_TRUE(SameCurves(p.store, *states[k])) << "redo to step " << k;
    }
}

TEST(OverlapQuestion, NotAskedWhileThereIsRoomOrOneCurve) {
    Program p;
    p.state.RunCommand("mnuSimulate");
    p.state.RunCommand("mnuSimulate");  // one curve replaced by the next: as asked
    p.SimulateOverlapped(4);
    EXPECT_TRUE(p.log.questions.empty());
    EXPECT_EQ(p.store.CurveCount, 5);
}

// Three curves at 0.01, 0.02 and 0.03 V/s; their peaks tell them apart.
struct ThreeCurves : Program {
    ThreeCurves() { SimulateOverlapped(3); }
    double Peak(int curve) const {
        double peak = 0;
        for (int i = 1; i <= store.NP; ++i) peak = std::max(peak, store.Y(i, curve));
        return peak;
    }
};

TEST(CurveList, DeleteMovesTheLaterCurvesDownAndKeepsTheCurrentOne) {
    struct Case {
        int current, removed;
        int currentAfter;  // the same curve, or the one that took the removed one's place
    };
    for (const Case c : {Case{3, 1, 2}, Case{1, 2, 1}, Case{2, 2, 2}, Case{3, 3, 2}}) {
        ThreeCurves p;
        const double peaks[] = {0, p.Peak(1), p.Peak(2), p.Peak(3)};
        p.store.CurrentCurve = c.current;
        p.store.Info(3).Label = "third";
        ASSERT_TRUE(DeleteCurve(p.state, c.removed));
        EXPECT_EQ(p.store.CurveCount, 2);
        EXPECT_EQ(p.store.StoredCurveCount, 2);
        EXPECT_EQ(p.store.CurrentCurve, c.currentAfter) << "removed " << c.removed;
        std::vector<double> left;
        for (int k = 1; k <= 3; ++k)
            if (k != c.removed) left.push_back(peaks[k]);
        EXPECT_EQ(p.Peak(1), left[0]);
        EXPECT_EQ(p.Peak(2), left[1]);
        EXPECT_EQ(p.store.Origin(3), CurveOrigin::kNone);
        EXPECT_EQ(p.store.Info(2).Label, c.removed == 3 ? "" : "third");
        // The next overlapped curve goes after the last one left.
        p.state.RunCommand("mnuSimulate");
        EXPECT_EQ(p.store.CurveCount, 3);
        EXPECT_EQ(p.store.CurrentCurve, 3);
    }
    ThreeCurves p;
    ASSERT_TRUE(DeleteCurve(p.state, 3));
    ASSERT_TRUE(DeleteCurve(p.state, 1));
    EXPECT_TRUE(p.log.messages.empty());
    const auto before = std::make_unique<CurveStore>(p.store);
    for (int curve : {1, 0, 2}) EXPECT_FALSE(DeleteCurve(p.state, curve));
    EXPECT_EQ(p.log.messages,
              (std::vector<std::string>{"Curve 1 is the only curve and is kept: a new simulation "
                                        "or import replaces it.",
                                        "Error: there is no curve 0.",
                                        "Error: there is no curve 2."}));
    EXPECT_TRUE(SameCurves(p.store, *before));
}

// After a fit, deleting its measured or fitted curve takes the residual drawn beside it; the
// fitted values stay for Apply Fitted Values.
TEST(CurveList, DeletingAFitCurveTakesItsResidual) {
    ThreeCurves p;
    p.store.FitResidual = {{1, 2, std::vector<double>(static_cast<std::size_t>(p.store.NP), 0.0)},
                           {3, 0, {}}};
    ASSERT_TRUE(DeleteCurve(p.state, 2));
    ASSERT_EQ(p.store.FitResidual.size(), 1u);
    EXPECT_EQ(p.store.FitResidual[0].measured, 2);  // curve 3 is curve 2 now
}

TEST(CurveList, RenameMakeCurrentAndVisibility) {
    ThreeCurves p;
    CountingHost host(p.state);
    ASSERT_TRUE(RenameCurve(p.state, 2, "  ferrocene\n1 mM  "));
    EXPECT_EQ(p.store.Info(2).Label, "ferrocene 1 mM");
    ASSERT_TRUE(RenameCurve(p.state, 2, " "));
    EXPECT_EQ(p.store.Info(2).Label, "");  // the origin names it again

    ASSERT_TRUE(SetCurveVisible(p.state, 1, false));
    EXPECT_TRUE(p.store.Info(1).Hidden);
    ASSERT_TRUE(SetCurveVisible(p.state, 1, true));
    EXPECT_FALSE(p.store.Info(1).Hidden);
    EXPECT_EQ(host.plots, 4);  // every change redrawn

    // The current curve is the one the next command works on; the plot options' OK no longer
    // writes the last simulation over it.
    const double first = p.Peak(1);
    ASSERT_TRUE(MakeCurrentCurve(p.state, 1));
    EXPECT_EQ(p.store.CurrentCurve, 1);
    EXPECT_EQ(p.state.resultText.Lines().back(), "Curve Number is  1 ");
    p.state.formOption.cmdOK_Click();
    EXPECT_EQ(p.Peak(1), first);
    p.state.RunCommand("mnuMinusY");
    EXPECT_EQ(p.Peak(1), 0.0);  // the current curve turned over: it is negative now

    for (auto* command : {+[](ProgramState& s) { return RenameCurve(s, 4, "x"); },
                          +[](ProgramState& s) { return MakeCurrentCurve(s, 4); },
                          +[](ProgramState& s) { return SetCurveVisible(s, 4, false); }})
        EXPECT_FALSE(command(p.state));
    EXPECT_EQ(p.log.messages, std::vector<std::string>(3, "Error: there is no curve 4."));
}

// The window's model: rows from the store, the selection and the buttons that follow it.
TEST(CurveList, TheFormListsTheCurvesAndActsOnTheSelectedOne) {
    ThreeCurves p;
    FormCurveList& f = p.state.formCurveList;
    ASSERT_TRUE(p.state.RunCommand("mnuCurveList"));
    EXPECT_TRUE(f.Visible());
    ASSERT_EQ(f.Rows().size(), 3u);
    const FormCurveList::Row row = f.Rows()[1];
    EXPECT_EQ(row.number, 2);
    EXPECT_EQ(row.origin, "simulated: linear sweep, v = 0.02 V/s");
    EXPECT_EQ(row.name, row.origin);
    EXPECT_EQ(row.points, p.store.NP);
    EXPECT_TRUE(row.visible);
    EXPECT_EQ(f.Selected(), 3);  // opened on the current curve
    EXPECT_FALSE(f.cmdCurrent.Enabled());

    f.List_Click(1);
    EXPECT_EQ(f.txtName.Text(), "simulated: linear sweep, v = 0.01 V/s");
    EXPECT_TRUE(f.cmdCurrent.Enabled());
    f.cmdCurrent_Click();
    EXPECT_EQ(p.store.CurrentCurve, 1);
    EXPECT_TRUE(f.Rows()[0].current);
    f.txtName.SetText("blank");
    f.cmdRename_Click();
    EXPECT_EQ(f.Rows()[0].name, "blank");
    f.CheckVisible_Click(1, false);
    EXPECT_FALSE(f.Rows()[0].visible);
    f.cmdDelete_Click();
    ASSERT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(f.Selected(), 1);
    EXPECT_EQ(f.txtName.Text(), "simulated: linear sweep, v = 0.02 V/s");
    f.cmdDelete_Click();
    EXPECT_FALSE(f.cmdDelete.Enabled());  // the only curve stays
    f.cmdClose_Click();
    EXPECT_FALSE(f.Visible());
}


// A script reaches the window by its controls, as it reaches every dialog.
TEST(CurveList, AScriptSelectsRenamesHidesAndDeletes) {
    std::vector<std::string> printed;
    BatchRunner runner([&](const std::string& line) { printed.push_back(line); });
    ASSERT_FALSE(runner.Load("set FormMech.CheckDigital = 0\nset formOption.overlap = 1\n"
                             "click formOption.cmdOK\nrun mnuSimulate\nset FormIns.V = 0.02\n"
                             "run mnuSimulate\nrun mnuCurveList\nset FormCurveList.ListCurves = 1\n"
                             "set FormCurveList.txtName = blank\nclick FormCurveList.cmdRename\n"
                             "set FormCurveList.CheckVisible(2) = 0\n"
                             "show FormCurveList.CheckVisible(2)\n"
                             "click FormCurveList.cmdDelete\n"));
    const auto fault = runner.Run();
    ASSERT_FALSE(fault) << fault->text;
    const CurveStore& store = *runner.State().store;
    EXPECT_EQ(store.CurveCount, 1);
    EXPECT_TRUE(store.Info(1).Hidden);  // the second curve, hidden, is the first now
    EXPECT_EQ(store.Info(1).Experiment.ScanRate, 0.02);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "FormCurveList.CheckVisible(2) = 0"),
              printed.end());
    BatchRunner beyond([](const std::string&) {});
    const auto refused = beyond.Load("set FormCurveList.ListCurves = 7\n");  // six columns
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("from 1 to 6"), std::string::npos) << refused->text;
}

}  // namespace
}  // namespace quelm
