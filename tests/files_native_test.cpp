// The instrument software's own files: EC-Lab .mpr (both module-header layouts, data module
// versions 2 and 3) and PalmSens .pssession, written here from the formats' descriptions;
// what their headers record; the refusals that name what the reader does not know.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "model/run_error.h"
#include "native_fixtures.h"

namespace quelm {
namespace {

using testing::MprFile;
using testing::MprOptions;
using testing::NativePoint;
using testing::PsSession;

// 0.4 V -> -0.4 V -> 0.4 V at 0.1 V/s in 10 mV steps, anodic current positive: a sweep whose
// current follows the sweep's sense (a charging current and a peak each way).
std::vector<NativePoint> Cycle() {
    std::vector<NativePoint> d;
    for (int k = 0; k <= 160; ++k) {
        const bool back = k > 80;
        const double e = back ? -0.4 + 0.01 * (k - 80) : 0.4 - 0.01 * k;
        const double peak = std::exp(-std::pow((e - (back ? 0.03 : -0.03)) / 0.06, 2));
        d.push_back({0.1 * k, e, (back ? 1.0 : -1.0) * 1e-6 * (peak + 0.05)});
    }
    return d;
}

std::string Refusal(const std::string& bytes) {
    try {
        ParseDataFile(bytes);
    } catch (const RunError& e) {
        return e.Description();
    }
    return "(read)";
}

TEST(NativeFiles, MprOfEveryLayoutReadsTheCurveAndItsTechnique) {
    const std::vector<NativePoint> d = Cycle();
    const struct {
        const char* name;
        MprOptions options;
    } cases[] = {
        {"up to 11.4x, data version 2", {false, 2, 0x18, 76, {}}},
        {"up to 11.4x, data version 3", {false, 3, 0x18, 76, {}}},
        {"11.50 layout, data version 3", {true, 3, 0x18, 76, {}}},
        {"11.50 layout, <I> as f64, LSV", {true, 3, 0x6C, 11, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataTable t = ParseDataFile(MprFile(d, c.options));
        EXPECT_EQ(t.format, "EC-Lab raw data (.mpr)");
        ASSERT_EQ(t.rows, d.size());
        ASSERT_GE(t.potentialColumn, 0);
        ASSERT_GE(t.currentColumn, 0);
        ASSERT_GE(t.timeColumn, 0);
        const auto& e = t.columns[static_cast<std::size_t>(t.potentialColumn)].values;
        const auto& i = t.columns[static_cast<std::size_t>(t.currentColumn)].values;
        const auto& s = t.columns[static_cast<std::size_t>(t.timeColumn)].values;
        for (std::size_t k = 0; k < d.size(); ++k) {
            EXPECT_NEAR(e[k], d[k].e, 1e-7) << k;                      // f32 in V
            EXPECT_NEAR(i[k], d[k].i, 1e-7 * std::fabs(d[k].i)) << k;  // mA to A
            EXPECT_DOUBLE_EQ(s[k], d[k].t) << k;
        }
        // The flag byte's ox/red bit follows the current.
        EXPECT_EQ(t.columns[1].name, "ox/red");
        EXPECT_EQ(t.columns[1].values[0], 0.0);
        EXPECT_EQ(t.columns[1].values[100], 1.0);
        EXPECT_EQ(t.columns[0].values[0], 2.0);  // mode
        ASSERT_EQ(t.segments.size(), 1u);
        EXPECT_EQ(t.segments[0].name, "cycle 1");
        EXPECT_TRUE(t.anodicPositive) << t.signNote;
        EXPECT_FALSE(t.signDoubtful) << t.signNote;
        EXPECT_EQ(t.settings.techniqueId, TechniqueId::kSweep);
        EXPECT_EQ(t.settings.technique, c.options.technique == 0x18
                                            ? "Cyclic Voltammetry (CV)"
                                            : "Linear Sweep Voltammetry (LSV)");
        EXPECT_EQ(t.preview.size(), 3u);
    }
}

TEST(NativeFiles, PsSessionReadsTheCurveAndItsMethod) {
    const std::vector<NativePoint> d = Cycle();
    const struct {
        const char* method;
        std::optional<TechniqueId> technique;
        double step, scanRate, pulseHeight, pulseWidth, frequency, amplitude, stepTime;
    } cases[] = {
        {testing::kPsCvMethod, TechniqueId::kSweep, 0.01, 0.1, NAN, NAN, NAN, NAN, 0.1},
        {"METHOD_ID=dpv\nE_STEP=0.005\nE_PULSE=0.025\nT_PULSE=0.05\nSCANRATE=0.01\n",
         TechniqueId::kDifferentialPulse, 0.005, 0.01, 0.025, 0.05, NAN, NAN, 0.5},
        {"METHOD_ID=swv\nE_STEP=0.004\nE_AMP=0.025\nFREQ=25\n", TechniqueId::kSquareWave, 0.004, 0,
         NAN, NAN, 25, 0.025, 0.04},
    };
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-12 * std::fabs(b);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const DataTable t = ParseDataFile(PsSession(d, c.method));
        EXPECT_EQ(t.format, "PalmSens session (.pssession)");
        ASSERT_EQ(t.rows, d.size());
        for (std::size_t k = 0; k < d.size(); ++k) {
            EXPECT_NEAR(t.columns[0].values[k], d[k].e, 1e-12);
            EXPECT_NEAR(t.columns[1].values[k], d[k].i,
                        1e-8 * std::fabs(d[k].i));  // µA to A, 9 digits
            EXPECT_NEAR(t.columns[2].values[k], d[k].t, 1e-12);
        }
        EXPECT_EQ(t.columns[1].name,
                  "current (\xC2\xB5"
                  "A)");
        EXPECT_TRUE(t.anodicPositive) << t.signNote;
        EXPECT_EQ(t.notes.size(), 0u);  // the stray last character is no news
        const HeaderSettings& s = t.settings;
        EXPECT_EQ(s.techniqueId, c.technique);
        EXPECT_TRUE(same(s.stepPotential, c.step)) << s.stepPotential;
        EXPECT_TRUE(same(t.headerScanRate, c.scanRate)) << t.headerScanRate;
        EXPECT_TRUE(same(s.pulseHeight, c.pulseHeight)) << s.pulseHeight;
        EXPECT_TRUE(same(s.pulseWidth, c.pulseWidth)) << s.pulseWidth;
        EXPECT_TRUE(same(s.frequency, c.frequency)) << s.frequency;
        EXPECT_TRUE(same(s.amplitude, c.amplitude)) << s.amplitude;
        EXPECT_TRUE(same(s.stepTime, c.stepTime)) << s.stepTime;
    }
}

TEST(NativeFiles, WhatTheReaderDoesNotKnowIsRefusedByName) {
    const std::vector<NativePoint> d = Cycle();
    const std::string good = MprFile(d);
    const std::string cutSettings = good.substr(0, 52 + 57 + 10);
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"data module version", MprFile(d, {false, 5, 0x18, 76, {}}), "of version 5, which"},
        {"column identifier", MprFile(d, {true, 3, 0x18, 76, {57}}), "the identifier 57, which"},
        {"cut inside the settings", cutSettings, "ends inside its module \"VMP settings\""},
        {"no module after the magic", good.substr(0, 52) + "JUNKJUNK", "no module starts there"},
        {"unknown current unit",
         PsSession(d, testing::kPsCvMethod, "PalmSens.Units.KiloAmpere", 1e-3),
         "\"PalmSens.Units.KiloAmpere\", which Quelm does not know"},
        {"no measurements", testing::Utf16("{\"Measurements\":[]}"), "holds no measurement"},
        {"cut JSON", PsSession(d, testing::kPsCvMethod).substr(0, 2000), "(the file is cut)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Refusal(c.bytes).find(c.says), std::string::npos) << Refusal(c.bytes);
    }
    // A technique the settings do not name for Quelm: the curve still comes in, and says so.
    DataTable t = ParseDataFile(MprFile(d, {false, 3, 0x77, 76, {}}));
    EXPECT_FALSE(t.settings.techniqueId.has_value());
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_NE(t.notes[0].find("technique 0x77"), std::string::npos) << t.notes[0];
    // Cut inside the rows: the whole rows are read and the rest is named.
    const std::string cut = good.substr(0, good.size() - 20 - 57 - 100);
    t = ParseDataFile(cut);
    EXPECT_LT(t.rows, d.size());
    EXPECT_GT(t.rows, d.size() - 6);
    ASSERT_FALSE(t.notes.empty());
    EXPECT_NE(t.notes[0].find("which the file ends before"), std::string::npos) << t.notes[0];
}

// The text exports' headers: a CH Instruments DPV written as its software lays out the
// parameters, a CHI square wave, an EC-Lab .mpt with the electrode's area and reference, a
// Gamry file with AREA and TAG.
TEST(HeaderSettings, EachTextFormatGivesWhatItsHeaderRecords) {
    std::string rows;
    for (int k = 0; k <= 20; ++k)
        rows += std::to_string(0.4 - 0.02 * k) + ", " + std::to_string(1e-7 * (1 + std::exp(-k))) +
                "\n";
    std::string mptRows;
    for (int k = 0; k <= 20; ++k)
        mptRows += std::to_string(0.1 * k) + "\t" + std::to_string(0.4 - 0.02 * k) + "\t" +
                   std::to_string(-1e-4 * (1 + std::exp(-k))) + "\n";
    std::string gamryRows;
    for (int k = 0; k <= 20; ++k)
        gamryRows += "\t" + std::to_string(k) + "\t" + std::to_string(0.1 * k) + "\t" +
                     std::to_string(0.4 - 0.02 * k) + "\t" +
                     std::to_string(-1e-7 * (1 + std::exp(-k))) + "\n";
    std::vector<testing::NativePoint> sessionPoints;
    for (int k = 0; k <= 20; ++k)
        sessionPoints.push_back({0.1 * k, 0.4 - 0.02 * k, 1e-7 * (1 + std::exp(-k))});
    const struct {
        const char* name;
        std::string file;
        std::optional<TechniqueId> technique;
        double step, pulseHeight, pulseWidth, frequency, amplitude, stepTime, window, area;
        const char* reference;
    } cases[] = {
        {"CHI DPV",
         "July 19, 2022   10:35:26\nDifferential Pulse Voltammetry\nFile: dpv.bin\n"
         "Init E (V) = 0.4\nFinal E (V) = 0\nIncr E (V) = 0.004\nAmplitude (V) = 0.05\n"
         "Pulse Width (sec) = 0.06\nSample Width (sec) = 0.03\nPulse Period (sec) = 0.5\n"
         "Quiet Time (sec) = 2\n\nPotential/V, Current/A\n\n" +
             rows,
         TechniqueId::kDifferentialPulse, 0.004, 0.05, 0.06, NAN, NAN, 0.5, 0.5, NAN, ""},
        {"CHI SWV",
         "July 19, 2022   10:35:26\nSquare Wave Voltammetry\nIncr E (V) = 0.004\n"
         "Amplitude (V) = 0.025\nFrequency (Hz) = 15\n\nPotential/V, Current/A\n\n" +
             rows,
         TechniqueId::kSquareWave, 0.004, NAN, NAN, 15, 0.025, 1.0 / 15, NAN, NAN, ""},
        {"EC-Lab .mpt",
         "EC-Lab ASCII FILE\nNb header lines : 8\n\nCyclic Voltammetry\n\n"
         "Electrode surface area : 0.071 cm\xC2\xB2\nReference electrode : Ag/AgCl (3 M KCl)\n"
         "time/s\tEwe/V\t<I>/mA\n" +
             mptRows,
         TechniqueId::kSweep, NAN, NAN, NAN, NAN, NAN, NAN, NAN, 0.071, "Ag/AgCl"},
        {"Gamry",
         "EXPLAIN\nTAG\tCV\nAREA\tQUANT\t0.196\tSample Area (cm^2)\n"
         "CURVE1\tTABLE\t21\n\tPt\tT\tVf\tIm\n\t#\ts\tV vs. Ref.\tA\n" +
             gamryRows,
         TechniqueId::kSweep, NAN, NAN, NAN, NAN, NAN, NAN, NAN, 0.196, ""},
        {"Gamry square wave",
         "EXPLAIN\nTAG\tSQUARE_WAVE\nCURVE1\tTABLE\t21\n\tPt\tT\tVf\tIm\n\t#\ts\tV vs. Ref.\tA\n" +
             gamryRows,
         TechniqueId::kSquareWave, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, ""},
        {"PalmSens session with its area and reference",
         testing::PsSession(sessionPoints,
                            std::string(testing::kPsCvMethod) +
                                "#Corrosion analysis\nAREA=7.100E-002\n#Reference electrode\n"
                                "REF_ELECTRODE_NAME=Ag%2FAgCl\nREF_ELECTRODE_OFFSET=0.000E+000\n"),
         TechniqueId::kSweep, 0.01, NAN, NAN, NAN, NAN, 0.1, NAN, 0.071, "Ag/AgCl"},
    };
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= 1e-12 * std::fabs(b);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataTable t = ParseDataFile(c.file);
        const HeaderSettings& s = t.settings;
        EXPECT_EQ(s.techniqueId, c.technique);
        EXPECT_TRUE(same(s.stepPotential, c.step)) << s.stepPotential;
        EXPECT_TRUE(same(s.pulseHeight, c.pulseHeight)) << s.pulseHeight;
        EXPECT_TRUE(same(s.pulseWidth, c.pulseWidth)) << s.pulseWidth;
        EXPECT_TRUE(same(s.frequency, c.frequency)) << s.frequency;
        EXPECT_TRUE(same(s.amplitude, c.amplitude)) << s.amplitude;
        EXPECT_TRUE(same(s.stepTime, c.stepTime)) << s.stepTime;
        EXPECT_TRUE(same(s.averagingWindow, c.window)) << s.averagingWindow;
        EXPECT_TRUE(same(s.area, c.area)) << s.area;
        EXPECT_EQ(s.reference, c.reference);
        EXPECT_FALSE(s.read.empty());
    }
    // An experiment whose settings are not read is named; the curve comes in as a sweep.
    const DataTable t = ParseDataFile(
        "EXPLAIN\nTAG\tREPEATING_CHRONOA\nCURVE1\tTABLE\t21\n\tPt\tT\tVf\tIm\n\t#\ts\tV vs. "
        "Ref.\tA\n" +
        gamryRows);
    EXPECT_FALSE(t.settings.techniqueId);
    ASSERT_EQ(t.notes.size(), 1u);
    EXPECT_NE(t.notes[0].find("TAG names the experiment \"REPEATING_CHRONOA\""), std::string::npos)
        << t.notes[0];
}

}  // namespace
}  // namespace quelm
