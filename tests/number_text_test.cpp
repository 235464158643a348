/*
 * Checks the conversions between doubles and text in both directions, mostly with tables of values
 * and exact strings. One reader takes whatever number a text starts with, the other accepts the
 * whole text or throws RunError. The writers range from pattern-driven captions, through a general
 * form of fifteen digits, to an exact form that adds digits until the value survives. Several
 * tests send a writer's output through a reader, so a change to either side can make them fail.
 * The tests share no state and can run in any order.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/constants.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// The value is compared exactly, so a reader must give the same double as the compiler does for
// the literal.
struct ReadCase {
    const char* text;
    double value;
};

// Leading blanks and tabs are skipped, and reading stops where the number can no longer go on:
// "1.2.3" gives 1.2. An exponent without digits is dropped, so "1e+" gives 1. Without a digit in
// the mantissa the result is 0, as for "e5". Too small a value such as 1e-400 becomes 0 without an
// error.
TEST(ReadNumber, TakesTheLongestLeadingNumberAndOtherwiseZero) {
    const ReadCase cases[] = {
        {"1.e-3", 0.001}, {".3", 0.3},         {"-.3", -0.3},    {"1E-6", 1e-6}, {"  12abc", 12},
        {"abc", 0},       {"1e", 1},           {"1e+", 1},       {"", 0},        {"-", 0},
        {".", 0},         {"-.", 0},           {"+5", 5},        {"5.", 5},      {"1e-3x", 0.001},
        {"1.2.3", 1.2},   {"\t-2.5E+2", -250}, {"0.005", 0.005}, {"1 2", 1},     {"e5", 0},
        {"1e-400", 0},    {"100 mV", 100},     {"1e-3", 0.001},  {"-0.3", -0.3},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadNumber, BeyondTheDoubleRangeIsAnOverflow) {
    // The limit applies to the value, not to the written exponent: 123456789e301 is about
    // 1.23e309, above the largest double of about 1.8e308.
    for (const char* text : {"1e400", "-1e309", "123456789e301"}) {
        try {
            ReadNumber(text);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // texts run.
            ADD_FAILURE() << text;
        } catch (const RunError& e) {
            EXPECT_EQ(e.Description(), "Overflow") << text;
        }
    }
    // 1e-327 lies below the smallest subnormal, about 4.9e-324, and reads as 0 rather than as an
    // error.
    EXPECT_EQ(ReadNumber("0.0000001e-320"), 0.0);
    // A zero mantissa stays zero whatever the exponent, even one that does not fit into 32 bits.
    EXPECT_EQ(ReadNumber("0e999999999999"), 0.0);
}

// Blanks and tabs around the number are allowed, anything else is refused. Texts that ReadNumber
// turns into 0 or cuts short, such as "" or "1e", are errors here, and a comma is no decimal sign.
TEST(ReadNumberStrict, AcceptsOnlyAWholeNumber) {
    const ReadCase good[] = {{" 0.005 ", 0.005}, {"-0.005", -0.005}, {"1e-3", 0.001},
                             {".01", 0.01},      {"+2", 2},          {"\t3.\t", 3}};
    for (const auto& c : good) EXPECT_EQ(ReadNumberStrict(c.text), c.value) << c.text;
    for (const char* text : {"", "  ", "abc", "0.005x", "1e", "1 2", ".", "-", "1,5", "--1"}) {
        try {
            ReadNumberStrict(text);
            ADD_FAILURE() << '"' << text << '"';
        } catch (const RunError& e) {
            EXPECT_EQ(e.Description(), "Type mismatch") << text;
        }
    }
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* text;
};

// The decimal point of a pattern stays even when no digit follows it, as in "1.e-3". Halves round
// away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding comes before the exponent is settled, so
// 9.9996 becomes 10.000 and then 1.e1. A leading # drops the zero in ".5", while the exponent
// patterns move the first significant digit before the point: 0.5 gives 5.e-1.
TEST(FormatNumber, DisplayPatterns) {
    const FormatCase cases[] = {
        // Concentration captions.
        {0.001, "0.###e-#", "1.e-3"},
        {0.0012345, "0.###e-#", "1.235e-3"},  // the typed decimal value rounds up
        {1000, "0.###e-#", "1.e3"},
        {1, "0.###e-#", "1.e0"},
        {0, "0.###e-#", "0.e0"},
        {-0.00025, "0.###e-#", "-2.5e-4"},
        {9.9996, "0.###e-#", "1.e1"},  // carry into the exponent
        {1.5e-12, "0.###e-#", "1.5e-12"},
        // Equilibrium constants.
        {10 / 0.01, "#.###e-#", "1.e3"},
        {0.5, "#.###e-#", "5.e-1"},
        {0, "#.###e-#", "0.e0"},
        // Electrode area.
        {4 * kPi * 0.2821 * 0.2821, "0.##e-0", "1.e0"},
        {kPi * 0.1 * 0.1, "0.##e-0", "3.14e-2"},
        {12.566370616, "0.##e-0", "1.26e1"},
        // Theoretical peaks.
        {-0.02853, "0.####", "-0.0285"},
        {0.12345, "0.####", "0.1235"},
        {0.99995, "0.####", "1."},
        {0.1, "0.####", "0.1"},
        {2.6e-4, "0.####E-0", "2.6E-4"},
        {1.23456e-6, "0.####E-0", "1.2346E-6"},
        {1e-6, "0.####E-0", "1.E-6"},
        // Plot labels and titles.
        {0.45 / 4, "0.##", "0.11"},
        {-0.3, "0.##", "-0.3"},
        {0, "0.##", "0."},
        {1, "0.##", "1."},
        {-1e-17, "0.##", "0."},  // no minus sign on a value that shows as zero
        {123456.789, "0.##", "123456.79"},
        {1e-6, "0E-0", "1E-6"},
        {1e3, "0E-0", "1E3"},
        {1e6, "0E-0", "1E6"},
        {-4, "0", "-4"},
        {8, "0", "8"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {0.5, "#.###", ".5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(FormatNumber, CaptionReadsBackWithItsRounding) {
    // The text is "1.235e-3", so whoever reads the caption back gets the rounded value, not the
    // 0.0012345 that was formatted.
    EXPECT_EQ(ReadNumber(FormatNumber(0.0012345, "0.###e-#")), 0.001235);
    EXPECT_EQ(ReadNumber(FormatNumber(0.001, "0.###e-#")), 0.001);
    // The area is about 1.00004; two decimals leave "1.e0", which reads as exactly 1.
    EXPECT_EQ(ReadNumber(FormatNumber(4 * kPi * 0.2821 * 0.2821, "0.##e-0")), 1.0);
}

struct TextCase {
    double value;
    const char* text;
};

TEST(NumberText, GeneralForm) {
    const TextCase cases[] = {
        {0.3, ".3"},
        {-0.3, "-.3"},
        {0.005, ".005"},
        {-0.05, "-.05"},
        {1.5, "1.5"},
        {1, "1"},
        {121, "121"},
        {0, "0"},
        {-0.0, "0"},
        {298.14, "298.14"},
        {1e4, "10000"},
        {100 * kPi / 30, "10.4719755133333"},
        {0.1 + 0.2, ".3"},
        {1.0 / 3, ".333333333333333"},
        {-2.0 / 3, "-.666666666666667"},
        {1e-4, ".0001"},
        {1.2e-5, "1.2E-05"},
        {1e-6, "1E-06"},
        {1e-5, "1E-05"},
        {-3.25e-7, "-3.25E-07"},
        {1.5e20, "1.5E+20"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {999999999999999.9, "1E+15"},  // rounding to 15 digits reaches the next power
        {1e100, "1E+100"},
        {-2e-300, "-2E-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, ReadsBackToFifteenSignificantDigits) {
    // Values over many decades, with all fifteen digits in use.
    double value = 0.123456789012345678;
    for (int k = 0; k < 400; ++k) {
        // The sign alternates and the power of ten runs from -25 to 24, so both the plain and the
        // exponent form are covered.
        double v = (k % 2 ? -1 : 1) * value * std::pow(10.0, k % 50 - 25);
        double back = ReadNumberStrict(NumberText(v));
        // Half a unit in the fifteenth digit is relatively largest for a leading 1: 0.5e-14 / 1 =
        // 5e-15.
        EXPECT_LE(std::fabs(back - v), 5e-15 * std::fabs(v)) << NumberText(v);
        // Gives the next value between 0.1 and 1.1, with new digits but the same sequence in every
        // run.
        value = std::fmod(value * 7.3 + 0.1379, 1.0) + 0.1;
    }
}

// Fifteen digits are kept if they read back to the same double: 0.3 stays .3, while 1.0 / 3 needs
// sixteen and 0.1 + 0.2 seventeen. The largest double needs them for another reason too: at
// fifteen digits it would round up to 1.79769313486232E+308, which is beyond the range and could
// not be read.
TEST(ExactNumberText, KeepsTheGeneralFormAndAddsDigitsOnlyWhereFifteenDoNotReadBack) {
    const TextCase cases[] = {
        {0.3, ".3"},
        {-1e-6, "-1E-06"},
        {121, "121"},
        {0, "0"},
        {1.0 / 3, ".3333333333333333"},
        {0.1 + 0.2, ".30000000000000004"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157E+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {999999999999999.9, "999999999999999.9"},  // sixteen digits suffice
    };
    for (const auto& c : cases) EXPECT_EQ(ExactNumberText(c.value), c.text) << c.value;
    EXPECT_EQ(PrintNumberExact(0.1 + 0.2), " .30000000000000004 ");
    EXPECT_EQ(PrintNumberExact(-0.5), "-.5 ");
}

TEST(ExactNumberText, EveryDoubleReadsBackToItself) {
    // Bit patterns spread over the whole range, subnormals and both signs included.
    std::mt19937_64 bits(20261218);
    for (int k = 0; k < 200000; ++k) {
        std::uint64_t pattern = bits();
        double v = 0;
        // Copying the bytes turns the pattern into a double without breaking the aliasing rules.
        std::memcpy(&v, &pattern, sizeof v);
        // Patterns with all exponent bits set are infinities or NaNs, about one in 2048, and have
        // no number text to read back.
        if (!std::isfinite(v)) continue;
        const std::string text = ExactNumberText(v);
        // ASSERT ends the test at the first mismatch instead of reporting up to 200000 of them.
        ASSERT_EQ(ReadNumberStrict(text), v) << text;
        // The printed form has blanks around it, so this also needs ReadNumber to skip the leading
        // one and stop at the last.
        ASSERT_EQ(ReadNumber(PrintNumberExact(v)), v) << text;
    }
}

// The leading blank stands where a minus would, so numbers of either sign line up; the trailing
// one keeps items printed next to each other apart.
TEST(PrintNumber, BlankBeforeNonNegativeAndAfterEvery) {
    const TextCase cases[] = {
        {0.3, " .3 "}, {-0.5, "-.5 "}, {1, " 1 "}, {0, " 0 "}, {-1e-6, "-1E-06 "}, {121, " 121 "},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintNumber(c.value), c.text) << c.value;
}

// The engines' error messages quote values in the short form: a leading zero, six significant
// digits, a lower-case exponent with two digits.
TEST(ShortNumberText, SixSignificantDigits) {
    // 123456 just fits into six digits and stays plain; 1234567 does not, so it is rounded and
    // takes an exponent. Unlike NumberText, this form keeps the zero in 0.3.
    const TextCase cases[] = {
        {0.3, "0.3"},
        {-0.5, "-0.5"},
        {1.125, "1.125"},
        {0, "0"},
        {1e-5, "1e-05"},
        {1.0 / 3, "0.333333"},
        {1234567, "1.23457e+06"},
        {123456, "123456"},
        {-2.5e-300, "-2.5e-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortNumberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace quelm
