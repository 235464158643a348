// From an instrument's file to fitted values: a cyclic voltammogram simulated by the program,
// written in each instrument's layout with noise, uneven potential steps and 6000 points,
// imports as its whole programme (laid on a coarser step to fit the store) and Auto Fit
// recovers its E0, ks and C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit_program_setup.h"

namespace quelm {
namespace {

using namespace fit_program;

struct Sample {
    double t, e, i;  // s, V, A reduction positive
};

// The generating wave on the finest cycle the store holds, read at 3000 potentials a sweep
// whose steps vary by +-30 %, with 0.3 % noise (a fixed seed).
std::vector<Sample> MeasuredCycle() {
    MessageLog log;
    ProgramState gen(Platform{&log});
    ConfigureCyclic(gen, 4000, false);
    SimulateMeasured(gen);
    const CurveStore& s = *gen.store;
    const int sweep = s.PointsPerSweep;
    double peak = 0.0;
    for (int k = 1; k <= s.NP; ++k) peak = std::max(peak, std::fabs(s.Y(k, 1)));
    auto at = [&](double e, bool back) {  // linear interpolation on one branch
        const double u = (0.5 - e) * (sweep - 1);
        const int k = std::min(sweep - 1, std::max(1, int(u) + 1));
        const double w = u - (k - 1);
        const int a = back ? 2 * sweep + 1 - k : k, b = back ? a - 1 : a + 1;
        return s.Y(a, 1) + w * (s.Y(b, 1) - s.Y(a, 1));
    };
    std::mt19937 random(15);
    std::normal_distribution<double> noise(0.0, 0.003 * peak);
    std::vector<Sample> out;
    const int n = 3000;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = (pass == 0 ? 0 : 1); k < n; ++k) {
            const double jitter = (k == 0 || k == n - 1) ? 0.0 : 0.3 * std::sin(1.3 * k);
            const double e = 0.5 - (k + jitter) / (n - 1);
            const double t = pass == 0 ? (0.5 - e) / 0.1 : 10.0 + (e + 0.5) / 0.1;
            const double x = pass == 0 ? e : -e;
            out.push_back({t, x, at(x, pass == 1) + noise(random)});
        }
    return out;
}

std::string Printed(const char* format, double a, double b, double c) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

std::string Commas(std::string s) {
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Each instrument's layout, its units and its sign of the current.
std::string Chi(const std::vector<Sample>& d) {
    std::string f = "Cyclic Voltammetry\nScan Rate (V/s) = 0.1\n\nPotential/V, Current/A\n\n";
    for (const Sample& p : d) f += Printed("%.6f, %.6e\n", p.e, p.i, 0);
    return f;
}
std::string EcLab(const std::vector<Sample>& d) {
    std::string f = "EC-Lab ASCII FILE\nNb header lines : 4\n\ntime/s\tEwe/V\t<I>/mA\tcycle number\n";
    for (const Sample& p : d) f += Commas(Printed("%.4f\t%.6f\t%.6e\t1\n", p.t, p.e, -p.i * 1e3));
    return f;
}
std::string Gamry(const std::vector<Sample>& d) {
    std::string f = "EXPLAIN\nTAG\tCV\nCURVE1\tTABLE\t6000\n\tPt\tT\tVf\tIm\n\t#\ts\tV vs. Ref.\tA\n";
    int k = 0;
    for (const Sample& p : d) f += "\t" + std::to_string(k++) + Printed("\t%.4f\t%.6E\t%.6E\n", p.t, p.e, -p.i);
    return f;
}
std::string Nova(const std::vector<Sample>& d) {
    std::string f = "Potential applied (V);Time (s);WE(1).Current (A);Scan\n";
    for (const Sample& p : d) f += Printed("%.6f;%.4f;%.6E;1\n", p.e, p.t, -p.i);
    return f;
}
std::string PsTrace(const std::vector<Sample>& d) {
    std::string f = "Date and time measurement:,2026-12-18 10:15:02\nCV scan 1,\nV,\xC2\xB5" "A\n";
    for (const Sample& p : d) f += Printed("%.6f,%.6f\n", p.e, -p.i * 1e6, 0);
    return f;
}
std::string Delimited(const std::vector<Sample>& d) {
    std::string f = "# exported\nE (mV)\tI (nA)\tt (s)\n";
    for (const Sample& p : d) f += Printed("%.4f\t%.4f\t%.4f\n", p.e * 1e3, p.i * 1e9, p.t);
    return f;
}

TEST(ImportFit, EachFormatImportsOntoTheProgrammeAndAutoFitRecoversTheWave) {
    const std::vector<Sample> cycle = MeasuredCycle();
    ASSERT_EQ(cycle.size(), 5999u);
    const struct {
        const char* name;
        std::function<std::string(const std::vector<Sample>&)> write;
    } formats[] = {{"cv.txt", Chi},        {"cv.mpt", EcLab},   {"cv.DTA", Gamry},
                   {"nova.txt", Nova},     {"ps.csv", PsTrace}, {"plain.txt", Delimited}};
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quelm-import-fit-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string path = (folder / format.name).string();
        std::ofstream(path, std::ios::binary) << format.write(cycle);

        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 400, false);
        EnterWave(s, kStart);
        TickWave(s);
        ASSERT_TRUE(s.formImport.Load(path)) << log.messages.back();
        s.formImport.ComboWave.SetListIndex(1);  // the cycle was simulated as a linear ramp
        // Resampled to the store's 4000 points: said in the dialog and the results, no box.
        EXPECT_NE(s.formImport.lblSummary.Caption().find("Resampled: the 5999 points"),
                  std::string::npos)
            << s.formImport.lblSummary.Caption();
        EXPECT_FALSE(s.formImport.Table()->signDoubtful) << s.formImport.lblSign.Caption();
        s.formImport.cmdOK_Click();
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
        const std::vector<std::string> results = s.resultText.Lines();
        EXPECT_TRUE(std::any_of(results.begin(), results.end(), [](const std::string& l) {
            return l.find("Resampled: the 5999 points") != std::string::npos;
        }));
        // Laid on twice the file's mean step, 1 / 2999 V: 1501 points a sweep (the vertex once).
        EXPECT_EQ(s.store->NP, 3001);
        EXPECT_EQ(s.formIns.ComboScan.Text(), "cycle");
        EXPECT_NEAR(ReadNumber(s.formIns.Estart.Text()), 0.5, 1e-6);
        EXPECT_NEAR(ReadNumber(s.formIns.Eend.Text()), -0.5, 2.0 / 2999);
        log.messages.clear();

        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 0);
        ASSERT_TRUE(AutoFitCommand(env, run));
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
        for (int i = 1; i <= run.vector.NumFitted; ++i) {
            const double x = run.vector.x[i];
            switch (run.vector.FitCode[i]) {
                case 1: EXPECT_NEAR(x / kGenerating.C, 1.0, 0.01); break;
                case 7: EXPECT_NEAR(x / kGenerating.ks, 1.0, 0.05); break;
                case 13: EXPECT_NEAR(x, kGenerating.E0, 1e-3); break;
            }
        }
        EXPECT_EQ(run.vector.NumFitted, 3);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quelm
