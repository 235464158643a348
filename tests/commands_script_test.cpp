#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/plot_svg.h"
#include "app/program_state.h"
#include "files/safe_file.h"
#include "model/number_text.h"
#include "program_fixture.h"

namespace quelm {
namespace {

using Kind = DrawCall::Kind;
using Lines = std::vector<std::string>;

bool HasText(const RecordingSurface& plot, const std::string& text) {
    for (const PlacedText& t : plot.Texts())
        if (t.text == text) return true;
    return false;
}

class ScriptedClock : public Clock {
  public:
    std::deque<double> readings;
    double SecondsSinceMidnight() override {
        double t = readings.empty() ? 0.0 : readings.front();
        if (!readings.empty()) readings.pop_front();
        return t;
    }
};

// A program state on headless services, with a stand-in for the simulation engine: it places
// the curve by the slot rule and writes a peak of height `height` over 121 points from 0.3 V
// to -0.3 V into the total current column, as the driver does.
struct Program {
    MessageLog messages;
    ScriptedFileDialog files;
    ScriptedClock clock;
    CountingCursor cursor;
    RecordingSurface plot;
    CountingPlotOutput output;
    ProgramState s{Platform{&messages, &files, &clock, &cursor, &plot, &output}};
    double height = 1e-5;
    bool waitingDuringSimulation = false;

    SimulationBy simulation{
        s, [this](SimulationRun& run) {
            waitingDuringSimulation = cursor.waiting;
            CurveStore& store = run.store;
            SelectCurveSlot(store, run.params.FitMode, s.formOption.overlap.Value());
            store.NP = 121;
            store.FirstPoint = 1;
            store.LastPoint = 121;
            const int total = run.tables.NCharge + 1;
            for (int i = 1; i <= 121; ++i) {
                store.X(i) = 0.3 - 0.005 * (i - 1);
                store.W(i, total) = height * std::exp(-std::pow((store.X(i) - 0.1) / 0.05, 2));
                store.Y(i, store.CurrentCurve) = store.W(i, total);
            }
        }};
    Lines Results() const { return s.resultText.Lines(); }
    void Run(const std::string& item) { ASSERT_TRUE(s.RunCommand(item)) << item; }
};

TEST(Commands, CurveMenusOpenWithTheFirstSimulation) {
    Program p;
    EXPECT_FALSE(p.s.menuBar.Available("mnuPlot"));
    EXPECT_FALSE(p.s.menuBar.Available("mnuSemi"));
    p.clock.readings = {100.0, 101.25};
    p.Run("mnuSimulate");
    EXPECT_TRUE(p.s.menuBar.Available("mnuPlot"));
    EXPECT_TRUE(p.s.menuBar.Available("mnu1000Y"));
    EXPECT_FALSE(p.s.menuBar.Available("mnuTheoPeak"));  // follows the digital box only
    EXPECT_TRUE(p.waitingDuringSimulation);
    EXPECT_EQ(p.cursor.waits, 1);
    EXPECT_EQ(p.cursor.restores, 1);
    EXPECT_FALSE(p.cursor.waiting);
    EXPECT_EQ(p.plot.Drawings(), 1);
    EXPECT_DOUBLE_EQ(*p.s.params.ElapsedTime, 1.25);
    EXPECT_TRUE(p.messages.messages.empty()) << p.messages.messages.front();
    // The plot shows the simulated curve: its y axis ends on a tick, in µA.
    EXPECT_DOUBLE_EQ(p.s.formOption.Limits.Ymax, 1e-5);
    EXPECT_TRUE(HasText(p.plot, "I /µA"));
}

TEST(Commands, ScriptOfScalingNextCurveAndTime) {
    Program p;
    p.s.formOption.overlap.SetValue(true);
    p.clock.readings = {10.0, 10.5, 20.0, 20.25, 30.0, 32.0};
    for (double h : {1e-5, 2e-5, 3e-5}) {
        p.height = h;
        p.Run("mnuSimulate");
    }
    CurveStore& store = *p.s.store;
    ASSERT_EQ(store.CurveCount, 3);
    ASSERT_EQ(store.CurrentCurve, 3);
    const auto before = store.Y;
    const auto xBefore = store.X;
    int drawings = p.plot.Drawings();

    p.Run("mnuMinusY");
    EXPECT_EQ(store.Y(61, 3), -before(61, 3));
    EXPECT_EQ(store.Y(61, 2), before(61, 2));  // only the current curve
    p.Run("mnuMinusY");
    EXPECT_TRUE(store.Y == before);  // exactly restored
    EXPECT_EQ(p.plot.Drawings(), drawings + 2);

    p.Run("mnu01X");
    EXPECT_EQ(p.plot.Drawings(), drawings + 3);  // one redraw after all 121 values
    for (int i = 1; i <= 121; ++i) ASSERT_EQ(store.X(i), xBefore(i) * 0.1) << i;
    EXPECT_EQ(store.X(122), 0.0);
    EXPECT_DOUBLE_EQ(p.s.formOption.Limits.Xmax, 0.03);

    for (int k = 0; k < 4; ++k) p.Run("mnuNextCurve");
    p.Run("mnuTime");
    EXPECT_EQ(p.Results(), (Lines{"Curve Number is  1 ", "Curve Number is  2 ",
                                  "Curve Number is  3 ", "Curve Number is  1 ", "time =  2 s"}));
    EXPECT_TRUE(p.s.resultText.Visible());
    p.Run("mnuClear");
    EXPECT_TRUE(p.Results().empty());
}

TEST(Commands, NextCurveWithOneCurveStaysAndTimeBeforeAnyRunIsEmpty) {
    Program p;
    p.Run("mnuTime");
    p.clock.readings = {0.0, 0.0};
    p.Run("mnuSimulate");
    p.Run("mnuNextCurve");
    p.Run("mnuNextCurve");
    EXPECT_EQ(p.Results(), (Lines{"time = s", "Curve Number is  1 ", "Curve Number is  1 "}));
}

TEST(Commands, ElapsedTimeAcrossMidnightIsPositive) {
    struct Case {
        double start, end, elapsed;
    };
    const Case cases[] = {{86399.5, 1.0, 1.5}, {100.0, 100.0, 0.0}, {3600.0, 3612.5, 12.5}};
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(ElapsedSeconds(k.start, k.end), k.elapsed);
    Program p;
    p.clock.readings = {86399.0, 0.5};
    p.Run("mnuSimulate");
    EXPECT_DOUBLE_EQ(*p.s.params.ElapsedTime, 1.5);
}

TEST(Commands, ScalingThatOverflowsLeavesTheCurveAndSaysWhy) {
    Program p;
    p.Run("mnuSimulate");
    CurveStore& store = *p.s.store;
    store.Y(5, 1) = 1e306;
    const auto before = store.Y;
    int drawings = p.plot.Drawings();
    p.Run("mnu1000Y");
    EXPECT_TRUE(store.Y == before);
    EXPECT_EQ(p.plot.Drawings(), drawings);
    EXPECT_EQ(p.messages.messages, Lines{"1000Y Error: Overflow"});
}

TEST(Commands, AboutClearsItsWindowAndPrintsTheVersion) {
    Program p;
    p.Run("mnuAbout");
    p.Run("mnuAbout");
    const Lines& about = p.s.aboutText.Lines();
    ASSERT_EQ(about.size(), 5u);
    EXPECT_EQ(about[1], "Quelm 4.0");
    EXPECT_EQ(about[3], "Please read document QuelmDoc.htm for help.");
    EXPECT_EQ(about[0], about[4]);
    EXPECT_EQ(about[0].find_first_not_of('*'), std::string::npos);
    EXPECT_TRUE(p.s.aboutText.Visible());
    EXPECT_TRUE(p.Results().empty());
}

TEST(Commands, TransformsChangeTheCurrentCurveAndRedraw) {
    Program p;
    p.s.formOption.overlap.SetValue(true);
    p.Run("mnuSimulate");
    p.Run("mnuSimulate");
    CurveStore& store = *p.s.store;
    const auto original = store.Y;

    p.Run("mnuIntegral");
    p.Run("mnuSemi");
    const auto twoSteps = store.Y;
    store.Y = original;
    int drawings = p.plot.Drawings();
    p.Run("mnuSemiInte");
    EXPECT_TRUE(store.Y == twoSteps);
    EXPECT_EQ(p.plot.Drawings(), drawings + 1);
    for (int i = 1; i <= 121; ++i) ASSERT_EQ(store.Y(i, 1), original(i, 1)) << i;
    EXPECT_NE(store.Y(61, 2), original(61, 2));

    store.Y = original;
    p.Run("mnuDerivative");
    EXPECT_LT(store.Y(61, 2), 0.0);  // the falling side of the peak, scanned downwards
    EXPECT_TRUE(p.messages.messages.empty());
}

TEST(Commands, TransformThatFailsLeavesTheCurveAsItWas) {
    Program p;
    p.Run("mnuSimulate");
    CurveStore& store = *p.s.store;
    store.X(2) = store.X(1);  // no step: the semi-derivative cannot divide
    const auto before = store.Y;
    const int drawings = p.plot.Drawings();
    for (const char* item : {"mnuSemiInte", "mnuSemi", "mnuDerivative"}) p.Run(item);
    EXPECT_TRUE(store.Y == before);
    EXPECT_EQ(p.plot.Drawings(), drawings);
    EXPECT_EQ(p.messages.messages, (Lines{"Semi-intergrate Error: Division by zero",
                                          "Semi-differentiate Error: Division by zero",
                                          "Differentiate Error: Division by zero"}));
}

// The same script on the real simulation of the start-up experiment (a digital linear sweep
// of A + e = B from 0.3 V to -0.3 V).
TEST(Commands, ScriptOnTheStartUpSimulation) {
    MessageLog messages;
    ScriptedClock clock;
    RecordingSurface plot;
    ProgramState s{Platform{&messages, nullptr, &clock, nullptr, &plot}};
    s.formOption.overlap.SetValue(true);
    clock.readings = {50.0, 50.5, 60.0, 60.5, 70.0, 70.75};
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(s.RunCommand("mnuSimulate"));
    ASSERT_TRUE(messages.messages.empty()) << messages.messages.front();
    CurveStore& store = *s.store;
    EXPECT_EQ(store.NP, 121);
    EXPECT_EQ(store.CurveCount, 3);
    EXPECT_DOUBLE_EQ(store.X(1), 0.3);
    EXPECT_DOUBLE_EQ(store.X(121), -0.3);
    double peak = 0.0;
    for (int i = 1; i <= 121; ++i) peak = std::max(peak, store.Y(i, 3));
    EXPECT_GT(peak, 1e-7);  // a reduction current flows
    EXPECT_TRUE(s.menuBar.Available("mnuNextCurve"));
    EXPECT_EQ(plot.Drawings(), 3);
    // The y axis in the unit that keeps the peak at 1 to 999.
    const char* unit = peak >= 1e-6 ? "I /µA" : "I /nA";
    EXPECT_TRUE(HasText(plot, unit)) << unit;

    const auto y = store.Y;
    for (const char* item : {"mnuMinusY", "mnuMinusY", "mnu01X"}) ASSERT_TRUE(s.RunCommand(item));
    EXPECT_TRUE(store.Y == y);
    EXPECT_DOUBLE_EQ(store.X(1), 0.03);
    EXPECT_EQ(plot.Drawings(), 6);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(s.RunCommand("mnuNextCurve"));
    ASSERT_TRUE(s.RunCommand("mnuTime"));
    // The time, and the digital engine's work behind it.
    EXPECT_EQ(
        s.resultText.Lines(),
        (Lines{"Curve Number is  1 ", "Curve Number is  2 ", "Curve Number is  3 ",
               "Curve Number is  1 ", "time =  .75 s",
               "steps = 260, factorisations = 22, Newton iterations = 0, rejected steps = 0"}));
}

class CommandFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() /
            ("quelm_commands_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
};

TEST_F(CommandFiles, ExportThenImportAddsTheCurveAndOpensTheMenus) {
    Program writer;
    writer.Run("mnuSimulate");
    writer.files.names = {Path("curve.csv")};
    writer.Run("mnuExport");

    Program reader;
    reader.files.names = {"", Path("curve.csv")};
    reader.Run("mnuImport");  // cancelled: an error, nothing opens
    EXPECT_FALSE(reader.s.menuBar.Available("mnuPlot"));
    EXPECT_EQ(reader.plot.Drawings(), 0);
    ASSERT_EQ(reader.messages.messages.size(), 1u);
    EXPECT_EQ(reader.messages.messages[0].rfind("ReadData Error: ", 0), 0u);

    reader.Run("mnuImport");
    EXPECT_TRUE(reader.s.menuBar.Available("mnuPlot"));
    EXPECT_EQ(reader.plot.Drawings(), 1);
    EXPECT_TRUE(reader.s.resultText.Visible());
    EXPECT_EQ(reader.s.store->NP, 121);
    EXPECT_NEAR(reader.s.store->Y(61, 1), writer.s.store->Y(61, 1), 1e-14 * 1e-5);  // 15 digits
    EXPECT_EQ(reader.s.formIns.Estart.Text(), ".3");
    EXPECT_EQ(reader.s.formIns.Estep.Text(), NumberText(std::abs(writer.s.store->X(2) - 0.3)));
    EXPECT_EQ(reader.files.filters, (Lines{"csv|*.csv|all|*.*", "csv|*.csv|all|*.*"}));
}

TEST_F(CommandFiles, SaveWritesTheParameterReportOfTheLastTransfer) {
    auto lines = [](const std::string& text) {
        Lines result;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            result.push_back(text.substr(at, end - at));
        return result;
    };
    Program p;
    p.files.names = {Path("start.par")};
    p.Run("mnuSave");  // before any simulation only the electrode is known
    Lines start = lines(Read(Path("start.par")));
    ASSERT_EQ(start.size(), 30u);
    EXPECT_EQ((Lines(start.begin(), start.begin() + 8)),
              (Lines{"Technique :", "", "Mechisim :", "", "Electorde", " 1 ", "E start :", ""}));
    EXPECT_EQ(start[25], " 0 ");
    EXPECT_EQ(
        (Lines(start.end() - 4, start.end())),
        (Lines{"Simulation :", "", "Current sign :", "reduction (cathodic) current positive"}));

    p.Run("mnuSimulate");
    p.s.formIns.Estart.SetText("0.5");  // typed after the simulation: not in the report
    p.files.names = {Path("run.par"), ""};
    p.Run("mnuSave");
    p.Run("mnuSave");  // cancelled: nothing more is written
    Lines run = lines(Read(Path("run.par")));
    ASSERT_EQ(run.size(), 62u);
    EXPECT_EQ((Lines(run.end() - 4, run.end() - 2)),
              (Lines{"Simulation :", "digital simulation, accurate engine"}));
    // Digital at start-up: the user's own scheme A + 1e = B, mechanism 0.
    EXPECT_EQ((Lines(run.begin(), run.begin() + 10)),
              (Lines{"Technique :", " 1 ", "Mechisim :", " 0 ", "Electorde", " 1 ",
                     "E start :", " .3 ", "E end :", "-.3 "}));
    EXPECT_EQ((Lines(run.begin() + 22, run.begin() + 28)),
              (Lines{"No. OF DATA :", " 121 ", "NUMBER OF SPECIES :", " 2 ", "Species ", " 1 "}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator{}),
              2);
    EXPECT_EQ(p.files.filters, (Lines(3, "parameter (*.par)|*.par|all|*.*")));
    EXPECT_TRUE(p.messages.messages.empty());
}

TEST_F(CommandFiles, ExportPlotWritesTheDrawingAsSvg) {
    Program p;
    p.files.names = {Path("empty.svg")};
    p.Run("mnuExportPlot");  // nothing simulated: no data, no file
    EXPECT_EQ(p.messages.messages, Lines{"Error: No data!"});
    EXPECT_FALSE(std::filesystem::exists(Path("empty.svg")));

    p.Run("mnuSimulate");
    p.s.plotView.SetSize(900, 500);  // the plot window's size
    p.files.names = {Path("plot.svg"), ""};
    p.Run("mnuExportPlot");
    p.Run("mnuExportPlot");  // cancelled
    std::string svg = Read(Path("plot.svg"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"900\" height=\"500\""), std::string::npos);
    EXPECT_NE(svg.find(">I /µA</text>"), std::string::npos);
    EXPECT_NE(svg.find(">E /V</text>"), std::string::npos);
    EXPECT_EQ(p.files.filters.back(), "svg|*.svg|png|*.png|pdf|*.pdf|all|*.*");

    // A PNG is made from the desktop's plot window; without one nothing is written.
    p.files.names = {Path("plot.PNG")};
    p.Run("mnuExportPlot");
    EXPECT_EQ(p.messages.messages.back(), WriteErrorMessage("Export Plot", Path("plot.PNG"),
                                                            kPngNeedsWindow));
    EXPECT_FALSE(std::filesystem::exists(Path("plot.PNG")));

    p.files.names = {Path("no_such_folder/plot.svg")};
    p.Run("mnuExportPlot");
    EXPECT_EQ(p.messages.messages.back(),
              "Export Plot Error: cannot write " + Path("no_such_folder/plot.svg") +
                  ": No such file or directory.");
}

TEST(Commands, CopyPrintExitAndOption) {
    Program p;
    p.Run("mnuCopyto");
    p.Run("mnuPrint");
    p.Run("mnuPrint");
    EXPECT_EQ(p.output.copies, 1);
    EXPECT_EQ(p.output.prints, 2);
    CountingHost host(p.s);
    p.Run("mnuExit");
    EXPECT_EQ(host.exits, 1);
    p.Run("mnuOption");
    EXPECT_TRUE(p.s.formOption.Visible());
}

}  // namespace
}  // namespace quelm
