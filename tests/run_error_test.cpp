#include "model/run_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace quelm {
namespace {

TEST(CheckedArithmetic, FailuresRaiseTheirDescriptions) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::function<double()> compute;
        const char* description;
    } cases[] = {
        {"1 / 0", [] { return Div(1.0, 0.0); }, "Division by zero"},
        {"0 / 0", [] { return Div(0.0, 0.0); }, "Division by zero"},
        {"1e308 / 1e-308", [] { return Div(1e308, 1e-308); }, "Overflow"},
        {"log 0", [] { return Log(0.0); }, "Invalid procedure call or argument"},
        {"log -1", [] { return Log(-1.0); }, "Invalid procedure call or argument"},
        {"sqrt -1e-300", [] { return Sqrt(-1e-300); }, "Invalid procedure call or argument"},
        {"sqrt NaN", [nan] { return Sqrt(nan); }, "Invalid procedure call or argument"},
        {"exp 710", [] { return Exp(710.0); }, "Overflow"},
        {"0 ^ -1", [] { return Pow(0.0, -1.0); }, "Division by zero"},
        {"-8 ^ (1/3)", [] { return Pow(-8.0, 1.0 / 3.0); }, "Invalid procedure call or argument"},
        {"10 ^ 400", [] { return Pow(10.0, 400.0); }, "Overflow"},
        {"checked inf", [inf] { return Checked(-inf); }, "Overflow"},
        {"checked NaN", [nan] { return Checked(nan); }, "Invalid procedure call or argument"},
        {"round 3e9", [] { return double(RoundToInt(3e9)); }, "Overflow"},
        {"round NaN", [nan] { return double(RoundToInt(nan)); },
         "Invalid procedure call or argument"},
        {"round16 32767.5", [] { return double(RoundToInt16(32767.5)); }, "Overflow"},
        {"round16 -32769", [] { return double(RoundToInt16(-32769.0)); }, "Overflow"},
    };
    for (const auto& c : cases) {
        try {
            c.compute();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Description(), c.description) << c.what;
        }
    }
}

TEST(CheckedArithmetic, ValuesInRangePassAndRoundingTakesHalvesToEven) {
    EXPECT_EQ(Div(1.0, 4.0), 0.25);
    EXPECT_EQ(Exp(0.0), 1.0);
    EXPECT_EQ(Pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(Pow(0.0, 0.0), 1.0);
    EXPECT_EQ(Sqrt(0.0), 0.0);
    const struct {
        double x;
        int rounded;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},     {-0.5, 0},       {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {120.0, 120}, {32767.4, 32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
        EXPECT_EQ(RoundToInt16(c.x), c.rounded) << c.x;
    }
}

}  // namespace
}  // namespace quelm
