// A cyclic voltammogram of a reversible couple as a digital potentiostat records it, imported
// with the defaults and fitted: the whole recorded programme (the part before the first
// vertex, two cycles, the quiet time of the header) compared at once, with the staircase model
// and with the linear ramp. The recording is synthetic, written in the CH Instruments text
// layout: the exact superposition of the staircase's potential steps for A + e = B (Christie
// and Lingane, J. Electroanal. Chem. 10 (1965) 176), sampled at the end of each step, its
// potentials written to the millivolt and 0.3 % noise on its currents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit/simulation_objective.h"
#include "fit_program_setup.h"
#include "references.h"

namespace quelm {
namespace {

constexpr double kD = 1e-5, kE0 = 0.1, kStep = 0.005, kQuiet = 2.0;

// Init E 0.25 V, then the vertices in steps from it: by default up to 0.35 V, down to
// -0.15 V, twice, and back to 0.25 V.
std::string RecordedCv(const ParameterSet& p, int& points, double rate = 0.1,
                       const std::vector<int>& vertices = {20, -80, 20, -80, 0}) {
    std::vector<int> k;
    int at = 0;
    k.push_back(at);
    for (int vertex : vertices)
        while (at != vertex) k.push_back(at += vertex > at ? 1 : -1);
    points = static_cast<int>(k.size());
    const double tau = kStep / rate;
    std::vector<double> E{0.25}, starts{0.0}, current;
    double peak = 0.0;
    for (std::size_t m = 0; m < k.size(); ++m) {
        E.push_back(0.25 + kStep * k[m]);
        starts.push_back(kQuiet + double(m) * tau);
        current.push_back(reference::SuperposedCurrent(p, E, starts, kQuiet + double(m + 1) * tau));
        peak = std::max(peak, std::fabs(current.back()));
    }
    std::mt19937 random(25);
    std::normal_distribution<double> noise(0.0, 0.003 * peak);
    std::string text =
        "Dec. 18, 2026   23:40:00\nCyclic Voltammetry\nFile:  C:\\data\\rev.bin\n"
        "Instrument Model:  CHI660E\n\nInit E (V) = 0.25\nHigh E (V) = 0.35\nLow E (V) = -0.15\n"
        "Init P/N = P\nScan Rate (V/s) = " +
        std::to_string(rate) + "\nSegment = " + std::to_string(vertices.size()) +
        "\nSample Interval (V) = 0.005\n"
        "Quiet Time (sec) = 2\nSensitivity (A/V) = 1e-5\n\nPotential/V, Current/A\n\n";
    char row[64];
    for (std::size_t m = 0; m < k.size(); ++m) {
        std::snprintf(row, sizeof row, "%.3f, %.4e\n", E[m + 1], current[m] + noise(random));
        text += row;
    }
    return text;
}

struct Fitted {
    double D = 0.0, E0 = 0.0;
    std::string messages;
};

Fitted ImportAndFit(const std::string& path, bool staircase, int points) {
    MessageLog log;
    ProgramState s(Platform{&log});
    s.formMech.CheckDigital.SetValue(false);
    s.formMech.mech.Select(1);
    s.formMech.CheckEarlier.SetValue(false);
    fit_program::EnterWave(s, {0.11, 1e4, 1e-3});
    s.formExpr.D(1).SetText("1.3e-5");
    EXPECT_TRUE(s.formImport.Load(path));
    if (!staircase) s.formImport.ComboWave.SetListIndex(1);
    s.formImport.cmdOK_Click();
    Fitted out;
    if (!log.messages.empty()) {
        out.messages = log.messages.front();
        return out;
    }
    // The whole recording, nothing cut: both cycles and the part before the first vertex.
    EXPECT_EQ(s.store->NP, points);
    EXPECT_TRUE(s.TransferParameters());
    EXPECT_EQ(s.params.Segments.size(), 5u);
    EXPECT_EQ(s.params.RestTime, kQuiet);
    // A global fit simulates each curve with its own experiment: the same programme.
    ParameterSet programme = s.params;
    programme.Segments.clear();
    programme.RestTime = 0.0;
    programme.Waveform = staircase ? SweepWaveform::kLinearRamp : SweepWaveform::kStaircase;
    ApplyExperiment(programme, s.store->Info(1).Experiment);
    EXPECT_EQ(programme.Segments, s.params.Segments);
    EXPECT_EQ(programme.RestTime, s.params.RestTime);
    EXPECT_EQ(programme.Waveform, s.params.Waveform);
    EXPECT_EQ(programme.Sampling, s.params.Sampling);

    for (int slot = 1; slot <= kFitSlots; ++slot) s.formExpr.CheckFitted(slot).SetValue(false);
    fit_program::TickSlots(s, {{kSlotE0, "-0.2", "0.4"}, {kSlotD, "1e-7", "1e-3"}});
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 0);
    AutoFitCommand(env, run);
    for (const std::string& m : log.messages) out.messages += m + "\n";
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        if (run.vector.FitCode[i] == kSlotD) out.D = run.vector.x[i];
        if (run.vector.FitCode[i] == kSlotE0) out.E0 = run.vector.x[i];
    }
    return out;
}

TEST(RecordedStaircase, ImportedWithTheDefaultsTheStaircaseModelFitsDAndE0WithoutTheRampsBias) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ASSERT_TRUE(s.TransferParameters());
    ParameterSet p = s.params;  // the dialogs' electrode and temperature
    p.D[1] = kD;
    p.E0[1] = kE0;
    p.C[1] = 1e-3;
    int points = 0;
    const std::string text = RecordedCv(p, points);
    const auto path = std::filesystem::temp_directory_path() /
                      ("quelm-recorded-" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(path, std::ios::binary) << text;

    const Fitted staircase = ImportAndFit(path.string(), true, points);
    const Fitted linear = ImportAndFit(path.string(), false, points);
    std::filesystem::remove(path);
    std::printf(
        "recorded CV, 5 mV steps, two cycles (%d points): D %.5g (%+.2f %%), E0 %.5f V "
        "with the staircase; D %.5g (%+.2f %%), E0 %.5f V with the linear ramp\n",
        points, staircase.D, 100.0 * (staircase.D / kD - 1.0), staircase.E0, linear.D,
        100.0 * (linear.D / kD - 1.0), linear.E0);
    EXPECT_TRUE(staircase.messages.empty()) << staircase.messages;
    EXPECT_TRUE(linear.messages.empty()) << linear.messages;
    EXPECT_NEAR(staircase.D / kD, 1.0, 0.01);
    EXPECT_NEAR(staircase.E0, kE0, 5e-4);
    EXPECT_LT(linear.D / kD, 0.9);  // the ramp puts the staircase's deficit into D
}

// The global fit of two recordings, each simulated with its own programme: the one above at
// 0.1 V/s, and one cycle at 0.4 V/s that starts inside its window, 0.25 -> -0.15 -> 0.35 ->
// 0.25 V.
TEST(RecordedStaircase, TheGlobalFitSimulatesEachRecordingWithItsOwnProgramme) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ASSERT_TRUE(s.TransferParameters());
    ParameterSet p = s.params;
    p.D[1] = kD;
    p.E0[1] = kE0;
    p.C[1] = 1e-3;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quelm-recorded-global-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    int points[2] = {0, 0};
    const std::string files[2] = {(folder / "slow.txt").string(), (folder / "fast.txt").string()};
    std::ofstream(files[0], std::ios::binary) << RecordedCv(p, points[0]);
    std::ofstream(files[1], std::ios::binary) << RecordedCv(p, points[1], 0.4, {-80, 20, 0});

    s.formMech.CheckDigital.SetValue(false);
    s.formMech.mech.Select(1);
    s.formMech.CheckEarlier.SetValue(false);
    fit_program::EnterWave(s, {0.11, 1e4, 1e-3});
    s.formExpr.D(1).SetText("1.3e-5");
    for (int j = 0; j < 2; ++j) {
        s.formOption.overlap.SetValue(j > 0);
        ASSERT_TRUE(s.formImport.Load(files[j]));
        s.formImport.cmdOK_Click();
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
        ASSERT_EQ(s.store->Info(j + 1).Experiment.NP, points[j]);
    }
    EXPECT_EQ(s.store->Info(1).Experiment.Segments.size(), 5u);
    EXPECT_EQ(s.store->Info(2).Experiment.Segments.size(), 3u);
    for (int slot = 1; slot <= kFitSlots; ++slot) s.formExpr.CheckFitted(slot).SetValue(false);
    fit_program::TickSlots(s, {{kSlotE0, "-0.2", "0.4"}, {kSlotD, "1e-7", "1e-3"}});
    ASSERT_TRUE(s.RunCommand("mnuGlobalFit"));
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    const FitRun& run = *s.lastFit;
    double D = 0.0, E0 = 0.0;
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        if (run.vector.FitCode[i] == kSlotD) D = run.vector.x[i];
        if (run.vector.FitCode[i] == kSlotE0) E0 = run.vector.x[i];
    }
    std::printf("global fit of two recordings (%d and %d points): D %.5g (%+.2f %%), E0 %.5f V\n",
                points[0], points[1], D, 100.0 * (D / kD - 1.0), E0);
    EXPECT_NEAR(D / kD, 1.0, 0.01);
    EXPECT_NEAR(E0, kE0, 5e-4);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quelm
