// The Import Data dialog end to end: the file, the choices, the store, the Instrument dialog
// and the Result window; bad files change nothing; the same through quelm-batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/program_state.h"

namespace quelm {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(QUELM_SOURCE_DIR) + "/tests/data/import/" + name;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(ImportData, DialogImportsTheChosenCycleAndSetsTheInstrument) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    ASSERT_TRUE(s.RunCommand("mnuImportData"));
    FormImport& f = s.formImport;
    EXPECT_TRUE(f.Visible());
    f.txtFile.SetText(FixturePath("eclab_cv.mpt"));
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(f.lblFormat.Caption(), "EC-Lab text (.mpt): 11 columns, 34 rows, 2 segments");
    EXPECT_EQ(f.ComboPotential.Text(), "8: Ewe/V");
    EXPECT_EQ(f.ComboCurrent.Text(), "9: <I>/mA");
    EXPECT_EQ(f.ComboCycle.Items(),
              (std::vector<std::string>{"cycle 1 (17 rows)", "cycle 2 (17 rows)"}));
    EXPECT_NE(f.lblPreview.Caption().find("mode\tox/red"), std::string::npos);
    EXPECT_NE(f.lblColumns.Caption().find("9: <I>/mA  (current, mA)"), std::string::npos);
    f.ComboCycle.SetListIndex(1);
    f.cmdOK_Click();

    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_FALSE(f.Visible());
    const CurveStore& st = *s.store;
    EXPECT_EQ(st.NP, 18);
    EXPECT_EQ(st.LastPoint, 18);
    EXPECT_EQ(st.PointsPerSweep, 9);
    EXPECT_NEAR(st.Y(1, 1), 2e-7, 1e-20);    // anodic-positive mA turned to reduction-positive A
    EXPECT_NEAR(st.Y(18, 1), -3.4e-6, 1e-19);
    EXPECT_EQ(st.Origin(1), CurveOrigin::kImported);
    EXPECT_EQ(st.Info(1).Name, "eclab_cv.mpt, cycle 2");
    EXPECT_EQ(st.Info(1).Experiment.ScanMode, 1.0);
    EXPECT_EQ(s.formIns.Estart.Text(), ".2");
    EXPECT_EQ(s.formIns.Eend.Text(), "-.2");
    EXPECT_EQ(s.formIns.Estep.Text(), ".05");
    EXPECT_EQ(s.formIns.ComboScan.Text(), "cycle");
    EXPECT_EQ(s.formIns.V.Text(), ".1");
    const std::vector<std::string> lines = s.resultText.Lines();
    EXPECT_TRUE(HasLine(lines, "Imported eclab_cv.mpt, cycle 2 (EC-Lab text (.mpt))"));
    EXPECT_TRUE(HasLine(lines, "Set in the Instrument dialog: E start, E end, E step, scan mode, v."));
    EXPECT_TRUE(s.menuBar.Available("mnuFindPeak"));

    // The simulation now runs the file's programme: the same points, the same potentials.
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(s.params.ScanMode, 1.0);
    EXPECT_EQ(s.params.Estep, 0.05);
}

TEST(ImportData, BadFilesAndChoicesChangeNothing) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    FormImport& f = s.formImport;
    f.txtFile.SetText(FixturePath("chi_cv.txt"));
    f.cmdOK_Click();
    ASSERT_EQ(s.store->NP, 18);
    const std::vector<std::string> resultBefore = s.resultText.Lines();
    s.formIns.Estart.SetText("0.5");

    for (const char* bad : {"bad_header_only.txt", "bad_mixed_separators.csv",
                            "bad_text_column.csv", "no_such_file.txt"}) {
        log.messages.clear();
        f.txtFile.SetText(FixturePath(bad));
        ASSERT_EQ(log.messages.size(), 1u) << bad;
        EXPECT_EQ(log.messages[0].rfind("Import Data Error: ", 0), 0u) << log.messages[0];
        EXPECT_EQ(f.txtFile.Text(), FixturePath("chi_cv.txt")) << bad;  // the loaded file stays
        EXPECT_EQ(f.Table()->format, "CH Instruments text");
    }
    // A choice that makes no curve: the potential column twice.
    log.messages.clear();
    f.ComboCurrent.SetListIndex(0);
    f.cmdOK_Click();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "Import Data Error: the potential and the current are the same column.");
    EXPECT_EQ(s.store->NP, 18);
    EXPECT_EQ(s.formIns.Estart.Text(), "0.5");
    EXPECT_EQ(s.resultText.Lines(), resultBefore);
}

TEST(ImportData, BatchStatementsDriveTheDialog) {
    std::vector<std::string> printed;
    BatchRunner runner([&](const std::string& line) { printed.push_back(line); });
    const std::string script = "run mnuImportData\nfile " + FixturePath("gamry_cv.DTA") +
                               "\nclick FormImport.cmdBrowse\nshow FormImport.lblFormat\n"
                               "set FormImport.ComboCycle = CURVE2\nclick FormImport.CheckFlip\n"
                               "click FormImport.cmdOK\nshow FormIns.Eend\n"
                               "set FormImport.ComboCycle = CURVE7\n";
    ASSERT_FALSE(runner.Load(script));
    auto fault = runner.Run();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 9);
    EXPECT_NE(fault->text.find("\"CURVE7\" is not an item of the list (CURVE1 (17 rows), "
                                  "CURVE2 (17 rows))"),
              std::string::npos)
        << fault->text;
    EXPECT_TRUE(HasLine(printed, "FormImport.lblFormat = Gamry (.DTA): 10 columns, 34 rows"));
    EXPECT_TRUE(HasLine(printed, "FormIns.Eend = -.2"));
    EXPECT_NEAR(runner.State().store->Y(1, 1), -2e-7, 1e-20);  // CURVE2, flipped once more
}

// An import that leaves points out works: the note goes to the results, no message box, and
// quelm-batch counts no failed statement (it once exited 3).
TEST(ImportData, RoutineNotesAreNoFailureOfABatchRun) {
    std::vector<std::string> printed;
    BatchRunner runner([&](const std::string& line) { printed.push_back(line); });
    const std::string script = "run mnuImportData\nfile " + FixturePath("pstrace_cv.csv") +
                               "\nclick FormImport.cmdBrowse\n"
                               "set FormImport.ComboCycle = CV i vs E Scan 2\n"
                               "show FormImport.lblSummary\nclick FormImport.cmdOK\n";
    ASSERT_FALSE(runner.Load(script));
    EXPECT_FALSE(runner.Run());
    EXPECT_TRUE(runner.FailedLines().empty());
    EXPECT_FALSE(HasLine(printed, "Message:"));
    EXPECT_TRUE(HasLine(printed, "FormImport.lblSummary = \"Left out: the reverse sweep"));
    EXPECT_TRUE(HasLine(runner.State().resultText.Lines(), "Left out: the reverse sweep"));
    EXPECT_EQ(runner.State().store->NP, 9);
}

// A fit or a separation runs only on the measured curve's own programme.
TEST(ImportData, FitsRefuseAProgrammeThatDoesNotMatchTheCurve) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    s.formImport.txtFile.SetText(FixturePath("chi_cv.txt"));
    s.formImport.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty());
    s.formIns.Estep.SetText("0.04");
    const std::vector<std::string> before = s.resultText.Lines();
    for (const char* command : {"mnuAutoFit", "mnuManualFit", "mnuAutoSeparate",
                                "mnuManualSeparate"}) {
        log.messages.clear();
        s.RunCommand(command);
        ASSERT_EQ(log.messages.size(), 1u) << command;
        EXPECT_EQ(log.messages[0],
                  "Fit Error: the simulated programme does not match the measured curve: the "
                  "simulation has 22 points (E start .2 V, E end -.2 V, E step .04 V, scan mode "
                  "cycle) and the measured curve 18; set the Instrument dialog to the curve's "
                  "programme.")
            << command;
        EXPECT_EQ(s.store->CurveCount, 1) << command;
        EXPECT_EQ(s.resultText.Lines(), before) << command;
    }
    // A start moved by a step changes the point count; a vertex off by less than half a step
    // still matches.
    s.formIns.Estep.SetText("0.05");
    s.formIns.Estart.SetText("0.25");
    log.messages.clear();
    s.RunCommand("mnuAutoFit");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("the simulation has 20 points"), std::string::npos)
        << log.messages[0];
    s.formIns.Estart.SetText("0.2");
    s.formIns.Eend.SetText("-0.21");
    log.messages.clear();
    s.RunCommand("mnuManualFit");
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();  // within half a step
    EXPECT_EQ(s.store->CurveCount, 2);
}

// Find Peak on the imported cycle: its own turning point, and the baseline of the Peak
// Baseline dialog when it is ticked.
TEST(ImportData, FindPeakUsesTheCurvesProgrammeAndTheBaselineDialog) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    s.formImport.txtFile.SetText(FixturePath("chi_cv.txt"));
    s.formImport.cmdOK_Click();
    s.formIns.ComboScan.SetListIndex(0);  // the dialog says single sweep: the curve knows better
    s.formBaseline.CheckBaseline.SetValue(true);
    s.formBaseline.txtFrom.SetText("abc");
    ASSERT_TRUE(s.RunCommand("mnuPeakBaseline"));
    EXPECT_TRUE(s.formBaseline.Visible());
    const std::size_t before = s.resultText.Lines().size();
    s.RunCommand("mnuFindPeak");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "Find Peak Error: the baseline's from E (V) is not a number (\"abc\").");
    EXPECT_EQ(s.resultText.Lines().size(), before);
    s.formBaseline.txtFrom.SetText("0.2");
    s.formBaseline.txtTo.SetText("0.1");
    s.RunCommand("mnuFindPeak");
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_TRUE(HasLine(s.resultText.Lines(), "Curve  1 :"));
}

}  // namespace
}  // namespace quelm
