#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "files/csv.h"
#include "files_test_support.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using testing::RecordingMessageBox;
using testing::ScriptedFileDialog;

class CsvFiles : public testing::ScratchFolder {
  protected:
    // Receives the start potential and step as the text an import passes to its callback; the
    // count shows whether a failed import called it at all.
    struct WriteBack {
        int calls = 0;
        std::string estart, estep;
    };

    // An empty answer stands for a cancelled dialog; otherwise it is the path to read. The
    // messages and result lines are not cleared here, so they add up over several imports in one
    // test.
    bool Import(CurveStore& s, const std::string& answer, bool overlap = false) {
        dialog.answers = {answer};
        // The callback captures this, which is sound because the context is used within this call,
        // while the fixture is alive.
        ImportContext context{dialog,
                              messages,
                              result,
                              false,
                              overlap,
                              [this](const std::string& a, const std::string& b) {
                                  ++writeBack.calls;
                                  writeBack.estart = a;
                                  writeBack.estep = b;
                              }};
        return ImportCurve(s, context);
    }
    void Export(const CurveStore& s, const std::string& answer) {
        dialog.answers = {answer};
        ExportCurve(s, dialog, messages);
    }

    // A curve like a simulation leaves it: 121 points from .3 V down in 5 mV steps.
    static void FillSweep(CurveStore& s, int column) {
        for (int i = 1; i <= 121; ++i) {
            s.X(i) = 0.3 - 0.005 * (i - 1);
            // Mixes a sine with a fraction so that the currents need many digits, which a round
            // trip through text could lose.
            s.Y(i, column) = -3.7e-6 * std::sin(0.37 * i) + 1.0 / (7.0 + i) * 1e-5;
        }
        s.NP = 121;
        s.FirstPoint = 1;
        s.LastPoint = 121;
        // The filled column becomes the current and last curve; columns before it are counted but
        // get no values here.
        s.CurrentCurve = s.CurveCount = s.StoredCurveCount = column;
    }

    ScriptedFileDialog dialog;
    RecordingMessageBox messages;
    ResultText result;
    WriteBack writeBack;
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
};

// A number takes a blank or a minus in front and a blank behind, and the value after the comma
// starts at the next print zone. " .3 ," fills five columns, so nine blanks lead to column 15. The
// long number's field ends at column 19, past that zone, so the value starts at column 29.
TEST_F(CsvFiles, ExportWritesTheExactLineLayout) {
    store->X(1) = 0.3;
    store->Y(1, 2) = -0.5;
    store->X(2) = -1.23456789012345;  // the comma passes column 15: next zone at column 29
    store->Y(2, 2) = 1e-6;
    store->X(3) = 0;
    store->Y(3, 2) = 12.5;
    store->FirstPoint = 1;
    store->LastPoint = 3;
    // Selects column 2 for writing; column 1 has no values set here.
    store->CurrentCurve = 2;
    Export(*store, PathOf("curve.csv"));
    EXPECT_EQ(ReadText("curve.csv"),
              " .3 ,         -.5 \r\n"                   // nine blanks to column 15
              "-1.23456789012345 ,          1E-06 \r\n"  // column 29
              " 0 ,           12.5 \r\n");
    EXPECT_EQ(dialog.filters, std::vector<std::string>{"csv|*.csv|all|*.*"});
    EXPECT_EQ(CsvLine(0.3, -0.5), std::string(" .3 ,") + std::string(9, ' ') + "-.5 \r\n");
}

TEST_F(CsvFiles, ExportThenImportReproducesTheCurve) {
    FillSweep(*store, 1);
    Export(*store, PathOf("sweep.csv"));

    auto back = std::make_unique<CurveStore>();
    ASSERT_TRUE(Import(*back, PathOf("sweep.csv")));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(back->NP, 121);
    EXPECT_EQ(back->FirstPoint, 1);
    EXPECT_EQ(back->LastPoint, 121);
    EXPECT_EQ(back->CurrentCurve, 1);
    EXPECT_EQ(back->Origin(1), CurveOrigin::kImported);
    EXPECT_EQ(back->Info(1).Name, "sweep.csv");
    EXPECT_EQ(back->Info(1).Experiment.Estart, 0.3);
    // The end and step are worked out from the points read, hence the tolerance, and the step is
    // positive although the potential falls.
    EXPECT_NEAR(back->Info(1).Experiment.Eend, -0.3, 1e-12);
    EXPECT_NEAR(back->Info(1).Experiment.Estep, 0.005, 1e-12);
    EXPECT_EQ(back->Info(1).Experiment.ScanMode, 0.5);
    EXPECT_EQ(back->Info(1).Experiment.NP, 121);
    for (int i = 1; i <= 121; ++i) {
        // The bound is relative, about the fifteenth digit, with a tiny floor for the potential
        // near 0 V in the middle of the sweep.
        EXPECT_NEAR(back->X(i), store->X(i), 5e-15 * std::fabs(store->X(i)) + 1e-300) << i;
        EXPECT_NEAR(back->Y(i, 1), store->Y(i, 1), 5e-15 * std::fabs(store->Y(i, 1))) << i;
    }
    EXPECT_EQ(result.Lines(), (std::vector<std::string>{
                                  "Number of data point =       121 ",
                                  "E step =       .005 ",
                              }));
    EXPECT_EQ(writeBack.calls, 1);
    // The callback gets the same style of number text as the file, without a zero before the
    // point.
    EXPECT_EQ(writeBack.estart, ".3");
    EXPECT_EQ(writeBack.estep, ".005");
}

TEST_F(CsvFiles, ExportedNumbersReadBackToTheSameDoubles) {
    // The extreme doubles as values; the potentials a programme of uneven digits (an outlier
    // potential is refused by the import, and so by the export).
    const double values[] = {std::numeric_limits<double>::max(), 0.1 + 0.2, 1.0 / 3,
                             -std::numeric_limits<double>::denorm_min(), 0.3};
    int n = 0;
    for (double v : values) {
        ++n;
        // Steps of about 1/3 V keep the potentials within the outlier rule while using the full
        // length of a double. The fourth gets 1e-15 more, a few units in its last place, which
        // shorter text would lose.
        store->X(n) = 0.1 + 0.2 + n / 3.0 + (n == 4 ? 1e-15 : 0.0);
        store->Y(n, 1) = -v;
    }
    store->FirstPoint = 1;
    store->LastPoint = store->NP = n;
    store->CurrentCurve = 1;
    Export(*store, PathOf("edge.csv"));
    auto back = std::make_unique<CurveStore>();
    // The message is evaluated just when the assertion fails, so at(0) does not throw on the empty
    // list after a good import.
    ASSERT_TRUE(Import(*back, PathOf("edge.csv"))) << messages.texts.at(0);
    for (int i = 1; i <= n; ++i) {
        // Exact equality, unlike the round trip above: the text must carry enough digits to
        // identify the double.
        EXPECT_EQ(back->X(i), store->X(i)) << i;
        EXPECT_EQ(back->Y(i, 1), store->Y(i, 1)) << i;
    }
    EXPECT_EQ(ReadNumber(writeBack.estart), store->X(1));  // the start reads back too
}

TEST_F(CsvFiles, ImportPlacesTheCurveByTheSlotRule) {
    struct Case {
        bool overlap;
        int curvesBefore;
        int column;
    };
    // Without overlap the curve goes to column 1 whatever was there. With overlap it goes after
    // the existing ones, so 2 leads to column 3, until five are held; then it starts again at
    // column 1 and the count drops to 1.
    const Case cases[] = {{false, 3, 1}, {true, 0, 1}, {true, 2, 3}, {true, 4, 5}, {true, 5, 1}};
    WriteText("two.csv", ".3,1\r\n.2,2\r\n");
    for (const auto& c : cases) {
        // A fresh store per case, so that a column filled by an earlier import cannot satisfy the
        // checks.
        auto s = std::make_unique<CurveStore>();
        s->CurveCount = s->CurrentCurve = s->StoredCurveCount = c.curvesBefore;
        ASSERT_TRUE(Import(*s, PathOf("two.csv"), c.overlap));
        EXPECT_EQ(s->CurrentCurve, c.column);
        EXPECT_EQ(s->CurveCount, c.column);
        EXPECT_EQ(s->Y(2, c.column), 2.0);
        EXPECT_EQ(s->Origin(c.column), CurveOrigin::kImported);
    }
}

TEST_F(CsvFiles, ImportAcceptsFreeFieldLayouts) {
    struct Case {
        const char* content;
        std::vector<double> x, y;
    };
    // The byte-order mark is a string literal of its own because a hex escape would otherwise run
    // on into the "1e" of the first number.
    const Case cases[] = {
        {" .3 ,         -.5 \r\n .295 ,        -.25 \r\n", {0.3, 0.295}, {-0.5, -0.25}},
        {"1,2\n3,4", {1, 3}, {2, 4}},                  // LF only, no final line end
        {"1,2\r3,4\r", {1, 3}, {2, 4}},                // CR only
        {"\n1,2\n  \n\t3 , 4\t\n\n", {1, 3}, {2, 4}},  // blank lines and blanks around fields
        {"\xEF\xBB\xBF"
         "1e-3,2E+2\n-1.5e-3,-.5\n",
         {0.001, -0.0015},
         {200, -0.5}},
    };
    for (const auto& c : cases) {
        WriteText("in.csv", c.content);
        auto s = std::make_unique<CurveStore>();
        ASSERT_TRUE(Import(*s, PathOf("in.csv"))) << c.content << messages.texts.back();
        ASSERT_EQ(s->NP, static_cast<int>(c.x.size()));
        // The store counts points from 1 and the expected vectors from 0.
        for (int k = 1; k <= s->NP; ++k) {
            EXPECT_EQ(s->X(k), c.x[k - 1]) << c.content;
            EXPECT_EQ(s->Y(k, 1), c.y[k - 1]) << c.content;
        }
    }
}

TEST_F(CsvFiles, ImportTakesExactlyFourThousandPoints) {
    std::string content;
    // Potentials rise by 1 V per line, a regular step that the outlier rule accepts. One more line
    // is refused in the next test.
    for (int i = 1; i <= 4000; ++i) content += std::to_string(i) + ",1\r\n";
    WriteText("full.csv", content);
    ASSERT_TRUE(Import(*store, PathOf("full.csv")));
    EXPECT_EQ(store->NP, 4000);
    EXPECT_EQ(store->X(4000), 4000.0);
}

TEST_F(CsvFiles, EveryImportFailureReportsAndChangesNothing) {
    std::string tooMany;
    for (int i = 1; i <= 4001; ++i) tooMany += std::to_string(i) + ",1\r\n";
    struct Case {
        const char* name;  // file to import; "" cancels, "missing.csv" is never written
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"", "", "ReadData Error: no file chosen"},
        {"missing.csv", "",
         "ReadData Error: cannot open " + PathOf("missing.csv") + ": No such file or directory"},
        {"header.csv", "E,I\r\n.3,1\r\n.2,2\r\n", "ReadData Error: Type mismatch in line 1"},
        {"text.csv", ".3,1\r\n.2,abc\r\n", "ReadData Error: Type mismatch in line 2"},
        {"empty_field.csv", ".3,1\r\n.2,\r\n", "ReadData Error: Type mismatch in line 2"},
        {"huge.csv", ".3,1\r\n.2,1e999\r\n", "ReadData Error: Overflow in line 2"},
        // A line holds one point: one number, or three, is refused with the line's number.
        {"three.csv", ".3,1,7\r\n.2,2,8\r\n",
         "ReadData Error: line 1 holds 3 numbers; every line of a curve file holds two: the "
         "potential and the value"},
        {"one.csv", "1\n2\n3\n4\n",
         "ReadData Error: line 1 holds 1 number; every line of a curve file holds two: the "
         "potential and the value"},
        {"two_points.csv", ".3,1\r\n.2,2,.1,3\r\n",
         "ReadData Error: line 2 holds 4 numbers; every line of a curve file holds two: the "
         "potential and the value"},
        {"odd.csv", ".3,1\r\n.2,2\r\n.1\r\n",
         "ReadData Error: Input past end of file: the last point has no second number"},
        {"empty.csv", "", "ReadData Error: the file holds fewer than two data points"},
        {"single.csv", ".3,1\r\n", "ReadData Error: the file holds fewer than two data points"},
        {"wide.csv", "1e308,1\r\n-1e308,2\r\n", "ReadData Error: Overflow"},
        {"equal_step.csv", ".3,1\r\n.3,2\r\n.2,3\r\n",  // E step would be 0 in the dialog
         "ReadData Error: the first two potentials are equal, so the potential step would be 0"},
        {"long.csv", std::string(5000, '1') + ",1\r\n.2,2\r\n",
         "ReadData Error: Type mismatch in line 1"},
        {"many.csv", tooMany, "ReadData Error: Subscript out of range"},
        // One outlier potential would make the programme's span and step (E step 2.1e307).
        {"outlier.csv", ".3,1\r\n.2,2\r\n\r\n2.1e307,3\r\n.0,4\r\n-.1,5\r\n-.2,6\r\n-.3,7\r\n",
         "ReadData Error: line 4: the potential 2.1E+307 lies 2.1E+307 V from the one before, "
         "more than ten times the file's usual step of .1 V: not a point of a potential "
         "programme"},
    };
    for (const auto& c : cases) {
        if (std::string(c.name) != "" && std::string(c.name) != "missing.csv")
            WriteText(c.name, c.content);
        auto s = std::make_unique<CurveStore>();
        FillSweep(*s, 2);
        // A range of 5 to 100 within 121 points is one that a completed import would not leave, so
        // a partly applied change shows up.
        s->FirstPoint = 5;
        s->LastPoint = 100;
        s->Origin(2) = CurveOrigin::kSimulated;
        // A full copy, taken after the last change to the store, for comparing the whole arrays
        // below.
        auto before = std::make_unique<CurveStore>(*s);
        messages.texts.clear();

        // An empty name must reach the dialog as an empty answer; PathOf would turn it into a path
        // in the scratch folder. Overlap is on, so a wrongly accepted file would raise the curve
        // count from 2 to 3.
        EXPECT_FALSE(Import(*s, c.name[0] ? PathOf(c.name) : "", true)) << c.name;
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.name;
        EXPECT_TRUE(s->X == before->X && s->Y == before->Y) << c.name;
        EXPECT_EQ(s->NP, 121) << c.name;
        EXPECT_EQ(s->FirstPoint, 5) << c.name;
        EXPECT_EQ(s->LastPoint, 100) << c.name;
        EXPECT_EQ(s->CurveCount, 2) << c.name;
        EXPECT_EQ(s->CurrentCurve, 2) << c.name;
        EXPECT_EQ(s->Origin, before->Origin) << c.name;
    }
    // Checked after the loop because neither is cleared between cases: no failure wrote a result
    // line or called back.
    EXPECT_TRUE(result.Lines().empty());
    EXPECT_EQ(writeBack.calls, 0);
}

TEST_F(CsvFiles, ExportFailuresAreReportedWithTheReasonAndKeepTheExistingFile) {
    FillSweep(*store, 1);
    WriteText("kept.csv", "keep me\r\n");

    Export(*store, "");  // cancelled: nothing to say
    EXPECT_TRUE(messages.texts.empty());
    store->LastPoint = 4001;  // an index beyond the store, found halfway through
    Export(*store, PathOf("kept.csv"));
    EXPECT_EQ(ReadText("kept.csv"), "keep me\r\n");

    // A value the import would refuse (an infinite current, an outlier potential) is never
    // written.
    store->LastPoint = 121;
    store->Y(7, 1) = -std::numeric_limits<double>::infinity();
    Export(*store, PathOf("kept.csv"));
    // Makes the value finite again so that the next export fails because of its potential alone.
    store->Y(7, 1) = 1.0;
    const double potential = store->X(9);
    store->X(9) = 1e300;
    Export(*store, PathOf("kept.csv"));
    store->X(9) = potential;
    EXPECT_EQ(ReadText("kept.csv"), "keep me\r\n");
    // With no current curve the two exports that follow must still report what is wrong with the
    // path.
    store->CurrentCurve = 0;
    Export(*store, PathOf("no_such_folder/x.csv"));
    std::filesystem::create_directory(PathOf("a_folder"));
    Export(*store, PathOf("a_folder"));  // a folder is not replaced by a file
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("a_folder")));
    // A file left behind by one of the failed writes would raise this count.
    EXPECT_EQ(FolderNames().size(), 2u);  // kept.csv and a_folder, no temporary files
    // Five messages for six exports, in the order of the calls: the cancelled one adds none.
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{
                  "Export Error: cannot write " + PathOf("kept.csv") + ": Subscript out of range.",
                  "Export Error: cannot write " + PathOf("kept.csv") +
                      ": point 7 is not a finite number (-Inf), so the file could not be read "
                      "back.",
                  "Export Error: cannot write " + PathOf("kept.csv") +
                      ": line 9: the potential 1E+300 lies 1E+300 V from the one before, more "
                      "than ten times the file's usual step of .005 V: not a point of a potential "
                      "programme.",
                  "Export Error: cannot write " + PathOf("no_such_folder/x.csv") +
                      ": No such file or directory.",
                  "Export Error: cannot write " + PathOf("a_folder") + ": Is a directory."}));
}

TEST_F(CsvFiles, ExportReplacesAnExistingFileWhole) {
    // Far longer than the new content, so writing over its start without cutting the rest would
    // leave a tail of x.
    WriteText("old.csv", std::string(10000, 'x'));
    store->X(1) = 0.3;
    store->Y(1, 1) = -0.5;
    store->FirstPoint = store->LastPoint = store->CurrentCurve = 1;
    Export(*store, PathOf("old.csv"));
    EXPECT_EQ(ReadText("old.csv"), CsvLine(0.3, -0.5));

    store->FirstPoint = 2;  // an empty range writes an empty file
    Export(*store, PathOf("old.csv"));
    EXPECT_EQ(ReadText("old.csv"), "");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.csv"});
}

// Renaming a finished file onto the link's own path would replace the link and leave the target
// old, so the export has to follow the link first.
TEST_F(CsvFiles, ExportThroughALinkReplacesItsTarget) {
    WriteText("target.csv", "old\r\n");
    std::filesystem::create_symlink(PathOf("target.csv"), PathOf("link.csv"));
    store->X(1) = 1;
    store->Y(1, 1) = 2;
    store->FirstPoint = store->LastPoint = store->CurrentCurve = 1;
    Export(*store, PathOf("link.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.csv")));
    EXPECT_EQ(ReadText("target.csv"), CsvLine(1, 2));
}

}  // namespace
}  // namespace quelm
