// The current sign of an imported file: one cyclic voltammogram written in every layout the
// import reads, in both sign conventions (oxidation positive as IUPAC counts it, reduction
// positive as Quelm does), comes back with the defaults as the same reduction-positive curve;
// the decision is stated, and doubtful where the file and the curve disagree or nothing tells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/csv.h"
#include "files/data_file.h"
#include "files/measured_curve.h"
#include "files_test_support.h"
#include "native_fixtures.h"

namespace quelm {
namespace {

struct Point {
    double t, e, i;  // s, V, A reduction positive
};

// A reversible-looking cycle, 0.4 V -> -0.4 V -> 0.4 V at 0.1 V/s in 10 mV steps: a
// reduction peak on the way down, an oxidation peak on the way back, and a charging current
// that follows the sweep (reduction positive: + on the way down). Not a closed form of any
// mechanism; only its shape matters to the sign.
std::vector<Point> Cycle() {
    std::vector<Point> d;
    const int n = 80;
    for (int k = 0; k <= 2 * n; ++k) {
        const bool back = k > n;
        const double e = back ? -0.4 + 0.01 * (k - n) : 0.4 - 0.01 * k;
        const double peak = back ? -std::exp(-std::pow((e - 0.03) / 0.06, 2))
                                 : std::exp(-std::pow((e + 0.03) / 0.06, 2));
        const double tail = back ? -0.3 / (1 + std::exp((0.03 - e) / 0.03))
                                 : 0.3 / (1 + std::exp((e + 0.03) / 0.03));
        const double charging = back ? -0.05 : 0.05;
        d.push_back({0.1 * k, e, 1e-6 * (peak + tail + charging)});
    }
    return d;
}

std::string Printed(const char* format, double a, double b = 0, double c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Each layout writes the current `s` times the reduction-positive one: s = -1 is IUPAC.
using Writer = std::function<std::string(const std::vector<Point>&, double s)>;

std::string Chi(const std::vector<Point>& d, double s) {
    std::string f = "Cyclic Voltammetry\nInstrument Model:  CHI660E\nScan Rate (V/s) = 0.1\n\n"
                    "Potential/V, Current/A\n\n";
    for (const Point& p : d) f += Printed("%.3f, %.3e\n", p.e, s * p.i);
    return f;
}
std::string EcLab(const std::vector<Point>& d, double s) {
    std::string f = "EC-Lab ASCII FILE\nNb header lines : 4\n\ntime/s\tEwe/V\t<I>/mA\tcycle number\n";
    for (const Point& p : d) f += Printed("%.2f\t%.4f\t%.6e\t1\n", p.t, p.e, s * p.i * 1e3);
    return f;
}
std::string Gamry(const std::vector<Point>& d, double s, const char* convention) {
    std::string f = "EXPLAIN\nTAG\tCV\n";
    if (convention) f += std::string("CONVENTION\tIQUANT\t") + convention + "\tCurrent Convention\n";
    f += "CURVE1\tTABLE\t161\n\tPt\tT\tVf\tIm\n\t#\ts\tV vs. Ref.\tA\n";
    int k = 0;
    for (const Point& p : d)
        f += "\t" + std::to_string(k++) + Printed("\t%.2f\t%.5E\t%.5E\n", p.t, p.e, s * p.i);
    return f;
}
std::string Nova(const std::vector<Point>& d, double s) {
    std::string f = "Potential applied (V);Time (s);WE(1).Current (A);Current range;Scan\n";
    for (const Point& p : d) f += Printed("%.4f;%.2f;%.6E;1 mA;1\n", p.e, p.t, s * p.i);
    return f;
}
std::string PsTrace(const std::vector<Point>& d, double s) {
    std::string f = "Date and time measurement:,2026-12-18 10:15:02\nCV scan 1,\nV,\xC2\xB5" "A\n";
    for (const Point& p : d) f += Printed("%.4f,%.6f\n", p.e, s * p.i * 1e6);
    return f + "\xEF\xBB\xBF";
}
std::string Plain(const std::vector<Point>& d, double s) {
    std::string f = "E (mV)\tI (nA)\tt (s)\n";
    for (const Point& p : d) f += Printed("%.2f\t%.5f\t%.2f\n", p.e * 1e3, s * p.i * 1e9, p.t);
    return f;
}
// Another program's two numbers a line, without a header.
std::string TwoNumbers(const std::vector<Point>& d, double s) {
    std::string f;
    for (const Point& p : d) f += CsvLine(p.e, s * p.i) + "\r\n";
    return f;
}

// The cycle as the program holds it (reduction positive), exported through the Export command
// in a sign convention: the file's bytes.
std::string QuelmExport(const std::vector<Point>& d, SignConvention sign) {
    auto store = std::make_unique<CurveStore>();
    for (std::size_t k = 0; k < d.size(); ++k) {
        store->X(static_cast<int>(k) + 1) = d[k].e;
        store->Y(static_cast<int>(k) + 1, 1) = d[k].i;
    }
    store->NP = store->LastPoint = static_cast<int>(d.size());
    store->FirstPoint = 1;
    store->CurrentCurve = store->CurveCount = store->StoredCurveCount = 1;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quelm-sign-" + std::to_string(std::random_device{}()) + ".csv");
    testing::ScriptedFileDialog dialog;
    dialog.answers = {path.string()};
    testing::RecordingMessageBox messages;
    ExportCurve(*store, dialog, messages, sign);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}
std::string QuelmCsv(const std::vector<Point>& d, double s) {
    return QuelmExport(d, s < 0 ? SignConvention::kIupac : SignConvention::kReductionPositive);
}

// The instrument software's own files, written from their descriptions.
std::vector<testing::NativePoint> Native(const std::vector<Point>& d, double s) {
    std::vector<testing::NativePoint> out;
    for (const Point& p : d) out.push_back({p.t, p.e, s * p.i});
    return out;
}
std::string Mpr(const std::vector<Point>& d, double s) {
    return testing::MprFile(Native(d, s), {true, 3, 0x18, 76, {}});
}
std::string PsSession(const std::vector<Point>& d, double s) {
    return testing::PsSession(Native(d, s), testing::kPsCvMethod);
}

TEST(CurrentSign, EveryLayoutInBothConventionsImportsRightWithTheDefaults) {
    const std::vector<Point> cycle = Cycle();
    const struct {
        const char* layout;
        Writer write;
    } layouts[] = {
        {"CH Instruments", Chi},
        {"EC-Lab", EcLab},
        {"Gamry without CONVENTION", [](auto& d, double s) { return Gamry(d, s, nullptr); }},
        {"Gamry with its CONVENTION",
         [](auto& d, double s) { return Gamry(d, s, s < 0 ? "1" : "0"); }},
        {"Autolab NOVA", Nova},
        {"PSTrace", PsTrace},
        {"EC-Lab .mpr", Mpr},
        {"PalmSens .pssession", PsSession},
        {"delimited text", Plain},
        {"two numbers a line", TwoNumbers},
        {"Quelm's export", QuelmCsv},
    };
    for (const auto& layout : layouts)
        for (double s : {-1.0, 1.0}) {
            SCOPED_TRACE(std::string(layout.layout) + (s < 0 ? ", IUPAC" : ", reduction positive"));
            const DataTable t = ParseDataFile(layout.write(cycle, s));
            // The defaults: the guessed columns, the first cycle, the flip box as decided.
            EXPECT_EQ(t.anodicPositive, s < 0) << t.signNote;
            EXPECT_EQ(t.dataSign, s < 0 ? DataSign::kAnodicPositive : DataSign::kReductionPositive);
            const PreparedCurve m =
                PrepareMeasuredCurve(t, {t.potentialColumn, t.currentColumn, 0, false}, 4000);
            ASSERT_EQ(m.y.size(), cycle.size());  // the file's own points
            for (std::size_t k = 0; k < m.y.size(); ++k)
                EXPECT_NEAR(m.y[k], cycle[k].i, 1e-3 * 1e-6) << k;
            EXPECT_NE(t.signNote.find("Current sign: "), std::string::npos);
            // A file that records its convention, or whose format's matches the curve, is not
            // doubtful; a format's default the curve contradicts is, and says so.
            const bool formatRule = layout.layout != std::string("delimited text") &&
                                    layout.layout != std::string("two numbers a line") &&
                                    layout.layout != std::string("Quelm's export") &&
                                    layout.layout != std::string("Gamry with its CONVENTION");
            const bool formatAnodic = layout.layout != std::string("CH Instruments");
            const bool contradicted = formatRule && formatAnodic != (s < 0);
            EXPECT_EQ(t.signDoubtful, contradicted) << t.signNote;
            if (contradicted) {
                EXPECT_NE(t.signNote.find("imported as the curve shows"), std::string::npos)
                    << t.signNote;
            }
        }
    // The program's export in IUPAC's sign says so in its first line, and the strict reader of
    // curve files (File > Import) reads either back as the curve that was exported; the own
    // sign keeps the two numbers a line other programs read.
    for (SignConvention sign : {SignConvention::kReductionPositive, SignConvention::kIupac}) {
        SCOPED_TRACE(SignConventionText(sign));
        const std::string bytes = QuelmExport(cycle, sign);
        EXPECT_EQ(bytes.rfind("Current sign: ", 0) == 0, sign == SignConvention::kIupac);
        if (sign == SignConvention::kIupac) {
            EXPECT_EQ(bytes.substr(0, bytes.find("\r\n", bytes.find("\r\n") + 2) + 2),
                      "Current sign: oxidation (anodic) current positive (IUPAC)\r\nE /V,I /A\r\n");
        }
        EXPECT_EQ(ParseDataFile(bytes).signSource,
                  sign == SignConvention::kIupac ? SignSource::kRecorded : SignSource::kNone);
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("quelm-sign-back-" + std::to_string(std::random_device{}()) + ".csv");
        std::ofstream(path, std::ios::binary) << bytes;
        testing::ScriptedFileDialog dialog;
        dialog.answers = {path.string()};
        testing::RecordingMessageBox messages;
        ResultText result;
        auto store = std::make_unique<CurveStore>();
        ASSERT_TRUE(ImportCurve(*store, {dialog, messages, result, false, false, {}}))
            << messages.texts.front();
        std::filesystem::remove(path);
        ASSERT_EQ(store->NP, static_cast<int>(cycle.size()));
        for (std::size_t k = 0; k < cycle.size(); ++k)
            EXPECT_EQ(store->Y(static_cast<int>(k) + 1, store->StoredCurveCount), cycle[k].i) << k;
    }
}

TEST(CurrentSign, TheRecordedConventionHoldsAndACurveThatCannotTellIsSaidSo) {
    const std::vector<Point> cycle = Cycle();
    // The header says cathodic positive, the curve shows anodic positive: the header holds,
    // the dialog says so.
    DataTable t = ParseDataFile(Gamry(cycle, -1.0, "0"));
    EXPECT_FALSE(t.anodicPositive);
    EXPECT_TRUE(t.signDoubtful);
    EXPECT_NE(t.signNote.find("the header's CONVENTION 0 records reduction (cathodic) current "
                              "positive but the curve shows oxidation"),
              std::string::npos)
        << t.signNote;
    // An unknown convention value is named, and the format's default holds.
    t = ParseDataFile(Gamry(cycle, -1.0, "7"));
    EXPECT_TRUE(t.anodicPositive);
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_NE(t.notes[0].find("CONVENTION \"7\""), std::string::npos) << t.notes[0];
    // A flat current: nothing tells; plain text is taken as Quelm's, and doubtful.
    std::string flat = "E/V,I/A\n";
    for (int k = 0; k <= 20; ++k) flat += Printed("%.2f,1e-6\n", 0.2 - 0.02 * k);
    t = ParseDataFile(flat);
    EXPECT_EQ(t.dataSign, DataSign::kUndecided);
    EXPECT_FALSE(t.anodicPositive);
    EXPECT_TRUE(t.signDoubtful);
    EXPECT_NE(t.signNote.find("the curve cannot tell"), std::string::npos) << t.signNote;
}

}  // namespace
}  // namespace quelm
