#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/program_controls.h"
#include "app/program_session.h"
#include "app/program_state.h"
#include "program_fixture.h"

namespace quelm {
namespace {

struct Program : TestProgram {

    // X and the current curve over the simulated range, as raw bits.
    std::vector<unsigned char> CurveBits() const {
        const CurveStore& s = *state.store;
        std::vector<double> values;
        for (int i = s.FirstPoint; i <= s.LastPoint; ++i) {
            values.push_back(s.X(i));
            values.push_back(s.Y(i, s.CurrentCurve));
        }
        std::vector<unsigned char> bits(values.size() * sizeof(double));
        if (!values.empty()) std::memcpy(bits.data(), values.data(), bits.size());
        return bits;
    }
};

// An experiment far from the start-up state, made as a user makes it: analytic catalytic
// mechanism on a microsphere, cyclic scan with noise and charging current, an equilibrium
// constant left by a backward rate of 0, a fit slot, manual y limits and line styles.
void AnalyticExperiment(ProgramState& s) {
    s.formMech.CheckDigital.SetValue(false);
    s.formMech.mech.Select(7);
    s.formIns.ComboScan.SetListIndex(1);
    s.formIns.Estep.SetText("0.002");
    s.formIns.V.SetText("0.05");
    s.formIns.txttemp.SetText("30");
    s.formIns.Noise.SetText("2");
    s.formIns.Cdl.SetText("2e-6");
    s.formIns.optElectrode.Select(2);
    s.formIns.radius.SetText("0.05");
    s.formExpr.C(1).SetText("2e-3");
    s.formExpr.Eze(1).SetText("0.05");
    s.formExpr.ks(1).SetText("0.02");
    s.formExpr.kf(1).SetText("5");
    s.formExpr.kb(1).SetText("0.5");
    s.formExpr.kb(1).SetText("0");  // Keq keeps 1.e1 from kb = 0.5
    s.formExpr.CheckFitted(7).SetValue(true);
    s.formExpr.TextCmin(7).SetText("1e-3");
    s.formOption.CheckGrid.SetValue(true);
    s.formOption.Yauto.SetValue(false);
    s.formOption.YmaxText.SetText("5e-5");
    s.formOption.SelectLineStyle(1, 3);
}

// A digital scheme A + 2e = B, B = C with preconcentration and no pre-equilibration, on a
// short differential pulse programme.
void DigitalExperiment(ProgramState& s) {
    s.formTech.optTech.Select(4);
    s.formMech.NEL(1).SetListIndex(1);
    s.formMech.chem(1).SetText("B");
    s.formMech.chem(2).SetText("C ");
    s.formIns.Estep.SetText("0.01");
    s.formIns.Epulse.SetText("-0.025");
    s.formIns.txtTPre.SetText("60");
    s.formExpr.CheckPreEqu.SetValue(false);
    s.formExpr.Eze(1).SetText("-0.05");
    s.formExpr.kf(1).SetText("0.5");
    s.formExpr.D(2).SetText("8e-6");
    s.formIns.CheckPreCon.SetValue(true);
    // After the transfer that the tick ran: the factor reads the transferred D(1).
    s.formExpr.D(1).SetText("2e-5");
}

// A staircase programme of three vertices run twice after a rest of 2 s, on the accurate
// engine, averaged over the last 30 % of each step in 4 samples.
void StaircaseExperiment(ProgramState& s) {
    s.formIns.ComboScan.SetListIndex(1);
    s.formIns.txtVertices.SetText("0.3 -0.3 0.35 0.3");
    s.formIns.txtCycles.SetText("2");
    s.formIns.txtRest.SetText("2");
    s.formIns.Estep.SetText("0.01");
    s.formIns.V.SetText("0.1");
    s.formIns.ComboWave.SetListIndex(1);
    s.formIns.ComboSampling.SetListIndex(1);
    s.formIns.txtSamplePart.SetText("30");
    s.formIns.txtSamples.SetText("4");
}

// Controls read straight from the forms, beside the session's own view of them.
std::vector<std::string> Snapshot(ProgramState& s) {
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    return {s.formMech.Frame1.Visible() ? "Frame1" : "-",
            flag(s.formMech.Frame2.Visible()),
            flag(s.formIns.txtRu.Enabled()),
            flag(s.formIns.optElectrode(7).Enabled()),
            flag(s.formIns.FramePre.Visible()),
            flag(s.formIns.radius.Visible()),
            flag(s.formExpr.TextCmin(7).Visible()),
            flag(s.formOption.YmaxText.Visible()),
            s.formIns.td.Text(),
            s.formIns.ARE.Text(),
            s.formExpr.LabelKeq(1).Caption(),
            s.formExpr.Cinit(2).Caption(),
            s.formMech.chem(2).Text(),
            s.formMech.NEL(1).Text(),
            std::to_string(s.formTech.optTech.Selected())};
}

class SessionRestore : public ::testing::TestWithParam<void (*)(ProgramState&)> {};

TEST_P(SessionRestore, AFreshProgramGetsEveryControlBackAndTheSameCurve) {
    Program original;
    GetParam()(original.state);
    original.state.RunCommand("mnuSimulate");
    original.state.RunCommand("mnuSimulate");  // with the parameters of its own transfer
    ASSERT_TRUE(original.log.messages.empty()) << original.log.messages.front();
    ASSERT_GT(original.state.store->NP, 10);
    const std::string saved = SessionText(original.state);

    Program restored;
    SessionParse parsed = ParseSession(saved);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_EQ(SessionText(restored.state), saved);
    EXPECT_EQ(Snapshot(restored.state), Snapshot(original.state));
    EXPECT_EQ(restored.state.params.Digital, original.state.params.Digital);
    EXPECT_EQ(restored.state.params.Electrode, original.state.params.Electrode);
    EXPECT_EQ(restored.state.menuBar.Enabled("mnuTheoPeak"),
              original.state.menuBar.Enabled("mnuTheoPeak"));

    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_EQ(restored.state.store->NP, original.state.store->NP);
    EXPECT_TRUE(restored.CurveBits() == original.CurveBits());
}

INSTANTIATE_TEST_SUITE_P(Experiments, SessionRestore,
                         ::testing::Values(&AnalyticExperiment, &DigitalExperiment,
                                           &StaircaseExperiment));

// Replaces the whole line that starts with `start` (or deletes it when `by` is null) and
// returns the line number it had.
int ReplaceLine(std::string& text, const std::string& start, const char* by) {
    std::size_t at = text.rfind("\n" + start) + 1;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
    std::size_t end = text.find('\n', at);
    text.replace(at, end - at + (by ? 0 : 1), by ? by : "");
    return line;
}

// A session written before the accurate engine has no CheckFixedGrid line: it loads with the
// fixed-grid box ticked and reproduces the curve of the engine it was made with, bit for bit.
TEST(SessionOpen, ASessionWithoutTheEngineBoxLoadsOnTheFixedGrid) {
    Program fresh;
    EXPECT_FALSE(fresh.state.formMech.CheckFixedGrid.Value());
    EXPECT_NE(SessionText(fresh.state).find("\nCheckFixedGrid = 0\n"), std::string::npos);

    Program earlier;
    DigitalExperiment(earlier.state);
    earlier.state.formMech.CheckFixedGrid.SetValue(true);
    earlier.state.RunCommand("mnuSimulate");
    earlier.state.RunCommand("mnuSimulate");  // with the parameters of its own transfer
    ASSERT_TRUE(earlier.log.messages.empty()) << earlier.log.messages.front();
    std::string saved = SessionText(earlier.state);
    ReplaceLine(saved, "CheckFixedGrid", nullptr);
    ASSERT_EQ(saved.find("CheckFixedGrid"), std::string::npos);

    Program restored;
    SessionParse parsed = ParseSession(saved);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_TRUE(restored.state.formMech.CheckFixedGrid.Value());
    EXPECT_TRUE(restored.state.params.FixedGrid);
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_TRUE(restored.CurveBits() == earlier.CurveBits());

    // The same experiment on the accurate engine is another curve.
    restored.state.formMech.CheckFixedGrid.SetValue(false);
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_FALSE(restored.CurveBits() == earlier.CurveBits());
}

// A session written before the even sub-steps after a jump has no CheckEarlierSteps line: it
// loads with the earlier pulse steps ticked and gives its differential-pulse curve bit for bit.
TEST(SessionOpen, ASessionWithoutTheStepsBoxKeepsTheEarlierPulseSteps) {
    Program fresh;
    EXPECT_FALSE(fresh.state.formMech.CheckEarlierSteps.Value());
    EXPECT_FALSE(fresh.state.params.EarlierJumpSteps);

    Program earlier;
    DigitalExperiment(earlier.state);
    earlier.state.formMech.CheckEarlierSteps.SetValue(true);
    earlier.state.RunCommand("mnuSimulate");
    earlier.state.RunCommand("mnuSimulate");
    ASSERT_TRUE(earlier.log.messages.empty()) << earlier.log.messages.front();
    std::string saved = SessionText(earlier.state);
    ReplaceLine(saved, "CheckEarlierSteps", nullptr);
    ASSERT_EQ(saved.find("CheckEarlierSteps"), std::string::npos);

    Program restored;
    SessionParse parsed = ParseSession(saved);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_TRUE(restored.state.formMech.CheckEarlierSteps.Value());
    EXPECT_TRUE(restored.state.params.EarlierJumpSteps);
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_TRUE(restored.CurveBits() == earlier.CurveBits());

    // The even steps give another curve of the same experiment.
    restored.state.formMech.CheckEarlierSteps.SetValue(false);
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_FALSE(restored.CurveBits() == earlier.CurveBits());
}

// A session written before the waveform and the programme has none of their lines: it loads
// with the linear ramp on the scan mode's programme and gives the curve it gave (here: those
// lines taken out of a staircase programme's session).
TEST(SessionOpen, ASessionWithoutTheWaveformAndProgrammeMeansTheLinearRampOfTheScanMode) {
    Program staircase;
    StaircaseExperiment(staircase.state);
    staircase.state.RunCommand("mnuSimulate");
    ASSERT_TRUE(staircase.log.messages.empty()) << staircase.log.messages.front();
    EXPECT_EQ(staircase.state.params.Waveform, SweepWaveform::kStaircase);
    std::string saved = SessionText(staircase.state);
    for (const char* key : {"ComboWave", "ComboSampling", "txtSamplePart", "txtSamples",
                            "txtVertices", "txtCycles", "txtRest", "txtSegments"})
        ReplaceLine(saved, key, nullptr);

    Program linear;
    StaircaseExperiment(linear.state);
    linear.state.formIns.ComboWave.SetListIndex(0);
    linear.state.formIns.txtVertices.SetText("");
    linear.state.formIns.txtCycles.SetText("1");
    linear.state.formIns.txtRest.SetText("0");
    linear.state.RunCommand("mnuSimulate");

    Program restored;
    restored.state.formIns.ComboWave.SetListIndex(1);  // the file decides, not what was there
    SessionParse parsed = ParseSession(saved);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_EQ(restored.state.formIns.ComboWave.Text(), "linear ramp");
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.log.messages.empty());
    EXPECT_EQ(restored.state.params.Waveform, SweepWaveform::kLinearRamp);
    EXPECT_TRUE(restored.state.params.Segments.empty());
    EXPECT_EQ(restored.state.params.RestTime, 0.0);
    EXPECT_TRUE(restored.CurveBits() == linear.CurveBits());
    EXPECT_FALSE(restored.CurveBits() == staircase.CurveBits());
}

TEST(SessionOpen, AFaultyFileNamesTheLineAndChangesNothing) {
    Program fresh;
    const std::string good = SessionText(fresh.state);
    const struct {
        const char* name;
        std::function<int(std::string&)> spoil;  // returns the line the fault is on
        const char* says;
    } cases[] = {
        {"unknown key", [](std::string& t) { return ReplaceLine(t, "TextVis", "TextVisc = 1"); },
         "unknown control \"TextVisc\" in [FormExpr]"},
        {"a label the window sets",
         [](std::string& t) {
             return ReplaceLine(t, "TextDis", "TextDis = 1\nLabelLength = x") + 1;
         },
         "unknown control \"LabelLength\" in [FormIns]"},
        {"bad tick",
         [](std::string& t) { return ReplaceLine(t, "CheckPreCon", "CheckPreCon = yes"); },
         "CheckPreCon: a tick must be 1"},
        {"bad list item",
         [](std::string& t) { return ReplaceLine(t, "ComboScan", "ComboScan = 3"); },
         "ComboScan: \"3\" is not an item"},
        {"a number field with a decimal comma",
         [](std::string& t) { return ReplaceLine(t, "ARE", "ARE = 2,5"); },
         "ARE is not a number: \"2,5\" (a decimal comma is the likely cause: write 2.5 with a "
         "point)"},
        {"a number field with a word",
         [](std::string& t) { return ReplaceLine(t, "D(3)", "D(3) = fast"); },
         "D(3) is not a number: \"fast\""},
        {"a plot limit with a decimal comma",
         [](std::string& t) { return ReplaceLine(t, "YmaxText", "YmaxText = 1,5e-3"); },
         "YmaxText is not a number: \"1,5e-3\" (a decimal comma"},
        {"a number beyond the range",
         [](std::string& t) { return ReplaceLine(t, "txttemp", "txttemp = 1e309"); },
         "txttemp is too large a number: \"1e309\""},
        {"a species name beyond its limit (64 characters)",
         [](std::string& t) {
             return ReplaceLine(t, "chem(2)", ("chem(2) = " + std::string(65, 'B')).c_str());
         },
         "chem(2): the field holds at most 64 characters (the text has 65)"},
        {"a field beyond its limit",
         [](std::string& t) {
             return ReplaceLine(t, "txttemp", ("txttemp = " + std::string(1025, '1')).c_str());
         },
         "txttemp: the field holds at most 1024 characters (the text has 1025)"},
        {"option beyond the group",
         [](std::string& t) { return ReplaceLine(t, "optTech", "optTech = 6"); },
         "optTech: the option must be a number from 1 to 5"},
        {"index beyond the array",
         [](std::string& t) { return ReplaceLine(t, "CheckFitted(36)", "CheckFitted(37) = 0"); },
         "unknown control \"CheckFitted(37)\""},
        {"control twice",
         [](std::string& t) {
             return ReplaceLine(t, "CheckFitted(2)", "CheckFitted(2) = 0\nCheckFitted( 2) = 1") + 1;
         },
         "appears twice"},
        {"missing control",
         [](std::string& t) {
             ReplaceLine(t, "TextVis", nullptr);
             return ReplaceLine(t, "[FormExpr]", "[FormExpr]");
         },
         "[FormExpr] has no line for TextVis"},
        {"missing section",
         [](std::string& t) {
             t.erase(t.find("\n[formOption]") + 1);
             int lines = 0;
             for (char c : t) lines += c == '\n';
             return lines;
         },
         "the file ends without the section [formOption]"},
        {"unknown section",
         [](std::string& t) {
             t += "[FormPlot]\n";
             int lines = 0;
             for (char c : t) lines += c == '\n';
             return lines;
         },
         "unknown section [FormPlot]"},
    };
    for (const auto& c : cases) {
        std::string text = good;
        // Every file also changes a field that comes before its fault: nothing may be applied.
        ReplaceLine(text, "Estart", "Estart = 0.25");
        const int line = c.spoil(text);
        Program target;
        target.state.formIns.Eend.SetText("-0.4");
        const std::string before = SessionText(target.state);

        SessionParse parsed = ParseSession(text);
        ASSERT_TRUE(parsed.document) << c.name << ": " << DescribeFault(parsed.fault);
        std::optional<SessionFault> fault = RestoreSession(target.state, *parsed.document);
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(fault->line, line) << c.name;
        EXPECT_NE(fault->text.find(c.says), std::string::npos) << c.name << ": " << fault->text;
        EXPECT_EQ(SessionText(target.state), before) << c.name;
        EXPECT_TRUE(target.log.messages.empty()) << c.name;
    }
}

// Sessions saved before the double layer was charged through Ru lack the "additive charging"
// tick and the Cd(E) coefficients: they load with the tick set and the coefficients 0 and give
// the curve they gave (the charging current added); a fresh program charges the layer through
// Ru in the accurate engine, so the same experiment's curve differs.
TEST(SessionOpen, AFileWithoutTheChargingTickAddsTheChargingCurrentAsItDid) {
    auto experiment = [](Program& program) {
        program.state.formIns.Cdl.SetText("2e-5");
        program.state.formIns.txtRu.SetText("10");
        program.state.formIns.V.SetText("10");
    };
    Program earlier;
    experiment(earlier);
    earlier.state.formIns.CheckAdditive.SetValue(true);
    earlier.state.RunCommand("mnuSimulate");
    ASSERT_TRUE(earlier.log.messages.empty()) << earlier.log.messages.front();
    std::string text = SessionText(earlier.state);
    for (const char* key : {"CheckAdditive =", "txtCdl1 =", "txtCdl2 =", "txtCdl3 ="}) {
        ReplaceLine(text, key, nullptr);
        ASSERT_EQ(text.find(key), std::string::npos);
    }

    Program restored;
    EXPECT_FALSE(restored.state.formIns.CheckAdditive.Value());
    restored.state.formIns.txtCdl1.SetText("1e-5");  // the file decides, not what was there
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_TRUE(restored.state.formIns.CheckAdditive.Value());
    EXPECT_EQ(restored.state.formIns.txtCdl1.Text(), "0");
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.state.params.AdditiveCharging);
    EXPECT_TRUE(restored.CurveBits() == earlier.CurveBits());

    Program fresh;
    experiment(fresh);
    fresh.state.RunCommand("mnuSimulate");
    EXPECT_FALSE(fresh.state.params.AdditiveCharging);
    EXPECT_FALSE(fresh.CurveBits() == earlier.CurveBits());
}

// Sessions saved before the analytic path had its convolution lack the "earlier closed
// forms" line: they load with it ticked and give the curve they gave then; a fresh program
// computes by convolution, so the same experiment's curve differs.
TEST(SessionOpen, AFileWithoutTheEarlierFormsTickReproducesItsEarlierCurve) {
    Program earlier;
    AnalyticExperiment(earlier.state);
    earlier.state.formMech.CheckEarlier.SetValue(true);
    earlier.state.RunCommand("mnuSimulate");
    ASSERT_TRUE(earlier.log.messages.empty()) << earlier.log.messages.front();
    std::string text = SessionText(earlier.state);
    ReplaceLine(text, "CheckEarlier =", nullptr);
    ASSERT_EQ(text.find("CheckEarlier ="), std::string::npos);

    Program restored;
    EXPECT_FALSE(restored.state.formMech.CheckEarlier.Value());
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_TRUE(restored.state.formMech.CheckEarlier.Value());
    EXPECT_TRUE(restored.state.params.EarlierForms);
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.CurveBits() == earlier.CurveBits());

    Program fresh;
    AnalyticExperiment(fresh.state);
    fresh.state.RunCommand("mnuSimulate");
    EXPECT_FALSE(fresh.state.params.EarlierForms);
    EXPECT_FALSE(fresh.CurveBits() == earlier.CurveBits());
}

// The plot's sign convention is kept; sessions saved before the plot's log axes, legend,
// measured layout, current unit and sign convention were offered load as that plot was drawn
// (the earlier layout, linear axes, Quelm's own sign) instead of being refused.
TEST(SessionOpen, ThePlotsSignConventionIsKeptAndEarlierFilesDrawAsTheyDid) {
    Program iupac;
    iupac.state.formOption.ComboSign.SetListIndex(1);
    iupac.state.formOption.CheckXdir.SetValue(true);  // the user's own choice after it
    std::string text = SessionText(iupac.state);
    Program restored;
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(restored.state, *parsed.document));
    EXPECT_EQ(restored.state.formOption.Sign(), SignConvention::kIupac);
    EXPECT_TRUE(restored.state.formOption.CheckXdir.Value());
    EXPECT_EQ(SessionText(restored.state), text);

    for (const char* key : {"CheckXlog =", "CheckYlog =", "CheckLegend =", "CheckLayout =",
                            "ComboUnit =", "ComboSign ="}) {
        ReplaceLine(text, key, nullptr);
        ASSERT_EQ(text.find(key), std::string::npos);
    }
    Program earlier;
    earlier.state.formOption.CheckXlog.SetValue(true);  // the file decides, not what was there
    parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(earlier.state, *parsed.document));
    const FormOption& o = earlier.state.formOption;
    EXPECT_EQ(o.Sign(), SignConvention::kReductionPositive);
    EXPECT_TRUE(o.CheckLayout.Value());
    EXPECT_FALSE(o.CheckXlog.Value() || o.CheckYlog.Value());
    EXPECT_EQ(o.ComboUnit.Text(), "auto");
    EXPECT_TRUE(o.CheckXdir.Value());
}

class SessionCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelm-session-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string PathOf(const char* name) const { return (folder_ / name).string(); }
    std::filesystem::path folder_;
};

TEST_F(SessionCommands, SaveAndOpenThroughTheFileDialog) {
    Program a;
    a.state.formIns.Estep.SetText("-0.004");
    a.files.names = {PathOf("run.qss")};
    ASSERT_TRUE(a.state.RunCommand("mnuSaveSession"));
    EXPECT_EQ(a.files.filters, std::vector<std::string>{"session (*.qss)|*.qss|all|*.*"});

    Program b;
    b.files.names = {"", PathOf("run.qss")};  // the first time the user cancels
    b.state.RunCommand("mnuOpenSession");
    EXPECT_EQ(b.state.formIns.Estep.Text(), "0.005");
    b.state.RunCommand("mnuOpenSession");
    EXPECT_EQ(b.state.formIns.Estep.Text(), "-0.004");
    EXPECT_EQ(b.state.formIns.td.Text(), "-.4");  // as the step's handler wrote it
    EXPECT_EQ(b.state.params.Estep, 0.004);       // and transferred
    EXPECT_TRUE(b.log.messages.empty());
}

TEST_F(SessionCommands, FailuresAreReportedAndKeepWhatWasThere) {
    Program p;
    std::filesystem::create_directory(PathOf("folder.qss"));
    {
        std::ofstream bad(PathOf("bad.qss"));
        bad << "Quelm session 1\n[FormTech]\noptTech = 9\n";
    }
    p.files.names = {PathOf("folder.qss"), PathOf("missing.qss"), PathOf("bad.qss")};
    p.state.RunCommand("mnuSaveSession");
    p.state.RunCommand("mnuOpenSession");
    p.state.RunCommand("mnuOpenSession");
    ASSERT_EQ(p.log.messages.size(), 3u);
    EXPECT_EQ(p.log.messages[0], "Save Session Error: cannot write " + PathOf("folder.qss") +
                                      ": Is a directory.");
    EXPECT_EQ(p.log.messages[1], "Open Session Error: " + PathOf("missing.qss") +
                                     ", the file cannot be read: No such file or directory. Nothing was changed.");
    EXPECT_EQ(p.log.messages[2],
              "Open Session Error: " + PathOf("bad.qss") +
                  ", line 3: optTech: the option must be a number from 1 to 5, not \"9\". "
                  "Nothing was changed.");
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.qss")));
}

// Save Session never writes a file that Open Session refuses as too large: the fields'
// limits keep a session far below it, so only the program's own captions could (here a
// species label written directly), and then the old file stays.
TEST_F(SessionCommands, ASessionIsNeverSavedLargerThanOpenSessionReads) {
    Program p;
    { std::ofstream(PathOf("kept.qss")) << "old\n"; }
    p.state.formExpr.specie(1).SetCaption(std::string(1u << 20, 'A'));
    p.files.names = {PathOf("kept.qss")};
    p.state.RunCommand("mnuSaveSession");
    ASSERT_EQ(p.log.messages.size(), 1u);
    EXPECT_EQ(p.log.messages[0].rfind("Save Session Error: cannot write " + PathOf("kept.qss") +
                                          ": the session would hold 10",
                                      0),
              0u)
        << p.log.messages[0];
    EXPECT_NE(p.log.messages[0].find(" bytes, more than a session file may (1 MB)."),
              std::string::npos);
    std::ifstream in(PathOf("kept.qss"));
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "old");
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

TEST(SessionOpen, AFileWrittenBeforeTheNewFitControlsMeansTheEarlierStepRuleAndNoNewSlots) {
    Program source;
    std::string text = SessionText(source.state);
    // What an earlier version wrote: no step rule box, no slots beyond 23, no interval or
    // multi-start boxes.
    for (const char* name : {"CheckEarlierStep", "CheckProfile", "CheckMultiStart", "TextStarts"}) {
        ASSERT_NE(text.find(std::string("\n") + name + " = "), std::string::npos) << name;
        ReplaceLine(text, name, nullptr);
    }
    for (int slot = 24; slot <= 31; ++slot) {
        for (const char* name : {"CheckFitted(", "TextCmin(", "TextCmax("}) {
            ReplaceLine(text, name + std::to_string(slot) + ")", nullptr);
        }
    }
    ASSERT_EQ(text.find("(24)"), std::string::npos);

    Program target;
    FormExpr& e = target.state.formExpr;
    e.CheckFitted(kSlotD).SetValue(true);
    e.TextCmax(kSlotRu).SetText("7");
    e.CheckProfile.SetValue(true);
    e.CheckMultiStart.SetValue(true);
    e.TextStarts.SetText("40");
    ASSERT_FALSE(e.CheckEarlierStep.Value());  // a fresh program fits with the new rule
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    const std::optional<SessionFault> fault = RestoreSession(target.state, *parsed.document);
    ASSERT_FALSE(fault) << DescribeFault(*fault);
    EXPECT_TRUE(e.CheckEarlierStep.Value());
    EXPECT_FALSE(e.CheckFitted(kSlotD).Value());
    EXPECT_EQ(e.TextCmax(kSlotRu).Text(), FormExpr::SlotMaximum(kSlotRu));
    EXPECT_FALSE(e.CheckProfile.Value());
    EXPECT_FALSE(e.CheckMultiStart.Value());  // an earlier fit ran from its one start
    EXPECT_EQ(e.TextStarts.Text(), "8");

    // Written now, the file keeps the box as it stands.
    e.CheckEarlierStep.SetValue(false);
    e.CheckMultiStart.SetValue(true);
    e.TextStarts.SetText("16");
    Program again;
    parsed = ParseSession(SessionText(target.state));
    ASSERT_FALSE(RestoreSession(again.state, *parsed.document));
    EXPECT_FALSE(again.state.formExpr.CheckEarlierStep.Value());
    EXPECT_TRUE(again.state.formExpr.CheckMultiStart.Value());
    EXPECT_EQ(again.state.formExpr.TextStarts.Text(), "16");
}

// Sessions written before adsorbed species lack the surface's two fields: they load with the
// start-up surface, which their schemes never read, and give the curve they gave; a surface
// scheme's fields come back from the file.
TEST(SessionOpen, AFileWithoutTheSurfaceFieldsMeansTheSameAndSurfaceFieldsComeBack) {
    Program earlier;
    DigitalExperiment(earlier.state);
    earlier.state.RunCommand("mnuSimulate");
    earlier.state.RunCommand("mnuSimulate");  // with the parameters of its own transfer
    ASSERT_TRUE(earlier.log.messages.empty()) << earlier.log.messages.front();
    std::string text = SessionText(earlier.state);
    for (const char* name : {"TextGammaMax", "TextFrumkin"}) {
        ASSERT_NE(text.find(std::string("\n") + name + " = "), std::string::npos) << name;
        ReplaceLine(text, name, nullptr);
    }
    Program restored;
    restored.state.formExpr.TextGammaMax.SetText("3e-9");
    restored.state.formExpr.TextFrumkin.SetText("1.5");
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    const std::optional<SessionFault> fault = RestoreSession(restored.state, *parsed.document);
    ASSERT_FALSE(fault) << DescribeFault(*fault);
    EXPECT_EQ(restored.state.formExpr.TextGammaMax.Text(), "1e-10");
    EXPECT_EQ(restored.state.formExpr.TextFrumkin.Text(), "0");
    restored.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(restored.CurveBits() == earlier.CurveBits());

    Program surface;
    surface.state.formMech.charge(1).SetText("A(ads)");
    surface.state.formMech.charge(2).SetText("B(ads)");
    surface.state.formMech.chem(1).SetText("A");
    surface.state.formMech.chem(2).SetText("A(ads)");
    surface.state.formExpr.TextGammaMax.SetText("2e-10");
    surface.state.formExpr.TextFrumkin.SetText("-0.5");
    surface.state.formMech.Command1_Click();
    ASSERT_TRUE(surface.state.tables.IsAdsorbed(1));
    Program back;
    parsed = ParseSession(SessionText(surface.state));
    ASSERT_TRUE(parsed.document) << DescribeFault(parsed.fault);
    ASSERT_FALSE(RestoreSession(back.state, *parsed.document));
    EXPECT_EQ(back.state.formExpr.TextGammaMax.Text(), "2e-10");
    EXPECT_EQ(back.state.formExpr.TextFrumkin.Text(), "-0.5");
    EXPECT_EQ(back.state.formMech.chem(2).Text(), "A(ads)");
    back.state.formExpr.OK();
    EXPECT_TRUE(back.state.formExpr.FrameSurface.Visible());
    EXPECT_EQ(back.state.params.GammaMax, 2e-10);
    EXPECT_EQ(back.state.params.FrumkinG, -0.5);
    EXPECT_EQ(back.state.formExpr.kf(1).ToolTip(), "adsorption rate constant kads (cm³/(mol s))");
}

}  // namespace
}  // namespace quelm
