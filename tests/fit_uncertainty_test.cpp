// The uncertainties of a fit against the scatter of refits of noisy copies (a Monte-Carlo
// check, Press et al., Numerical Recipes, 3rd ed., 2007, 15.6), and Student's t quantiles
// against the tables (Abramowitz and Stegun, Handbook of Mathematical Functions, 1964, 26.10).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "fit/fit_statistics.h"
#include "fit_program_setup.h"

namespace quelm {
namespace {

using namespace fit_program;

TEST(FitStatistics, StudentQuantilesOfTheTables) {
    const struct {
        int nu;
        double t975;
    } rows[] = {{1, 12.7062047},  {2, 4.30265273},  {5, 2.57058184},  {10, 2.22813885},
                {30, 2.04227246}, {60, 2.00029782}, {120, 1.97993041}};
    for (const auto& r : rows) {
        EXPECT_NEAR(StudentQuantile(0.975, r.nu) / r.t975, 1.0, 1e-6) << r.nu;
        EXPECT_NEAR(StudentQuantile(0.025, r.nu) / -r.t975, 1.0, 1e-6) << r.nu;
    }
}

TEST(FitUncertainty, StandardErrorsMatchTheScatterOfNoisyRefitsAndIntervalsCoverTheTruth) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ConfigureCyclic(s, 200, false);
    SimulateMeasured(s);
    TickWave(s);
    CurveStore& store = *s.store;
    const int m = store.NP;
    std::vector<double> clean(static_cast<std::size_t>(m));
    double peak = 0.0;
    for (int k = 1; k <= m; ++k) {
        clean[static_cast<std::size_t>(k - 1)] = store.Y(k, 1);
        peak = std::max(peak, std::abs(store.Y(k, 1)));
    }
    const double truth[] = {kGenerating.C, kGenerating.ks, kGenerating.E0};
    std::mt19937 random(20261218);
    std::normal_distribution<double> noise(0.0, 0.002 * peak);

    constexpr int kRefits = 100;
    std::vector<double> sum(3, 0.0), squares(3, 0.0), meanError(3, 0.0);
    std::vector<int> covered(3, 0);
    for (int r = 0; r < kRefits; ++r) {
        for (int k = 1; k <= m; ++k)
            store.Y(k, 1) = clean[static_cast<std::size_t>(k - 1)] + noise(random);
        store.CurveCount = store.StoredCurveCount = store.CurrentCurve = 1;
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        ASSERT_TRUE(log.messages.empty()) << log.messages[0];
        ASSERT_TRUE(run.statistics.available) << run.statistics.why;
        ASSERT_EQ(run.statistics.degreesOfFreedom, m - 3);
        // The residual standard deviation estimates the noise.
        ASSERT_NEAR(run.statistics.residualSD / (0.002 * peak), 1.0, 0.2);
        for (std::size_t i = 0; i < 3; ++i) {
            const double x = run.vector.x[static_cast<int>(i) + 1];
            sum[i] += x;
            squares[i] += x * x;
            meanError[i] += run.statistics.standardError[i] / kRefits;
            covered[i] +=
                run.statistics.low95[i] <= truth[i] && truth[i] <= run.statistics.high95[i];
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const double mean = sum[i] / kRefits;
        const double scatter = std::sqrt((squares[i] - kRefits * mean * mean) / (kRefits - 1));
        EXPECT_NEAR(meanError[i] / scatter, 1.0, 0.2) << "parameter " << i + 1;
        // 95 % intervals: 95 of 100 expected, 89 is three binomial deviations below.
        EXPECT_GE(covered[i], 89) << "parameter " << i + 1;
        std::printf(
            "parameter %zu: mean standard error %.4g, scatter of %d refits %.4g, "
            "covered %d\n",
            i + 1, meanError[i], kRefits, scatter, covered[i]);
    }
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

using namespace fit_program;

// Monte-Carlo coverage of the 95 % intervals the fit reports (linear in ln p, or profile,
// one-sided where the data set no limit on one side): noisy copies of one curve, each fitted
// from the same start, and the share of intervals holding the generating value.
struct Coverage {
    int covered = 0, oneSided = 0, replicas = 0;
};

Coverage CoverageOf(ProgramState& s, int code, double truth, int replicas, unsigned seed) {
    CurveStore& store = *s.store;
    const int m = store.NP;
    std::vector<double> clean(static_cast<std::size_t>(m));
    double peak = 0.0;
    for (int k = 1; k <= m; ++k) {
        clean[static_cast<std::size_t>(k - 1)] = store.Y(k, 1);
        peak = std::max(peak, std::abs(store.Y(k, 1)));
    }
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.005 * peak);
    Coverage c;
    c.replicas = replicas;
    for (int r = 0; r < replicas; ++r) {
        for (int k = 1; k <= m; ++k)
            store.Y(k, 1) = clean[static_cast<std::size_t>(k - 1)] + noise(random);
        store.CurveCount = store.StoredCurveCount = store.CurrentCurve = 1;
        FitRun run;
        FitEnvironment env = FitEnvironmentOf(s, 1);
        AutoFitCommand(env, run);
        EXPECT_TRUE(run.completed && run.statistics.available) << run.termination;
        if (!run.statistics.available) continue;
        for (int i = 1; i <= run.vector.NumFitted; ++i) {
            if (run.vector.FitCode[i] != code) continue;
            const std::size_t j = static_cast<std::size_t>(i - 1);
            const FitStatistics& st = run.statistics;
            const bool low = st.lowOpen[j] || st.low95[j] <= truth;
            const bool high = st.highOpen[j] || truth <= st.high95[j];
            c.covered += low && high;
            c.oneSided += st.lowOpen[j] != st.highOpen[j];
        }
    }
    return c;
}

TEST(FitUncertainty, IntervalsOfAOneSidedKsAndOfACatalyticKfCoverTheTruth) {
    const struct {
        const char* what;
        int mechanism;
        int code;
        double truth;
    } cases[] = {
        // A reversible couple: at 0.1 V/s, ks = 1 cm/s (Lambda = ks / sqrt(D f v) = 50, above
        // the reversible limit 15 of Matsuda and Ayabe, Z. Elektrochem. 59, 1955) is hard to
        // tell from infinity, so the data mostly set only a lower limit.
        {"reversible ks", 1, 7, 1.0},
        // EC': the catalytic rate constant from the height and shape of the wave.
        {"catalytic kf", 7, 16, 3.0},
    };
    for (const auto& c : cases) {
        MessageLog log;
        ProgramState s(Platform{&log});
        ConfigureCyclic(s, 120, false, c.mechanism);
        EnterWave(s, Wave{0.1, c.mechanism == 1 ? c.truth : 10.0, 1e-3});
        if (c.mechanism == 7) s.formExpr.kf(1).SetText(NumberText(c.truth));
        SimulateMeasured(s);
        if (c.mechanism == 1) {
            s.formExpr.ks(1).SetText("1");
            TickSlots(s, {{1, "1e-5", "1e-1"}, {7, "1e-4", "1e5"}, {13, "-0.2", "0.3"}});
        } else {
            s.formExpr.kf(1).SetText("1");
            TickSlots(s, {{1, "1e-5", "1e-1"}, {13, "-0.2", "0.3"}, {16, "1e-3", "1e5"}});
        }
        s.formExpr.CheckEarlierStep.SetValue(false);
        const Coverage cover = CoverageOf(s, c.code, c.truth, 100, 20261218);
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
        // 95 of 100 expected; 90 and 98 are two binomial deviations either side.
        EXPECT_GE(cover.covered, 90) << c.what;
        EXPECT_LE(cover.covered, 98) << c.what;
        if (c.mechanism == 1) {
            EXPECT_GE(cover.oneSided, 50) << c.what;
        }
        std::printf("%s: %d of %d intervals cover the truth, %d one-sided\n", c.what, cover.covered,
                    cover.replicas, cover.oneSided);
    }
}

}  // namespace
}  // namespace quelm
