#include "app/batch_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_session.h"
#include "app/program_state.h"

namespace quelm {
namespace {
namespace fs = std::filesystem;

// A scratch folder that is also the current folder while the test runs, so the scripts'
// relative file names land in it.
class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        folder_ = fs::temp_directory_path() /
                  ("quelm-batch-" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs quelm-batch with the arguments; its output and faults land in out and err.
    int Main(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return BatchMain(args, out, err);
    }
    int RunScript(const std::string& text) {
        Write("script.qbs", text);
        return Main({"script.qbs"});
    }
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::ostringstream out, err;
    fs::path folder_, previous_;
};

TEST_F(Batch, ScriptErrorsStopWithTheirLineAndExitTwo) {
    const struct {
        std::string script;
        int line;
        const char* says;
    } cases[] = {
        // Found before the first statement runs.
        {"show FormIns.Estep\nrun mnuSimulate\nset FormIns.Estpe = 1\n", 3,
         "unknown control FormIns.Estpe"},
        {"set FormIns.estep = 1\n", 1, "(did you mean FormIns.Estep?)"},
        {"set FormIns.Estep = 1\nrun mnuSimulat\n", 2, "unknown command mnuSimulat"},
        {"run mnusimulate\n", 1, "(did you mean mnuSimulate?)"},
        {"set formins.Estep = 1\n", 1, "(did you mean FormIns?)"},
        {"\n# comment\nset FormIns.Estep 0.002\n", 3, "set needs \"set Form.Control = value\""},
        {"simulate\n", 1, "unknown statement \"simulate\""},
        {"set FormMech.CheckDigital = yes\n", 1, "a tick must be 1 (ticked) or 0 (clear)"},
        {"set FormIns.ComboScan = triple\n", 1, "\"triple\" is not an item of the list"},
        {"set FormExpr.Cinit(1) = 1\n", 1, "is a label the program writes"},
        {"click FormExpr.CheckFitted(37)\n", 1, "FormExpr.CheckFitted has the indices 1 to 36"},
        {"click FormTech.optTech\n", 1, "click one option of FormTech.optTech"},
        {"click FormIns.Estep\n", 1, "cannot be clicked"},
        {"set FormPlot.Grid = 1\n", 1, "unknown form FormPlot"},
        {"set FormMech.charge(3) = \"C\n", 1, "no closing"},
        {"file\n", 1, "file needs a file name"},
        // Each input has its limit where it enters: a species name, a field, a line.
        {"set FormMech.charge(1) = " + std::string(65, 'A') + "\n", 1,
         "FormMech.charge(1): the field holds at most 64 characters (the text has 65)"},
        {"set FormIns.Estep = " + std::string(1025, '1') + "\n", 1,
         "FormIns.Estep: the field holds at most 1024 characters (the text has 1025)"},
        {"show FormIns.Estep\nset FormIns.txtSegments = " + std::string(140000, ' ') + "x\n", 2,
         "the line holds 140027 characters, more than a statement may (132096)"},
        // Found when the statement runs.
        {"file nothere.csv\nrun mnuImport\n", 1, "no such file: nothere.csv"},
        {"run mnuSimulate\nrun mnuExport\n", 2, "mnuExport asks for a file name"},
        {"run mnuSimulate\nfile no/folder.csv\nrun mnuExport\n", 2, "no such folder"},
        {"run mnuFindPeak\n", 1, "mnuFindPeak is disabled now"},
        {"run mnuTheoPeak\n", 1, "clear FormMech.CheckDigital"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.script), 2) << c.script;
        const std::string where = "quelm-batch: script.qbs:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(err.str().rfind(where, 0), 0u) << c.script << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << c.script << err.str();
    }
    // A fault found by the check: nothing ran, not even the show of line 1.
    RunScript(cases[0].script);
    EXPECT_EQ(out.str(), "");
}

// A value at its limit (counted in characters, not bytes) is taken and comes back from the
// session it is saved in.
TEST_F(Batch, AValueAtItsLimitRoundTripsThroughASession) {
    std::string name;
    for (int i = 0; i < 64; ++i) name += "\u03b1";  // 128 bytes of UTF-8
    ASSERT_EQ(RunScript("set FormMech.charge(1) = " + name +
                        "\nrun mnuSimulate\nfile s.qss\nrun mnuSaveSession\n"),
              0)
        << err.str();
    Write("show.qbs", "show FormMech.charge(1)\n");
    ASSERT_EQ(Main({"--session", "s.qss", "show.qbs"}), 0) << err.str();
    EXPECT_EQ(out.str(), "FormMech.charge(1) = " + name + "\n");
}

TEST_F(Batch, StatementsWorkTheControlsAsTheWindowDoes) {
    std::vector<std::string> printed;
    BatchRunner runner([&](const std::string& line) { printed.push_back(line); });
    ASSERT_FALSE(runner.Load(R"(set FormIns.Estep = 0.002
show FormIns.td
click FormMech.CheckDigital
show FormMech.CheckDigital
click FormTech.optTech(5)
set FormIns.optElectrode = 2
show FormIns.ARE
set FormExpr.CheckFitted( 7 ) = 1
set formOption.Linestyle(0) = 3
click formOption.linestyle1(1)
set FormMech.chem(1) = "B "
show FormMech.chem(1)
set FormIns.ComboScan = 2 cycles
show FormIns.optElectrode(2)
show FormExpr.cmdOK
)"));
    ASSERT_FALSE(runner.Run());
    ProgramState& s = runner.State();
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "FormIns.td = .2",  // the step's handler wrote the drop time
                           "FormMech.CheckDigital = 0  \"Digital simulation\"",
                           "FormIns.ARE = 1.e0",  // the sphere's area from its radius
                           "FormMech.chem(1) = \"B \"",
                           "FormIns.optElectrode(2) = 1  \"2)  (Micro)Spherical\"",
                           "FormExpr.cmdOK \"OK\"",
                       }));
    EXPECT_FALSE(s.params.Digital);
    EXPECT_TRUE(s.menuBar.Enabled("mnuTheoPeak"));
    EXPECT_TRUE(s.formMech.Frame1.Visible());
    EXPECT_EQ(s.formTech.optTech.Selected(), 5);
    EXPECT_EQ(s.params.Electrode, ElectrodeId::kSphere);
    EXPECT_TRUE(s.formExpr.TextCmin(7).Visible());
    EXPECT_TRUE(s.formOption.linestyle3(0).Value());
    EXPECT_TRUE(s.formOption.linestyle1(1).Value());
    EXPECT_FALSE(s.formOption.linestyle3(1).Value());
    EXPECT_EQ(s.formMech.chem(1).Text(), "B ");
    EXPECT_EQ(s.formIns.ComboScan.ListIndex(), 2);
}

TEST_F(Batch, ResultLinesAndMessagesArePrintedAsTheyHappen) {
    EXPECT_EQ(RunScript("set FormIns.V = fast\n"
                        "run mnuSimulate\n"
                        "set FormIns.V = 0.01\n"
                        "run mnuSimulate\n"
                        "run mnuNextCurve\n"
                        "show FormIns.V\n"
                        "run mnuExit\n"
                        "show FormIns.Estep\n"),
              3);  // the script goes on after the refused Simulate, and says it failed
    EXPECT_EQ(OutLines(), (std::vector<std::string>{
                              "Message: Error: the scan rate v (V/s) is not a number: \"fast\".",
                              "Curve Number is  1 ",
                              "FormIns.V = 0.01",  // and nothing after mnuExit
                          }));
    EXPECT_EQ(err.str(),
              "quelm-batch: script.qbs: 1 statement failed (line 2): see the messages above\n");
}

TEST_F(Batch, FileAnswersTheNextDialogAndPlotWritesTheSvg) {
    ASSERT_EQ(RunScript("set FormMech.CheckDigital = 0\n"
                        "run mnuSimulate\n"
                        "file first.csv\n"
                        "run mnuExport\n"
                        "set FormIns.Estep = 0.01\n"
                        "run mnuSimulate\n"
                        "# a comment between the answer and its statement\n"
                        "file second.csv\n"
                        "\n"
                        "run mnuExport\n"
                        "plot plot.svg\n"),
              0)
        << err.str();
    auto lines = [&](const std::string& name) {
        std::string text = Read(name);
        return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_EQ(lines("first.csv"), 121);
    EXPECT_EQ(lines("second.csv"), 61);
    EXPECT_EQ(Read("plot.svg").rfind("<?xml", 0), 0u);
    EXPECT_NE(Read("plot.svg").find("</svg>"), std::string::npos);
}

// A file line answers a dialog of the next statement only. Before, an answer the next
// statement did not take waited for a later dialog: "file DATA, run mnuImportData, run
// mnuExport" overwrote DATA with one point; a missing file through a click said nothing.
TEST_F(Batch, AFileAnswerThatTheNextStatementDoesNotTakeStopsTheScript) {
    const std::string data = "0.1,1e-6\n0.2,2e-6\n0.3,3e-6\n";
    ASSERT_EQ(mkfifo((folder_ / "pipe.csv").c_str(), 0600), 0);
    fs::create_directory(folder_ / "folder.csv");
    const std::string simulate = "set FormMech.CheckDigital = 0\nrun mnuSimulate\n";
    const struct {
        std::string script;
        int line;
        std::string says;
    } cases[] = {
        {"file data.csv\nrun mnuImportData\nrun mnuExport\n", 1,
         "file data.csv was not taken by the next statement (line 2, run mnuImportData): a file "
         "line answers a file dialog of the next statement only"},
        {simulate + "file out.csv\nfile data.csv\nrun mnuExport\n", 4,
         "file data.csv was not taken by the next statement (line 5, run mnuExport)"},
        {simulate + "file data.csv\n", 3,
         "file data.csv answers no file dialog: no statement follows it"},
        {"run mnuImportData\nfile missing.txt\nclick FormImport.cmdBrowse\n", 2,
         "no such file: missing.txt"},
        {"run mnuImportData\nfile pipe.csv\nclick FormImport.cmdBrowse\n", 2,
         "pipe.csv is a FIFO (named pipe), not a regular file"},
        {"run mnuImportData\nfile folder.csv\nclick FormImport.cmdBrowse\n", 2,
         "folder.csv is a folder, not a regular file"},
        {"run mnuImportData\nclick FormImport.cmdBrowse\n", 2,
         "click FormImport.cmdBrowse asks for a file name: give it with a file line just before "
         "it"},
    };
    for (const auto& c : cases) {
        { std::ofstream("data.csv", std::ios::binary) << data; }
        EXPECT_EQ(RunScript(c.script), 2) << c.script;  // at once: the FIFO does not block
        const std::string where = "quelm-batch: script.qbs:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(err.str().rfind(where + c.says, 0), 0u) << c.script << err.str();
        EXPECT_EQ(Read("data.csv"), data) << c.script;  // never overwritten
    }
    // The answer just before the click that opens the dialog is taken.
    EXPECT_EQ(RunScript("run mnuImportData\nfile data.csv\nclick FormImport.cmdBrowse\n"
                        "show FormImport.txtFile\n"),
              0)
        << err.str();
    EXPECT_NE(out.str().find("FormImport.txtFile = data.csv"), std::string::npos) << out.str();
}

TEST_F(Batch, TheReadmeExampleSimulatesExportsPlotsAndFindsThePeaks) {
    ASSERT_EQ(Main({std::string(QUELM_SOURCE_DIR) + "/examples/cv.qbs"}), 0) << err.str();
    const std::string text = out.str();
    // The accurate engine: Randles-Sevcik's 0.190 mA within 0.05 %, 56 mV apart on the
    // 2 mV grid.
    EXPECT_NE(text.find("Peak  1 :     Ep =  .022    Ip =  .00019"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Peak  2 :     Ep =  .078 "), std::string::npos) << text;
    EXPECT_NE(text.find("Ep2 - Ep1 =  .056"), std::string::npos) << text;
    EXPECT_EQ(text.find("Message: "), std::string::npos) << text;
    const std::string csv = Read("cv.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 602);  // two sweeps of 301 points
    EXPECT_TRUE(fs::is_regular_file("cv.svg"));
}

TEST_F(Batch, TheReadmeExampleOnTheFixedGridGivesTheEarlierPeaks) {
    std::ifstream example(std::string(QUELM_SOURCE_DIR) + "/examples/cv.qbs");
    std::stringstream script;
    script << "set FormMech.CheckFixedGrid = 1\n" << example.rdbuf();
    ASSERT_EQ(RunScript(script.str()), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("Peak  1 :     Ep =  .022    Ip =  .000182561139812049"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Peak  2 :     Ep =  .08 "), std::string::npos) << text;
    EXPECT_NE(text.find("Ep2 - Ep1 =  .058"), std::string::npos) << text;
    EXPECT_EQ(text.find("Message: "), std::string::npos) << text;
}

TEST_F(Batch, ArgumentsHelpAndSessions) {
    EXPECT_EQ(Main({"--help"}), 0);
    for (const char* word : {"set Form.Control", "click", "file NAME", "run mnuItem", "plot NAME",
                             "show", "--session FILE", "Exit status"})
        EXPECT_NE(out.str().find(word), std::string::npos) << word;
    EXPECT_EQ(Main({}), 2);
    EXPECT_NE(err.str().find("Usage: quelm-batch [--session FILE] SCRIPT"), std::string::npos);
    EXPECT_EQ(Main({"missing.qbs"}), 2);
    EXPECT_EQ(err.str(), "quelm-batch: missing.qbs: no such script file\n");
    EXPECT_EQ(Main({"--frobnicate", "x.qbs"}), 2);

    {
        BatchRunner saver([](const std::string&) {});
        saver.State().formIns.Estep.SetText("0.004");
        ASSERT_TRUE(SaveSessionFile(saver.State(), "run.qss"));
    }
    Write("show.qbs", "show FormIns.Estep\nshow FormIns.td\n");
    EXPECT_EQ(Main({"--session", "run.qss", "show.qbs"}), 0) << err.str();
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"FormIns.Estep = 0.004", "FormIns.td = .4"}));

    Write("bad.qss", "Quelm session 1\n[FormTech]\noptTech = 0\n");
    EXPECT_EQ(Main({"--session=bad.qss", "show.qbs"}), 2);
    EXPECT_EQ(err.str().rfind("quelm-batch: bad.qss: line 3: optTech:", 0), 0u) << err.str();
    EXPECT_EQ(out.str(), "");
}

// A parameter study: --set after the session and before the script, --out for the files
// written, and the results file with the parameters, the peaks and the fit.
TEST_F(Batch, SettingsOutputFolderAndResultsFile) {
    {
        BatchRunner saver([](const std::string&) {});
        saver.State().formIns.V.SetText("0.02");
        saver.State().formIns.Estep.SetText("0.004");
        ASSERT_TRUE(SaveSessionFile(saver.State(), "run.qss"));
    }
    Write("in.csv", "0.1,1\n0.2,2\n");
    Write("study.qbs",
          "show FormIns.V\nshow FormIns.Estep\nrun mnuSimulate\nrun mnuFindPeak\n"
          "file cv.csv\nrun mnuExport\nplot cv.svg\nresults run.json\n"
          "file in.csv\nrun mnuImport\n");
    ASSERT_EQ(Main({"--session", "run.qss", "--set", "FormIns.V=0.05",
                    "--set=FormMech.CheckDigital=0", "--out", "out/v1", "study.qbs"}),
              0)
        << err.str();
    EXPECT_EQ(OutLines()[0], "FormIns.V = 0.05");       // --set wins over the session
    EXPECT_EQ(OutLines()[1], "FormIns.Estep = 0.004");  // the session still applies
    for (const char* name : {"out/v1/cv.csv", "out/v1/cv.svg", "out/v1/run.json"})
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_FALSE(fs::exists("cv.csv"));  // files to open stay relative to the current folder

    const std::string json = Read("out/v1/run.json");
    EXPECT_NE(json.find("\"ScanRate\": 0.05,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Digital\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"curve\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Ep\": "), std::string::npos) << json;
    EXPECT_NE(json.find("\"fit\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"currentSign\": \"reduction (cathodic) current positive\""),
              std::string::npos)
        << json;

    // After an Auto Fit the results name each fitted parameter with its value, uncertainty
    // and the way the fit ended.
    Write("fit.qbs",
          "set FormMech.CheckDigital = 0\nrun mnuSimulate\nfile m.csv\nrun mnuExport\n"
          "file fit/m.csv\nrun mnuImport\nset FormExpr.C(1) = 0.0012\nrun mnuAutoFit\n"
          "results fit.json\n");
    ASSERT_EQ(Main({"--out", "fit", "fit.qbs"}), 0) << err.str();
    const std::string fit = Read("fit/fit.json");
    for (const char* key : {"\"name\": \"C(1)\"", "\"standardError\": ", "\"low95\": ",
                            "\"degreesOfFreedom\": 120"})
        EXPECT_NE(fit.find(key), std::string::npos) << key << "\n" << fit;
    // The model meets its own noiseless curve: an exact fit (or a converged one).
    EXPECT_TRUE(fit.find("\"termination\": \"exact fit") != std::string::npos ||
                fit.find("\"termination\": \"converged") != std::string::npos)
        << fit;

    EXPECT_EQ(Main({"--set", "FormIns.Nope=1", "study.qbs"}), 2);
    EXPECT_EQ(err.str().rfind("quelm-batch: --set FormIns.Nope=1: ", 0), 0u) << err.str();
    EXPECT_EQ(Main({"--set", "FormIns.V", "study.qbs"}), 2);
    EXPECT_EQ(Main({"--out"}), 2);
}

TEST_F(Batch, AFailedStatementLetsTheScriptGoOnAndEndsWithStatusThree) {
    fs::create_directory(folder_ / "taken.csv");  // a folder where the export should go
    EXPECT_EQ(RunScript("set FormMech.CheckDigital = 0\n"
                        "run mnuSimulate\n"
                        "file taken.csv\n"
                        "run mnuExport\n"
                        "file good.csv\n"
                        "run mnuExport\n"),
              3);
    EXPECT_EQ(OutLines(), std::vector<std::string>{
                              "Message: Export Error: cannot write taken.csv: Is a directory."});
    EXPECT_EQ(err.str(),
              "quelm-batch: script.qbs: 1 statement failed (line 4): see the messages above\n");
    EXPECT_FALSE(Read("good.csv").empty());  // the statements after it ran
    EXPECT_TRUE(fs::is_directory(folder_ / "taken.csv"));
}

TEST_F(Batch, APlotThatWritesNoFileIsAFailure) {
    const std::string simulate = "set FormMech.CheckDigital = 0\nrun mnuSimulate\n";
    // Limits too wide to draw: nothing is written, and the run says so.
    EXPECT_EQ(RunScript(simulate +
                        "set formOption.Xauto = 0\n"
                        "set formOption.XminText = -1e308\n"
                        "set formOption.XmaxText = 1e308\n"
                        "plot wide.svg\n"),
              3);
    EXPECT_FALSE(fs::exists(folder_ / "wide.svg"));
    ASSERT_EQ(OutLines().size(), 1u);
    EXPECT_EQ(OutLines()[0].rfind("Message: Plot Error: ", 0), 0u) << OutLines()[0];
    // A plot into a folder's place gives the system's reason.
    fs::create_directory(folder_ / "taken.svg");
    EXPECT_EQ(RunScript(simulate + "plot taken.svg\n"), 3);
    EXPECT_EQ(OutLines(), std::vector<std::string>{
                              "Message: Export Plot Error: cannot write taken.svg: Is a directory."});
    EXPECT_EQ(RunScript(simulate + "plot fine.svg\n"), 0) << err.str();
}

TEST_F(Batch, TheScriptIsAFileOrStandardInputNeverAFifoOrFolder) {
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder_ / "folder");
    struct Case {
        const char* path;
        const char* problem;
    };
    for (const Case& c :
         {Case{"pipe", "the script is a FIFO (named pipe)"}, Case{"folder", "the script is a folder"},
          Case{"missing.qbs", "no such script file"},
          Case{"/proc/self/mem", "the script is a file of the system's /proc"},
          Case{"/dev/zero", "the script is a character device"}}) {
        EXPECT_EQ(Main({c.path}), 2) << c.path;  // at once: a FIFO would block for ever
        EXPECT_EQ(err.str().rfind("quelm-batch: " + std::string(c.path) + ": " + c.problem, 0), 0u)
            << err.str();
    }
    // A session that is not a regular file: a message with its name and kind, exit 2.
    {
        std::ofstream("fine.qbs") << "show FormIns.Estep\n";
    }
    for (const char* session : {"/proc/self/mem", "folder", "pipe", "/dev/urandom"}) {
        err.str("");
        EXPECT_EQ(Main({"--session", session, "fine.qbs"}), 2) << session;
        EXPECT_EQ(err.str().rfind("quelm-batch: " + std::string(session) +
                                      ": the file cannot be read: it is a",
                                  0),
                  0u)
            << err.str();
    }
    std::istringstream script("show FormIns.Estep\nrun mnuNoSuchThing\n");
    out.str("");
    err.str("");
    EXPECT_EQ(BatchMain({"-"}, out, err, &script), 2);
    EXPECT_EQ(err.str(), "quelm-batch: (standard input):2: unknown command mnuNoSuchThing\n");
    for (const char* name : {"-", "/dev/stdin"}) {
        std::istringstream good("show FormIns.Estep\n");
        out.str("");
        EXPECT_EQ(BatchMain({name}, out, err, &good), 0) << name;
        EXPECT_EQ(out.str(), "FormIns.Estep = 0.005\n") << name;
    }
}

TEST_F(Batch, ANumberBeyondTheRangeIsNamedAndTheProgramGoesOn) {
    EXPECT_EQ(RunScript("set FormIns.optElectrode = 2\n"
                        "set FormIns.radius = 1e309\n"
                        "run mnuSimulate\n"
                        "show FormIns.radius\n"),
              3);
    ASSERT_EQ(OutLines().size(), 2u) << err.str();
    EXPECT_EQ(OutLines()[0].rfind("Message: Error: the electrode radius Radius (cm) ", 0), 0u)
        << OutLines()[0];
    EXPECT_NE(OutLines()[0].find("\"1e309\""), std::string::npos);
    EXPECT_EQ(OutLines()[1], "FormIns.radius = 1e309");
}

}  // namespace
}  // namespace quelm
