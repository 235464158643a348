// The Import Data dialog end to end: the file, the choices, the store, the Instrument dialog
// and the Result window; bad files change nothing; the same through quelm-batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/commands_fit.h"
#include "app/program_state.h"
#include "model/number_text.h"
#include "native_fixtures.h"

namespace quelm {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(QUELM_SOURCE_DIR) + "/tests/data/import/" + name;
}

// The preview in columns: the separator most lines share, a header of words whole.
TEST(ImportPreview, LinesSplitAtTheSeparatorTheirRowsShare) {
    using Rows = std::vector<std::vector<std::string>>;
    const struct {
        const char* name;
        std::vector<std::string> lines;
        Rows rows;
    } cases[] = {
        {"tabs, a title above",
         {"Cyclic Voltammetry, recorded today", "E/V\tI/A\tt/s", "0.5\t-1e-6\t0",
          "0.49\t-2e-6\t0.1"},
         {{"Cyclic Voltammetry, recorded today"},
          {"E/V", "I/A", "t/s"},
          {"0.5", "-1e-6", "0"},
          {"0.49", "-2e-6", "0.1"}}},
        {"comma and blank",
         {"Potential/V, Current/A", "0.500, 1.0e-6", "0.499, 1.1e-6"},
         {{"Potential/V", "Current/A"}, {"0.500", "1.0e-6"}, {"0.499", "1.1e-6"}}},
        {"semicolons with decimal commas",
         {"0,5;1,0E-6;1", "0,49;1,1E-6;1"},
         {{"0,5", "1,0E-6", "1"}, {"0,49", "1,1E-6", "1"}}},
        {"runs of blanks",
         {"   0.50    1.0e-6", "   0.49   11.0e-6"},
         {{"0.50", "1.0e-6"}, {"0.49", "11.0e-6"}}},
    };
    for (const auto& c : cases) {
        const PreviewTable table = SplitPreview(c.lines);
        EXPECT_EQ(table.rows, c.rows) << c.name;
        std::size_t columns = 0;
        for (const auto& row : c.rows) columns = std::max(columns, row.size());
        EXPECT_EQ(table.columns, columns) << c.name;
    }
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
              (std::vector<std::string>{"all 2 cycles (34 rows)", "cycle 1 (17 rows)",
                                        "cycle 2 (17 rows)"}));
    EXPECT_EQ(f.ComboCycle.ListIndex(), 0);  // all of them unless the user chooses fewer
    EXPECT_NE(f.lblPreview.Caption().find("mode\tox/red"), std::string::npos);
    EXPECT_NE(f.lblColumns.Caption().find("9: <I>/mA  (current, mA)"), std::string::npos);
    f.ComboCycle.SetListIndex(2);
    EXPECT_NE(f.lblSummary.Caption().find("Imported cycle 2 of the file's 2 cycles, as chosen"),
              std::string::npos)
        << f.lblSummary.Caption();
    f.cmdOK_Click();

    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_FALSE(f.Visible());
    const CurveStore& st = *s.store;
    EXPECT_EQ(st.NP, 17);  // the file's own points: the vertex once
    EXPECT_EQ(st.LastPoint, 17);
    EXPECT_EQ(st.PointsPerSweep, 9);
    EXPECT_NEAR(st.Y(1, 1), 2e-7, 1e-20);    // anodic-positive mA turned to reduction-positive A
    EXPECT_NEAR(st.Y(17, 1), -3.4e-6, 1e-19);
    EXPECT_EQ(st.Origin(1), CurveOrigin::kImported);
    EXPECT_EQ(st.Info(1).Name, "eclab_cv.mpt, cycle 2");
    EXPECT_EQ(st.Info(1).Experiment.ScanMode, 1.0);
    EXPECT_EQ(s.formIns.Estart.Text(), ".2");
    EXPECT_EQ(s.formIns.Eend.Text(), "-.2");
    EXPECT_EQ(s.formIns.Estep.Text(), ".05");
    EXPECT_EQ(s.formIns.ComboScan.Text(), "cycle");
    EXPECT_EQ(s.formIns.V.Text(), ".1");
    EXPECT_EQ(s.formIns.txtSegments.Text(), "ramp .2 -.2; ramp -.15 .2");
    EXPECT_EQ(s.formIns.ComboWave.Text(), "staircase");
    EXPECT_EQ(s.formIns.ComboSampling.Text(), "end of step");
    const std::vector<std::string> lines = s.resultText.Lines();
    EXPECT_TRUE(HasLine(lines, "Imported eclab_cv.mpt, cycle 2 (EC-Lab text (.mpt))"));
    EXPECT_TRUE(HasLine(lines, "Programme = ramp .2 -.2; ramp -.15 .2"));
    EXPECT_TRUE(HasLine(lines, "The waveform: staircase of 50 mV steps"));
    EXPECT_TRUE(s.menuBar.Available("mnuFindPeak"));

    // The simulation now runs the file's programme: the same points, the same potentials.
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(s.params.Segments.size(), 2u);
    EXPECT_EQ(s.params.Estep, 0.05);
    EXPECT_EQ(s.params.Waveform, SweepWaveform::kStaircase);

    // The earlier import, ticked: the cycle cut to a scan mode and resampled, the waveform
    // left as the Instrument dialog has it, the programme cleared.
    s.formIns.ComboWave.SetListIndex(0);
    s.RunCommand("mnuImportData");
    f.CheckCut.SetValue(true);
    f.ComboCycle.SetListIndex(2);
    f.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(st.NP, 18);
    EXPECT_NEAR(st.Y(18, 1), -3.4e-6, 1e-19);
    EXPECT_EQ(s.formIns.txtSegments.Text(), "");
    EXPECT_EQ(s.formIns.ComboWave.Text(), "linear ramp");
    EXPECT_TRUE(HasLine(s.resultText.Lines(),
                        "Set in the Instrument dialog: E start, E end, E step, scan mode, v."));
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_TRUE(s.params.Segments.empty());
    EXPECT_EQ(s.params.ScanMode, 1.0);
}

// The import hands its programme to the parameter set through the Instrument dialog's record
// of it: the transfer takes the record's numbers while their fields show them, and an edited
// field's text once the user has changed it.
TEST(ImportData, TheProgrammeReachesTheParametersAsARecordAndEditsWin) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    ASSERT_TRUE(s.RunCommand("mnuImportData"));
    s.formImport.txtFile.SetText(FixturePath("eclab_cv.mpt"));
    s.formImport.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    const CurveExperiment& x = s.store->Info(1).Experiment;
    ASSERT_FALSE(x.Segments.empty());
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(s.params.Estart, x.Estart);
    EXPECT_EQ(s.params.Eend, x.Eend);
    EXPECT_EQ(s.params.Estep, x.Estep);
    EXPECT_EQ(s.params.ScanRate, ShownNumber(x.ScanRate));
    EXPECT_EQ(s.params.Segments, x.Segments);
    EXPECT_EQ(s.params.RestTime, x.RestTime);

    s.formIns.Estep.SetText("0.04");
    s.formIns.txtSegments.SetText("ramp .2 -.2");
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(s.params.Estep, 0.04);
    ASSERT_EQ(s.params.Segments.size(), 1u);
    EXPECT_EQ(s.params.Segments[0].Eend, -0.2);
    EXPECT_EQ(s.params.Estart, x.Estart);  // not edited: still the record's
}

TEST(ImportData, BadFilesAndChoicesChangeNothing) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    FormImport& f = s.formImport;
    f.txtFile.SetText(FixturePath("chi_cv.txt"));
    f.cmdOK_Click();
    ASSERT_EQ(s.store->NP, 17);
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
    EXPECT_EQ(s.store->NP, 17);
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
    EXPECT_NE(fault->text.find("\"CURVE7\" is not an item of the list (all 2 cycles (34 rows), "
                               "CURVE1 (17 rows), CURVE2 (17 rows))"),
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
                               "click FormImport.CheckCut\n"
                               "show FormImport.lblSummary\nclick FormImport.cmdOK\n";
    ASSERT_FALSE(runner.Load(script));
    EXPECT_FALSE(runner.Run());
    EXPECT_TRUE(runner.FailedLines().empty());
    EXPECT_FALSE(HasLine(printed, "Message:"));
    EXPECT_TRUE(HasLine(printed, "FormImport.lblSummary = \"Left out: the reverse sweep"));
    EXPECT_TRUE(HasLine(runner.State().resultText.Lines(), "Left out: the reverse sweep"));
    EXPECT_EQ(runner.State().store->NP, 9);
}

// What the header records sets the dialogs: a PalmSens session of a differential pulse
// voltammogram (an anodic scan) sets the Techniques dialog and the pulse; an EC-Lab raw file
// of a CV comes in through the dialog as a text export does; an .mpt's reference electrode
// names the potential axis.
TEST(ImportData, TheHeaderSetsTheTechniquesAndInstrumentDialogs) {
    std::vector<testing::NativePoint> dpv, cv;
    for (int k = 0; k <= 60; ++k) {
        const double e = -0.3 + 0.005 * k;
        dpv.push_back({0.5 * k, e, 1e-6 * (0.05 + std::exp(-std::pow(e / 0.04, 2)))});
    }
    for (int k = 0; k <= 80; ++k) {
        const bool back = k > 40;
        const double e = back ? -0.2 + 0.01 * (k - 40) : 0.2 - 0.01 * k;
        cv.push_back({0.1 * k, e, (back ? 1e-6 : -1e-6) * (0.1 + std::exp(-e * e / 0.004))});
    }
    const std::string dir = ::testing::TempDir();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + name, std::ios::binary) << bytes;
        return dir + name;
    };
    const std::string session =
        write("header_dpv.pssession",
              testing::PsSession(dpv,
                                 "METHOD_ID=dpv\nE_STEP=0.005\nE_PULSE=0.025\nT_PULSE=0.05\n"
                                 "SCANRATE=0.01\n"));
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    FormImport& f = s.formImport;
    f.txtFile.SetText(session);
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_NE(f.lblSummary.Caption().find("The file's header records: technique: Differential "
                                          "Pulse Voltammetry (dpv); E step 0.005 V"),
              std::string::npos)
        << f.lblSummary.Caption();
    f.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(s.params.Technique, TechniqueId::kDifferentialPulse);
    EXPECT_EQ(s.formTech.optTech.Selected(), 4);
    EXPECT_EQ(s.store->Info(1).Experiment.Technique, TechniqueId::kDifferentialPulse);
    EXPECT_EQ(s.formIns.Epulse.Text(), ".025");  // along the anodic scan
    EXPECT_EQ(s.formIns.tp.Text(), ".05");
    EXPECT_EQ(s.formIns.V.Text(), ".01");
    const std::vector<std::string> lines = s.resultText.Lines();
    EXPECT_TRUE(HasLine(lines,
                        "Set from the header: Techniques: Differential pulse voltammetry, "
                        "E pulse, t pulse."));
    EXPECT_TRUE(s.formOption.PotentialReference.empty());

    const std::string mpr = write("header_cv.mpr", testing::MprFile(cv, {true, 3, 0x18, 76, {}}));
    f.txtFile.SetText(mpr);
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(f.lblFormat.Caption(), "EC-Lab raw data (.mpr): 6 columns, 81 rows, 1 segment");
    f.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(s.params.Technique, TechniqueId::kSweep);
    EXPECT_EQ(s.formIns.Estart.Text(), ".2");
    EXPECT_NEAR(s.store->Y(1, 1), 1e-6 * (0.1 + std::exp(-10.0)), 1e-12);  // reduction positive

    std::string mpt =
        "EC-Lab ASCII FILE\nNb header lines : 6\n\nCyclic Voltammetry\n"
        "Reference electrode : Ag/AgCl (3 M KCl)\ntime/s\tEwe/V\t<I>/mA\n";
    for (const auto& p : cv)
        mpt += std::to_string(p.t) + "\t" + std::to_string(p.e) + "\t" + std::to_string(p.i * 1e3) +
               "\n";
    f.txtFile.SetText(write("header_ref.mpt", mpt));
    f.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(s.formOption.PotentialReference, "Ag/AgCl");
    EXPECT_EQ(s.formOption.Settings().PotentialReference, "Ag/AgCl");
}

// A fit or a separation runs only on the measured curve's own programme.
TEST(ImportData, FitsRefuseAProgrammeThatDoesNotMatchTheCurve) {
    ProgramState s;
    auto& log = static_cast<MessageLog&>(*s.platform.messages);
    s.formImport.txtFile.SetText(FixturePath("chi_cv.txt"));
    s.formImport.CheckCut.SetValue(true);  // the scan mode's programme, as earlier imports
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

    // The whole programme: its segment table is what must match.
    s.formImport.CheckCut.SetValue(false);
    s.formImport.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    ASSERT_EQ(s.formIns.txtSegments.Text(), "ramp .2 -.2; ramp -.15 .2");
    s.formIns.txtSegments.SetText("ramp .25 -.2; ramp -.15 .2");
    s.RunCommand("mnuAutoFit");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("the simulation has 18 points (2 segments from .25 V, E step "
                                   ".05 V) and the measured curve 17"),
              std::string::npos)
        << log.messages[0];
    log.messages.clear();
    s.formIns.txtSegments.SetText("ramp .2 -.21; ramp -.15 .2");
    s.RunCommand("mnuManualFit");
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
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

// What a file recorded is what is imported and simulated, on the file's own points: a scan
// that starts inside its window (at CH Instruments' "Init E", its "Quiet Time" a rest before
// the first point), an EC-Lab file of three cycles after a recorded rest (its header's
// "Begin measuring I" the sampling), and CH Instruments' two-segment CV that stops one step
// short of its start. Nothing is cut or resampled, and the simulation lays the same points.
struct Recorded {
    const char* name;
    std::string text;
    std::vector<double> e, i;  // the file's points, current reduction positive
    double noise = 0.0;        // on the potentials the file writes, V
};

std::vector<Recorded> RecordedFiles() {
    char row[96];
    std::vector<Recorded> out;
    auto current = [](double e, int pass) { return 1e-6 * std::sin(40.0 * e + pass); };
    {
        // 0 -> 0.2 -> -0.2 -> 0 V in 10 mV steps.
        Recorded r{"inside.txt",
                   "Cyclic Voltammetry\n\nInit E (V) = 0\nHigh E (V) = 0.2\nLow E (V) = -0.2\n"
                   "Init P/N = P\nScan Rate (V/s) = 0.1\nSegment = 3\nSample Interval (V) = 0.01\n"
                   "Quiet Time (sec) = 2\n\nPotential/V, Current/A\n\n",
                   {},
                   {}};
        for (int j = 0; j <= 20; ++j) r.e.push_back(0.01 * j);
        for (int j = 19; j >= -20; --j) r.e.push_back(0.01 * j);
        for (int j = -19; j <= 0; ++j) r.e.push_back(0.01 * j);
        for (std::size_t j = 0; j < r.e.size(); ++j) {
            r.i.push_back(current(r.e[j], int(j / 25)));
            std::snprintf(row, sizeof row, "%.3f, %.6e\n", r.e[j], r.i.back());
            r.text += row;
        }
        out.push_back(r);
    }
    {
        // A rest of 6 points at 0.2 V, then three cycles 0.2 -> -0.2 -> 0.2 V in 20 mV steps,
        // each cycle after the first starting a step below 0.2 V; noise on Ewe.
        Recorded r{"cycles.mpt",
                   "EC-Lab ASCII FILE\nNb header lines : 10\n\nCyclic Voltammetry\n\n"
                   "dE/dt               20,000\ndE/dt unit          mV/s\n"
                   "Begin measuring I   0,500\nEnd measuring I     1,000\n",
                   {},
                   {}};
        r.text = r.text.substr(0, r.text.size() - 1) + "\ntime/s\tEwe/V\t<I>/mA\tcycle number\n";
        std::vector<int> cycle;
        for (int k = 0; k < 6; ++k) r.e.push_back(0.2), cycle.push_back(1);
        for (int c = 1; c <= 3; ++c) {
            for (int j = c == 1 ? 10 : 9; j >= -10; --j)
                r.e.push_back(0.02 * j), cycle.push_back(c);
            for (int j = -9; j <= 10; ++j) r.e.push_back(0.02 * j), cycle.push_back(c);
        }
        r.noise = 2e-4;
        for (std::size_t j = 0; j < r.e.size(); ++j) {
            r.i.push_back(current(r.e[j], cycle[j]));
            const double noise = r.noise * std::sin(7.0 * double(j));
            std::snprintf(row, sizeof row, "%.3f\t%.5f\t%.6e\t%d\n", double(j), r.e[j] + noise,
                          -r.i.back() * 1e3, cycle[j]);
            std::string line = row;
            for (char& ch : line)
                if (ch == '.') ch = ',';
            r.text += line;
        }
        out.push_back(r);
    }
    {
        // 0.5 -> 0 V and back to 0.001 V in 1 mV steps: the last point is not written.
        Recorded r{"twoseg.txt",
                   "Cyclic Voltammetry\n\nInit E (V) = 0.5\nHigh E (V) = 0.5\nLow E (V) = 0\n"
                   "Init P/N = N\nScan Rate (V/s) = 0.05\nSegment = 2\n"
                   "Sample Interval (V) = 0.001\n\nPotential/V, Current/A\n\n",
                   {},
                   {}};
        for (int j = 500; j >= 0; --j) r.e.push_back(0.001 * j);
        for (int j = 1; j <= 499; ++j) r.e.push_back(0.001 * j);
        for (std::size_t j = 0; j < r.e.size(); ++j) {
            r.i.push_back(current(r.e[j], j > 500));
            std::snprintf(row, sizeof row, "%.3f, %.6e\n", r.e[j], r.i.back());
            r.text += row;
        }
        out.push_back(r);
    }
    return out;
}

TEST(ImportData, TheWholeRecordedProgrammeIsSimulatedOnTheFilesOwnPoints) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quelm-whole-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    for (const Recorded& r : RecordedFiles()) {
        SCOPED_TRACE(r.name);
        const std::string path = (folder / r.name).string();
        std::ofstream(path, std::ios::binary) << r.text;
        ProgramState s;
        auto& log = static_cast<MessageLog&>(*s.platform.messages);
        s.formMech.CheckDigital.SetValue(false);
        s.formMech.mech.Select(1);
        ASSERT_TRUE(s.formImport.Load(path)) << log.messages.back();
        s.formImport.cmdOK_Click();
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
        const std::vector<std::string> lines = s.resultText.Lines();
        EXPECT_FALSE(HasLine(lines, "Left out")) << s.formImport.lblSummary.Caption();
        EXPECT_FALSE(HasLine(lines, "Resampled")) << s.formImport.lblSummary.Caption();
        EXPECT_TRUE(HasLine(lines, "The waveform: staircase of "));
        const CurveStore& st = *s.store;
        ASSERT_EQ(st.NP, static_cast<int>(r.e.size()));
        for (int k = 1; k <= st.NP; ++k) {
            const std::size_t j = std::size_t(k - 1);
            ASSERT_NEAR(st.X(k), r.e[j], 1e-9 + 0.02 * r.noise) << k;  // the applied potential
            ASSERT_NEAR(st.Y(k, 1), r.i[j], 1e-6 * std::fabs(r.i[j]) + 1e-15) << k;
        }
        ASSERT_TRUE(s.TransferParameters());
        EXPECT_EQ(s.params.Waveform, SweepWaveform::kStaircase);
        if (std::string(r.name) == "cycles.mpt") {
            EXPECT_EQ(s.params.Sampling, StepSampling::kAverage);
            EXPECT_EQ(s.params.SampleFraction, 0.5);
            EXPECT_TRUE(HasLine(lines, "Begin measuring I .5"));
            EXPECT_EQ(s.params.Segments.front().kind, ProgrammeSegment::Kind::kHold);
            EXPECT_NEAR(s.params.Eend, -0.2, 1e-4);  // the first vertex, not the rest
        } else {
            EXPECT_EQ(s.params.Sampling, StepSampling::kEndOfStep);
            EXPECT_TRUE(HasLine(lines, "the file does not record the sampling"));
        }
        EXPECT_EQ(s.params.RestTime, std::string(r.name) == "inside.txt" ? 2.0 : 0.0);

        // The simulation of the dialogs as the import left them: the file's points.
        FitEnvironment env = FitEnvironmentOf(s, 1);
        env.simulate(*s.platform.messages);
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
        ASSERT_EQ(st.NP, static_cast<int>(r.e.size()));
        for (int k = 1; k <= st.NP; ++k)
            ASSERT_NEAR(st.X(k), r.e[std::size_t(k - 1)], 1e-9 + 0.02 * r.noise) << k;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quelm
