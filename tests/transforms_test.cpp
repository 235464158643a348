#include "analysis/transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model/curve_store.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// A store with NP points on an equally spaced axis and two neighbouring curves as sentinels.
std::unique_ptr<CurveStore> StoreWith(int NP, double x0, double h) {
    auto s = std::make_unique<CurveStore>();
    s->NP = NP;
    for (int i = 1; i <= NP; ++i) {
        s->X(i) = x0 + h * (i - 1);
        s->Y(i, 1) = -1.0;
        s->Y(i, 3) = -3.0;
    }
    return s;
}

void ExpectNeighboursUntouched(const CurveStore& s) {
    for (int i = 1; i <= s.NP; ++i) {
        ASSERT_EQ(s.Y(i, 1), -1.0) << i;
        ASSERT_EQ(s.Y(i, 3), -3.0) << i;
    }
}

TEST(Differentiate, StraightLineInBothScanDirections) {
    for (double h : {0.01, -0.01}) {
        auto s = StoreWith(50, 0.3, h);
        for (int i = 1; i <= 50; ++i) s->Y(i, 2) = 2.0 + 5.0 * s->X(i);
        const double x7 = s->X(7);
        Differentiate(s->X, s->Y, s->NP, 2);
        const double expected = h > 0 ? 5.0 : -5.0;  // the step is taken positive
        for (int i = 1; i <= 50; ++i) EXPECT_NEAR(s->Y(i, 2), expected, 1e-9) << i;
        EXPECT_EQ(s->X(7), x7);
        ExpectNeighboursUntouched(*s);
    }
}

TEST(Differentiate, EndsAndShortCurves) {
    auto s = StoreWith(4, 0.0, 0.5);
    const double y[] = {0, 1.0, 4.0, 9.0, 16.0};
    for (int i = 1; i <= 4; ++i) s->Y(i, 2) = y[i];
    Differentiate(s->X, s->Y, 4, 2);
    const double expected[] = {0, 6.0, 8.0, 12.0, 14.0};  // forward, central, central, backward
    for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(s->Y(i, 2), expected[i]) << i;

    // Two points: forward and backward difference only.
    s->Y(1, 2) = 1.0;
    s->Y(2, 2) = 2.0;
    Differentiate(s->X, s->Y, 2, 2);
    EXPECT_DOUBLE_EQ(s->Y(1, 2), 2.0);
    EXPECT_DOUBLE_EQ(s->Y(2, 2), 2.0);

    // A single point has no slope.
    s->Y(1, 2) = 7.0;
    Differentiate(s->X, s->Y, 1, 2);
    EXPECT_EQ(s->Y(1, 2), 0.0);
}

TEST(Integrate, RunningRectangleSum) {
    auto s = StoreWith(5, 1.0, -0.2);
    for (int i = 1; i <= 5; ++i) s->Y(i, 2) = 3.0;
    Integrate(s->X, s->Y, 5, 2);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(s->Y(i, 2), 3.0 * 0.2 * i, 1e-12) << i;
    ExpectNeighboursUntouched(*s);
    // Equal first abscissae: the step is 0 and so is the integral.
    s->X(2) = s->X(1);
    Integrate(s->X, s->Y, 5, 2);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s->Y(i, 2), 0.0) << i;
}

TEST(Transforms, ZeroStepDividesByZeroAndChangesNothing) {
    auto s = StoreWith(10, 0.0, 0.0);
    for (int i = 1; i <= 10; ++i) s->Y(i, 2) = i;
    try {
        Differentiate(s->X, s->Y, 10, 2);
        FAIL() << "no failure";
    } catch (const RunError& e) {
        EXPECT_EQ(e.Description(), "Division by zero");
    }
    EXPECT_THROW(SemiDifferentiate(s->X, s->Y, 10, 2), RunError);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(s->Y(i, 2), i) << i;
}

TEST(Transforms, PointCountOrColumnOutsideTheArrayFails) {
    auto s = StoreWith(10, 0.0, 0.01);
    EXPECT_THROW(Differentiate(s->X, s->Y, 4001, 2), RunError);
    EXPECT_THROW(SemiDifferentiate(s->X, s->Y, 4001, 2), RunError);
    EXPECT_THROW(Integrate(s->X, s->Y, 10, 7), RunError);
    EXPECT_NO_THROW(Integrate(s->X, s->W, 10, 8));  // W has eight working columns
}

TEST(SemiDifferentiate, ConstantCurveTelescopes) {
    const double h = 0.005, a = 2.0;
    auto s = StoreWith(200, 0.3, -h);
    for (int i = 1; i <= 200; ++i) s->Y(i, 2) = a;
    SemiDifferentiate(s->X, s->Y, 200, 2);
    const double c = 0.25 * std::sqrt(1.0 / (kPi * h));
    auto expected = [&](int i) { return c * a * (std::sqrt(i) - std::sqrt(i - 1.0)); };
    for (int i = 3; i <= 199; ++i) EXPECT_NEAR(s->Y(i, 2), expected(i), 1e-12) << i;
    EXPECT_EQ(s->Y(1, 2), s->Y(3, 2));
    EXPECT_EQ(s->Y(2, 2), s->Y(3, 2));
    EXPECT_EQ(s->Y(200, 2), s->Y(199, 2));
    ExpectNeighboursUntouched(*s);
}

TEST(SemiDifferentiate, ShortCurves) {
    // Two or three points: nothing computed, every point 0. Four: D[3] everywhere.
    for (int NP : {1, 2, 3}) {
        auto s = StoreWith(NP, 0.0, 0.01);
        for (int i = 1; i <= NP; ++i) s->Y(i, 2) = 5.0;
        SemiDifferentiate(s->X, s->Y, NP, 2);
        for (int i = 1; i <= NP; ++i) EXPECT_EQ(s->Y(i, 2), 0.0) << NP;
    }
    auto s = StoreWith(4, 0.0, 0.01);
    const double y[] = {0, 1.0, 2.0, 4.0, 8.0};
    for (int i = 1; i <= 4; ++i) s->Y(i, 2) = y[i];
    SemiDifferentiate(s->X, s->Y, 4, 2);
    const double* w = SemiWeights();
    const double d3 = 0.25 * std::sqrt(1.0 / (kPi * 0.01)) * (4.0 + w[1] * 2.0 + w[2] * 1.0);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(s->Y(i, 2), d3, 1e-14) << i;
}

TEST(SemiDifferentiate, WeightsAreSecondDifferencesOfTheRoot) {
    const double* w = SemiWeights();
    EXPECT_NEAR(w[1], std::sqrt(2.0) - 2.0, 1e-15);
    EXPECT_NEAR(w[2], std::sqrt(3.0) - 2.0 * std::sqrt(2.0) + 1.0, 1e-15);
    EXPECT_LT(std::fabs(w[4000]), 1e-5);
}

// The fast kernel against the direct double sum, on the kinds of curve a simulation feeds it.
TEST(SemiDifferentiate, MatchesTheDirectDoubleSum) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const int sizes[] = {4, 5, 11, 12, 13, 19, 120, 4000};
    for (int NP : sizes) {
        for (int shape = 0; shape < 3; ++shape) {
            auto s = StoreWith(NP, 0.3, -0.6 / NP);
            std::vector<double> y(NP + 1, 0.0), direct(NP + 1, 0.0);
            for (int i = 1; i <= NP; ++i) {
                const double x = s->X(i);
                if (shape == 0) y[i] = 1.0 / (1.0 + std::exp(38.9 * (x - 0.1)));  // step wave
                if (shape == 1) y[i] = std::sin(10.0 * x) * 1e-5;                 // sign changes
                if (shape == 2) y[i] = noise(random);
                s->W(i, 4) = y[i];
            }
            SemiDifferenceSumDirect(y.data(), NP, direct.data());
            SemiDifferenceColumn(s->W.Column(4), NP, 1.0);
            for (int i = 3; i < NP; ++i) {
                ASSERT_NEAR(s->W(i, 4), direct[i], 1e-12 * std::fabs(direct[i]) + 1e-300)
                    << NP << " " << shape << " " << i;
            }
            EXPECT_EQ(s->W(1, 4), direct[3]);
            EXPECT_EQ(s->W(NP, 4), direct[NP - 1]);
        }
    }
}

}  // namespace
}  // namespace quelm
