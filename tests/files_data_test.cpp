// The instrument-file readers and the preparation of a measured cycle, on small fixtures
// written from each format's published layout (tests/data/import).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/measured_curve.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/tests/data/import/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every fixture holds the same cycle: 0.2 V down to -0.2 V and back in 50 mV steps, 17
// points, current j = 0..16 of 1e-7 (j + 1) A reduction positive on the way down and negative
// on the way back (scaled by the cycle number where a file has two).
double Current(int j, double scale) {
    return scale * 1e-7 * (j + 1) * (j < 9 ? 1 : -1);
}

// The curve as the store holds it: 9 points out, the vertex again, 8 points back.
std::vector<double> ExpectedCycle(double scale) {
    std::vector<double> y;
    for (int j = 0; j <= 8; ++j) y.push_back(Current(j, scale));
    for (int j = 8; j <= 16; ++j) y.push_back(Current(j, scale));
    return y;
}

TEST(DataFiles, EachFormatImportsPotentialsCurrentsCycleAndProgramme) {
    struct Case {
        const char* file;
        const char* format;
        std::size_t segments;
        std::size_t segment;  // the one imported
        double scale;         // the currents of that segment
        double scanRate;      // 0: the file gives none
    };
    const Case cases[] = {
        {"chi_cv.txt", "CH Instruments text", 1, 0, 1.0, 0.1},
        {"eclab_cv.mpt", "EC-Lab text (.mpt)", 2, 0, 1.0, 0.1},
        {"eclab_cv.mpt", "EC-Lab text (.mpt)", 2, 1, 2.0, 0.1},
        {"gamry_cv.DTA", "Gamry (.DTA)", 2, 1, 2.0, 0.1},
        {"nova_cv.txt", "Autolab NOVA text", 1, 0, 1.0, 0.1},
        {"pstrace_cv.csv", "PalmSens PSTrace CSV", 2, 0, 1.0, 0.0},
        {"header_mv_na.csv", "delimited text", 1, 0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " segment " + std::to_string(c.segment));
        const DataTable t = ParseDataFile(Fixture(c.file));
        EXPECT_EQ(t.format, c.format);
        ASSERT_EQ(t.segments.size(), c.segments);
        CurveChoice choice{t.potentialColumn, t.currentColumn, c.segment, false};
        // The whole programme on the file's own 17 points: a ramp down and one back from a
        // step past the vertex; a staircase of the file's step, sampled as the dialog says.
        {
            const PreparedCurve w = PrepareMeasuredCurve(t, choice, 4000);
            ASSERT_EQ(w.y.size(), 17u);
            for (std::size_t k = 0; k < 17; ++k) {
                EXPECT_NEAR(w.y[k], Current(int(k), c.scale), 1e-9 * std::fabs(w.y[k])) << k;
                const double e = k < 9 ? 0.2 - 0.05 * double(k) : -0.2 + 0.05 * double(k - 8);
                EXPECT_NEAR(w.x[k], e, 1e-12) << k;
            }
            ASSERT_EQ(w.experiment.Segments.size(), 2u);
            EXPECT_NEAR(w.experiment.Segments[1].Ebegin, -0.15, 1e-12);
            EXPECT_NEAR(w.experiment.Segments[1].Eend, 0.2, 1e-12);
            EXPECT_EQ(w.experiment.PointsPerSweep, 9);
            EXPECT_EQ(w.experiment.Waveform, SweepWaveform::kStaircase);
            EXPECT_EQ(w.experiment.Sampling, StepSampling::kEndOfStep);
            EXPECT_NE(w.waveformNote.find("staircase of 50 mV steps"), std::string::npos)
                << w.waveformNote;
            EXPECT_FALSE(w.cut);
            // CH Instruments' "Quiet Time (sec) = 2": the rest before the first point.
            EXPECT_EQ(w.experiment.RestTime,
                      c.format == std::string("CH Instruments text") ? 2.0 : 0.0);
        }
        choice.cutToScanMode = true;  // as earlier imports did
        const PreparedCurve m = PrepareMeasuredCurve(t, choice, 4000);
        const std::vector<double> want = ExpectedCycle(c.scale);
        ASSERT_EQ(m.y.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(m.y[k], want[k], 1e-9 * std::fabs(want[k])) << k;
            const double e = k < 9 ? 0.2 - 0.05 * double(k) : -0.2 + 0.05 * double(k - 9);
            EXPECT_NEAR(m.x[k], e, 1e-12) << k;
        }
        EXPECT_EQ(m.experiment.Estart, 0.2);
        EXPECT_EQ(m.experiment.Eend, -0.2);
        EXPECT_NEAR(m.experiment.Estep, 0.05, 1e-15);
        EXPECT_EQ(m.experiment.ScanMode, 1.0);
        EXPECT_EQ(m.experiment.PointsPerSweep, 9);
        EXPECT_EQ(m.experiment.NP, 18);
        EXPECT_EQ(m.scanRateKnown, c.scanRate > 0);
        EXPECT_NEAR(m.experiment.ScanRate, c.scanRate, 1e-12);
        EXPECT_TRUE(m.notes.empty()) << m.notes.front();
    }
}

TEST(DataFiles, FlipTickAndAnOpenCycleImportedAsASingleSweep) {
    const DataTable t = ParseDataFile(Fixture("pstrace_cv.csv"));
    // Scan 2 stops at 0.0 V on its way back: the reverse sweep is left out, and said so.
    CurveChoice choice{t.potentialColumn, t.currentColumn, 1, true};
    choice.cutToScanMode = true;
    const PreparedCurve m = PrepareMeasuredCurve(t, choice, 4000);
    ASSERT_EQ(m.y.size(), 9u);
    for (int j = 0; j < 9; ++j) EXPECT_NEAR(m.y[std::size_t(j)], -Current(j, 2.0), 1e-18);
    EXPECT_EQ(m.experiment.ScanMode, 0.5);
    EXPECT_TRUE(m.cut);
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_NE(m.notes[0].find("Left out: the reverse sweep, which stops at 0 V"), std::string::npos)
        << m.notes[0];

    const DataTable sweep = ParseDataFile(Fixture("plain_sweep.txt"));
    EXPECT_EQ(sweep.columns[0].name, "column 1");
    const PreparedCurve s = PrepareMeasuredCurve(sweep, {0, 1, 0, false}, 4000);
    EXPECT_EQ(s.experiment.ScanMode, 0.5);
    EXPECT_TRUE(s.experiment.Segments.empty());  // one sweep: the single scan mode
    EXPECT_EQ(s.y.size(), 9u);
    EXPECT_NEAR(s.y[8], Current(8, 1.0), 1e-18);
}

TEST(DataFiles, BadFilesSayWhatIsWrongWithTheLine) {
    struct Case {
        const char* file;
        std::vector<const char*> words;
    };
    const Case cases[] = {
        {"bad_header_only.txt", {"a header but no rows of numbers"}},
        {"bad_mixed_separators.csv", {"line 4", "semicolon", "comma"}},
        {"bad_text_column.csv", {"fewer than two columns of numbers", "line 2, column 2: \"fc\" is text"}},
    };
    for (const Case& c : cases) {
        try {
            ParseDataFile(Fixture(c.file));
            ADD_FAILURE() << c.file << " was read";
        } catch (const RunError& e) {
            for (const char* w : c.words)
                EXPECT_NE(e.Description().find(w), std::string::npos)
                    << c.file << ": " << e.Description();
        }
    }
    // A Gamry table whose name line is empty names no columns (it once read past the end).
    try {
        ParseDataFile("EXPLAIN\r\nCURVE1\tTABLE\r\n\r\n\tV\tA\r\n\t1\t2\r\n");
        ADD_FAILURE() << "a table without columns was read";
    } catch (const RunError& e) {
        EXPECT_NE(e.Description().find("names no columns"), std::string::npos) << e.Description();
    }
    // An EC-Lab header count that is no count of lines (a negative one once cast into a size).
    const std::pair<const char*, const char*> counts[] = {
        {"-12", "does not say how many header lines"},
        {"0.5", "does not say how many header lines"},
        {"1e30", "inside its header of 1e30 lines"},
    };
    for (const auto& [count, words] : counts) {
        try {
            ParseDataFile(std::string("EC-Lab ASCII FILE\r\nNb header lines : ") + count +
                          "\r\n\r\nE/V\tI/mA\r\n0.1\t2\r\n");
            ADD_FAILURE() << count << " header lines were read";
        } catch (const RunError& e) {
            EXPECT_NE(e.Description().find(words), std::string::npos) << e.Description();
        }
    }
    for (const char* bytes : {"", "\n \n", "\x01\x00\x02"}) {
        EXPECT_THROW(ParseDataFile(std::string(bytes, bytes[0] == '\x01' ? 3 : std::strlen(bytes))),
                     RunError);
    }
}

// Ordinary damage of real files is tolerated and named: one small fixture per fault. A cut
// last line costs that line, with a note naming it, never the file; a number cut in its
// middle is never read as a shorter number.
TEST(DataFiles, OrdinaryDamageIsToleratedAndNamed) {
    const std::string rows = "0.2,1.000e-07\n0.15,2.000e-07\n0.1,3.000e-07\n";
    const std::string csv = "E/V,I/A\n" + rows;
    const std::string bom = "\xEF\xBB\xBF";
    std::string utf16 = "\xFF\xFE";
    for (char c : csv) utf16 += std::string{c, '\0'};
    utf16 += std::string("\xFF\xFE", 2) + std::string(6, '\0');  // a BOM after it, then padding
    const std::string nova =
        "Potential applied (V);Time (s);WE(1).Current (A);Current range;Scan\n"
        "0.2;0;1E-07;1 mA;1\n0.15;0.5;2E-07;1 mA;1\n0.1;1;3E-07;100 \xC2\xB5" "A;1\n";
    struct Case {
        const char* fault;
        std::string bytes;
        std::size_t rows;
        const char* note;  // in the table's notes; "" for none
    };
    const Case cases[] = {
        {"a byte-order mark after the last line", csv + bom + "\n", 3, ""},
        {"a byte-order mark alone on the last line", csv + bom, 3, ""},
        {"zero bytes padding the end", csv + std::string(512, '\0'), 3, ""},
        {"UTF-16 with a byte-order mark at its end and padding", utf16, 3, ""},
        {"a column of words among the numbers", nova, 3, ""},
        {"filler rows of empty scans", nova + ";;;;2\n;;;;3\n", 5,
         "Not offered: scan 2 and scan 3, which hold no point with both a potential and a current."},
        {"cut inside a number's exponent", csv + "-0.1,2.3e-", 3,
         "Left out: line 5, the last line, which the file ends part way through (\"2.3e-\" is "
         "not a number)."},
        {"cut just after a separator", csv + "-0.1,", 3, "line 5, the last line"},
        {"cut before its last field", csv + "-0.1", 3, "(it holds 1 of the 2 fields)"},
        {"cut in the middle of a number", csv + "-0.1,2.3", 3,
         "(\"2.3\" is written shorter than the numbers above it)"},
        {"cut inside the exponent's digits", csv + "-0.1,4.000e-0", 3, "line 5"},
        {"a whole last line without a line end", csv + "-0.1,4.000e-07", 4, ""},
        {"a whole last line written shorter but ended", csv + "-0.1,4e-7\n", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DataTable t;
        ASSERT_NO_THROW(t = ParseDataFile(c.bytes));
        EXPECT_EQ(t.rows, c.rows);
        const DataColumn& i = t.columns[std::size_t(t.currentColumn)];
        EXPECT_NEAR(i.values[2], 3e-7, 1e-20);
        if (c.rows == 4) {
            EXPECT_NEAR(i.values[3], 4e-7, 1e-20);
        }
        EXPECT_EQ(t.segments.size(), 1u);
        if (std::string(c.note).empty()) {
            EXPECT_TRUE(t.notes.empty()) << t.notes.front();
        } else {
            ASSERT_EQ(t.notes.size(), 1u);
            EXPECT_NE(t.notes[0].find(c.note), std::string::npos) << t.notes[0];
        }
    }
    // The column of words is named as text and not offered; the numbers around it are.
    const DataTable t = ParseDataFile(nova);
    EXPECT_EQ(t.format, "Autolab NOVA text");
    EXPECT_TRUE(t.columns[3].text);
    EXPECT_EQ(t.columns[std::size_t(t.currentColumn)].name, "WE(1).Current (A)");
    EXPECT_EQ(t.columns[std::size_t(t.potentialColumn)].name, "Potential applied (V)");
    // The fixture a cut file once refused whole: the six whole rows come in.
    EXPECT_EQ(ParseDataFile(Fixture("cut_inside_number.csv")).rows, 6u);
}

TEST(DataFiles, TextEncodingsDecodeToUtf8) {
    const std::string micro = "\xC2\xB5" "A \xC2\xB2";
    EXPECT_EQ(DecodeText("\xB5" "A \xB2"), micro);                   // Windows-1252
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xC2\xB5" "A \xC2\xB2"), micro);  // UTF-8 with BOM
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE\xB5\x00" "A\x00 \x00\xB2\x00", 10)), micro);
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\x00\xB5\x00" "A\x00 \x00\xB2", 10)), micro);
    EXPECT_EQ(DecodeText("\x80"), "\xE2\x82\xAC");  // the euro sign of Windows-1252
    EXPECT_THROW(DecodeText(std::string("\xFF\xFE\x41", 3)), RunError);
}

// Units, decimal marks and separators of plain delimited text.
TEST(DataFiles, DelimitedTextUnitsAndSeparators) {
    struct Case {
        const char* text;
        double e2, i2;  // the second row in V and A
    };
    const Case cases[] = {
        {"E/V,I/A\n0.1,1e-6\n0.2,2e-6\n0.3,3e-6\n", 0.2, 2e-6},
        {"Potential (mV)\tCurrent (mA)\n100\t1\n200\t2\n300\t3\n", 0.2, 2e-3},
        {"E [V];I [\xC2\xB5" "A]\n0,1;1,5\n0,2;2,5\n0,3;3,5\n", 0.2, 2.5e-6},
        {"E;I (uA)\n0.1;1\n;\n0.2;2\n0.3;3\n", 0.2, 2e-6},
        {"0.1 1e-9\n0.2   2e-9\n0.3 3e-9\n", 0.2, 2e-9},
    };
    for (const Case& c : cases) {
        const DataTable t = ParseDataFile(c.text);
        ASSERT_EQ(t.rows, 3u) << c.text;
        EXPECT_NEAR(t.columns[std::size_t(t.potentialColumn)].values[1], c.e2, 1e-15) << c.text;
        EXPECT_NEAR(t.columns[std::size_t(t.currentColumn)].values[1], c.i2, 1e-20) << c.text;
    }
}

TEST(DataFiles, ManyUnevenPointsAreResampledToFitTheStore) {
    // 6000 points of one cycle with steps that alternate between 0.6 and 1.4 times 0.2 mV.
    std::string text = "E/V,I/A\n";
    std::vector<double> e;
    double v = 0.3;
    for (int k = 0; k < 3000; ++k, v -= (k % 2 ? 0.6 : 1.4) * 2e-4) e.push_back(v);
    const double vertex = e.back();
    for (int k = 2998; k >= 0; --k) e.push_back(e[std::size_t(k)]);
    char row[64];
    for (double p : e) {
        std::snprintf(row, sizeof row, "%.9g,%.9g\n", p, 1e-6 * std::sin(30 * p));
        text += row;
    }
    const DataTable t = ParseDataFile(text);
    CurveChoice earlier{0, 1, 0, false};
    earlier.cutToScanMode = true;
    const PreparedCurve m = PrepareMeasuredCurve(t, earlier, 4000);
    EXPECT_TRUE(m.shrunk);
    EXPECT_EQ(m.experiment.NP, 4000);
    EXPECT_EQ(m.experiment.PointsPerSweep, 2000);
    EXPECT_NEAR(m.experiment.Eend, vertex, 1e-6);
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_NE(m.notes[0].find("Resampled: the 5999 points are more than the 4000"), std::string::npos)
        << m.notes[0];
    for (std::size_t k = 0; k < m.x.size(); k += 97)
        EXPECT_NEAR(m.y[k], 1e-6 * std::sin(30 * m.x[k]), 2e-9) << k;
}

// One broken point is refused with the file's line, in every layout (the lines of a Gamry
// file's second table and of a PSTrace file's second scan included): a potential beyond all
// the others (it would become the programme's start or vertex) and a potential or current
// that is no measured value (the store would overflow to -Inf, and the export write it).
TEST(DataFiles, AnOutlierOrAnOverflowingPointIsRefusedWithItsLine) {
    // The fixtures' cycle, point j of 17: "E<sep>I" with `spoiled` in place of point `at`.
    auto points = [](const std::string& prefix, char sep, int at, const std::string& spoiled) {
        std::string text;
        for (int j = 0; j < 17; ++j) {
            const double e = j <= 8 ? 0.2 - 0.05 * j : -0.2 + 0.05 * (j - 8);
            char row[64];
            std::snprintf(row, sizeof row, "%.2f%c%.1e", e, sep, Current(j, 1.0));
            text += prefix + (j == at ? spoiled : std::string(row)) + "\r\n";
        }
        return text;
    };
    const std::string csvHead = "E/V,I/A\r\n";
    const std::string gamryHead = "EXPLAIN\r\nCURVE1\tTABLE\r\n\tVf\tIm\r\n\tV\tA\r\n";
    const std::string gamry2 = "CURVE2\tTABLE\r\n\tVf\tIm\r\n\tV\tA\r\n";
    // PSTrace: two scans side by side, the second one point shorter.
    std::string pstrace =
        "Date and time measurement:,2026-12-18\r\nScan 1,,Scan 2,\r\n"
        "V,\xC2\xB5"
        "A,V,\xC2\xB5"
        "A\r\n";
    {
        const std::string a = points("", ',', -1, ""), b = points("", ',', 7, "9,-0.5");
        std::size_t i = 0, k = 0;
        for (int j = 0; j < 17; ++j) {
            const std::size_t ai = a.find("\r\n", i), bk = b.find("\r\n", k);
            pstrace += a.substr(i, ai - i) + "," + (j < 16 ? b.substr(k, bk - k) : ",") + "\r\n";
            i = ai + 2;
            k = bk + 2;
        }
    }
    const struct {
        const char* name;
        std::string text;
        std::size_t segment;
        std::string says;
    } cases[] = {
        {"an outlier potential", csvHead + points("", ',', 5, "5,6.0e-07"), 0,
         "line 7: the potential 5 V lies 4.8 V beyond all the other potentials of cycle 1, more "
         "than ten times its usual step of .05 V: not a point of a potential programme"},
        {"an outlier first potential", csvHead + points("", ',', 0, "-3,1.0e-07"), 0,
         "line 2: the potential -3 V lies 2.8 V beyond"},
        {"currents of +-1.7e308", csvHead + points("", ',', 4, "0.00,1.7e308"), 0,
         "line 6, column I/A: 1.7E+308 A is no measured value (the import takes magnitudes up to "
         "1e100)"},
        {"a potential of 1e200", csvHead + points("", ',', 9, "1e200,1.0e-07"), 0,
         "line 11, column E/V: 1E+200 V is no measured value"},
        {"Gamry's second table",
         gamryHead + points("\t", '\t', -1, "") + gamry2 + points("\t", '\t', 3, "7\t4.0e-07"), 1,
         "line 28: the potential 7 V"},
        {"PSTrace's second scan", pstrace, 1, "line 11: the potential 9 V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataTable t = ParseDataFile(c.text);
        ASSERT_GT(t.segments.size(), c.segment);
        try {
            PrepareMeasuredCurve(t, {t.potentialColumn, t.currentColumn, c.segment, false}, 4000);
            ADD_FAILURE() << "a curve was made";
        } catch (const RunError& e) {
            EXPECT_EQ(e.Description().rfind(c.says, 0), 0u) << e.Description();
        }
    }
    // The good cycle of each layout makes its curve.
    for (const std::string& text :
         {csvHead + points("", ',', -1, ""), gamryHead + points("\t", '\t', -1, "")})
        EXPECT_NO_THROW(PrepareMeasuredCurve(ParseDataFile(text), {0, 1, 0, false}, 4000));
}

TEST(DataFiles, EarlierImportsLeaveOutTheRestAndASweepPastTheStart) {
    // Rest at 0 V, then 0 -> 0.2 -> -0.2 -> 0: Quelm keeps 0 -> 0.2 -> 0.
    std::string text;
    auto row = [&](double p) { text += std::to_string(p) + "\t" + std::to_string(p * 1e-5) + "\n"; };
    for (int k = 0; k < 5; ++k) row(0.0);
    for (int k = 1; k <= 20; ++k) row(0.01 * k);
    for (int k = 19; k >= -20; --k) row(0.01 * k);
    for (int k = -19; k <= 0; ++k) row(0.01 * k);
    const DataTable t = ParseDataFile(text);
    CurveChoice earlier{0, 1, 0, false};
    earlier.cutToScanMode = true;
    const PreparedCurve m = PrepareMeasuredCurve(t, earlier, 4000);
    EXPECT_EQ(m.experiment.Estart, 0.0);
    EXPECT_NEAR(m.experiment.Eend, 0.2, 1e-12);
    EXPECT_EQ(m.experiment.ScanMode, 1.0);
    EXPECT_EQ(m.experiment.NP, 42);
    ASSERT_EQ(m.notes.size(), 2u);
    EXPECT_NE(m.notes[0].find("the first 4 points, at rest at 0 V"), std::string::npos) << m.notes[0];
    EXPECT_NE(m.notes[1].find("past the start potential to -.2 V"), std::string::npos) << m.notes[1];
}

}  // namespace
}  // namespace quelm
