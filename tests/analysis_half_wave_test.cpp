#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/half_wave.h"
#include "analysis_test_setup.h"

namespace quelm {
namespace {

using namespace analysis_test;

// A single sweep 0.3 -> -0.3 V in 1 mV steps with curve c given by shape(x).
void Fill(CurveStore& store, int c, const std::function<double(double)>& shape) {
    store.NP = 601;
    store.CurveCount = std::max(store.CurveCount, c);
    for (int i = 1; i <= store.NP; ++i) {
        store.X(i) = 0.3 - 0.001 * (i - 1);
        store.Y(i, c) = shape(store.X(i));
    }
}

TEST(ArrayExtremes, ScanKeepsTheFirstOfEqualValues) {
    struct Case {
        std::vector<double> a;
        double max;
        double min;
    };
    for (const Case& c : {Case{{3}, 3, 3}, Case{{1, 5, 5, 2}, 5, 1}, Case{{-1, -4, 0, -4}, 0, -4},
                          Case{{}, 0, 0}}) {
        EXPECT_EQ(ArrayMax(c.a), c.max);
        EXPECT_EQ(ArrayMin(c.a), c.min);
    }
}

TEST(HalfWave, SigmoidWavesOfEitherSignGiveTheirMidpointAndHeight) {
    auto store = std::make_unique<CurveStore>();
    const double f = 38.923;
    Fill(*store, 1, [&](double x) { return 2e-5 / (1.0 + std::exp(f * (x - 0.05))); });
    Fill(*store, 2, [&](double x) { return -4e-6 / (1.0 + std::exp(-f * (x + 0.1))); });
    ResultText out;
    FindHalfWave(*store, out);
    ASSERT_EQ(out.Lines().size(), 2u);
    EXPECT_EQ(out.Lines()[0].substr(0, 21), "Peak  1 :     E1/2 = ");
    EXPECT_EQ(out.Lines()[1].substr(0, 21), "Peak  2 :     E1/2 = ");
    // First sample within 5 % of the half height, approached from the foot of the wave: about
    // 2 mV before the midpoint on this slope.
    EXPECT_NEAR(NumberAfter(out.Lines()[0], "E1/2 = "), 0.05, 0.003);
    EXPECT_GT(NumberAfter(out.Lines()[0], "E1/2 = "), 0.05);
    EXPECT_NEAR(NumberAfter(out.Lines()[0], "Id = "), 2e-5, 1e-8);
    EXPECT_NEAR(NumberAfter(out.Lines()[1], "E1/2 = "), -0.1, 0.003);
    EXPECT_NEAR(NumberAfter(out.Lines()[1], "Id = "), 4e-6, 1e-8);
    // The potential and the height start in their print zones.
    EXPECT_EQ(out.Lines()[0].find("Id = "), 28u);
}

TEST(HalfWave, ConstantCurveTakesTheFirstPointWithZeroHeight) {
    auto store = std::make_unique<CurveStore>();
    Fill(*store, 1, [](double) { return 1e-6; });
    ResultText out;
    FindHalfWave(*store, out);
    ASSERT_EQ(out.Lines().size(), 1u);
    EXPECT_NEAR(NumberAfter(out.Lines()[0], "E1/2 = "), 0.3, 1e-12);
    EXPECT_EQ(NumberAfter(out.Lines()[0], "Id = "), 0.0);
}

TEST(HalfWave, CycleTakesTheForwardSweep) {
    auto store = std::make_unique<CurveStore>();
    store->NP = 201;
    store->CurveCount = 1;
    for (int i = 1; i <= store->NP; ++i) {
        const int k = i <= 101 ? i - 1 : 201 - i;
        store->X(i) = 0.2 - 0.004 * k;
        // Hysteresis: the return wave sits 60 mV more positive.
        const double centre = i <= 101 ? 0.0 : 0.06;
        store->Y(i, 1) = 1e-5 / (1.0 + std::exp(38.9 * (store->X(i) - centre)));
    }
    ResultText out;
    FindHalfWave(*store, out);
    EXPECT_NEAR(NumberAfter(out.Lines()[0], "E1/2 = "), 0.0, 0.005);
}

TEST(HalfWave, SteepStepWithNoSampleNearHalfHeightSaysSo) {
    auto store = std::make_unique<CurveStore>();
    Fill(*store, 1, [](double x) { return x > 0.0 ? 0.0 : 1e-5; });
    Fill(*store, 2, [](double x) { return 1e-6 * x; });
    ResultText out;
    FindHalfWave(*store, out);
    ASSERT_EQ(out.Lines().size(), 2u);
    EXPECT_EQ(out.Lines()[0].substr(0, 42), "Peak  1 :     No half-wave potential found");
    EXPECT_NEAR(NumberAfter(out.Lines()[0], "Id = "), 1e-5, 1e-12);
    // The next curve is analysed as usual; it crosses zero, so its bottom is near 0.
    EXPECT_EQ(out.Lines()[1].find("No half-wave"), std::string::npos);
    EXPECT_NEAR(NumberAfter(out.Lines()[1], "Id = "), 3e-7, 1e-12);
}

}  // namespace
}  // namespace quelm
