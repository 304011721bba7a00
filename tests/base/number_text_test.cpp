/*
 * Checks how numbers are read from text and written back. Reading takes the number at the start of
 * a text and ignores what follows, either as a double, with or without an exponent, or exactly as
 * a whole number. Further helpers cut a double to a whole number within a limit, and the writing
 * helpers give fixed or shortest decimals. The last test repeats a read and a write under a locale
 * with a decimal comma.
 */
#include "base/number_text.h"

#include <clocale>
#include <gtest/gtest.h>
#include <limits>

using namespace mergix;

TEST(NumberText, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12},  {"-3.5", -3.5}, {"1.2.3", 1.2}, {".5", 0.5},  {"1,5", 1}, {"m", 0},
        {"", 0},     {"abc5", 0},    {"5mm2", 5},    {"+7", 7},    {" 4", 4},  {"-.25x", -0.25},
        {"12.", 12}, {"-", 0},       {".", 0},       {"0042", 42},
    };
    // Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2 and
    // "1,5" gives 1. A text with no number at its start gives 0, even when digits come later, as
    // in "abc5".
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(read_number(c.text), c.value) << c.text;
    }
}

// Past the range of double a number is an error, not a quiet 0; below it, it is 0.
TEST(NumberText, ANumberBeyondTheRangeReadsAsInfinity) {
    const std::string digits(400, '9');
    EXPECT_EQ(read_number(digits), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_number("-" + digits + ".5mm"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_number("0." + std::string(400, '0') + "1"), 0);
    // Leading zeros do not use up the range, so 401 digits can still read as 7.
    EXPECT_EQ(read_number(std::string(400, '0') + "7"), 7);
    EXPECT_EQ(whole_int(read_number(digits)), std::numeric_limits<int>::max());
}

// The data generator's fields take an exponent after the digits; whole numbers are taken exactly.
TEST(NumberText, ExponentsAndExactWholeNumbers) {
    const std::pair<const char*, double> read[] = {
        {"1e3", 1000}, {"2.5E-1", 0.25},   {"-1e+2x", -100},
        {"1e", 1},     {"1ex", 1},         {"e3", 0},
        {".5e1", 5},   {"7", 7},           {"1e400", std::numeric_limits<double>::infinity()},
        {"1e-400", 0}, {"0.0001e-400", 0}, {"12", 12}};
    // An "e" without digits after it is not an exponent: "1e" and "1ex" both read as 1.
    for (const auto& [text, value] : read) {
        EXPECT_EQ(read_number_with_exponent(QString::fromLatin1(text)), value) << text;
    }
    EXPECT_EQ(read_number("1e3"), 1); // elsewhere the "e" ends the number

    struct exact_case {
        const char* text;
        bool whole;
        long long value;
        bool fraction;
    };
    // 9007199254740993 is 2^53 + 1, which no double can hold, so the value must come from the
    // digits themselves. The limit is the same on both sides of zero, which is why
    // -9223372036854775808 is refused. What counts is the value after the exponent: "12.50e1" is
    // the whole number 125.
    const exact_case exact[] = {
        {"9007199254740993", true, 9007199254740993LL, false},
        {"9223372036854775807", true, exact_limit, false},
        {"-9223372036854775807", true, -exact_limit, false},
        {"9223372036854775808", false, 0, false},
        {"-9223372036854775808", false, 0, false},
        {"1e18", true, 1000000000000000000LL, false},
        {"12.50e1", true, 125, false},
        {"1.5", false, 0, true},
        {"1e-1", false, 0, true},
        {"000.000", true, 0, false},
        {"x", true, 0, false},
        {"1e19", false, 0, false},
    };
    for (const exact_case& c : exact) {
        const exact_number n = read_exact_number(QString::fromLatin1(c.text));
        EXPECT_EQ(n.whole, c.whole) << c.text;
        EXPECT_EQ(n.value, c.value) << c.text;
        // When whole is false, fraction tells the two reasons apart: true for "1.5", which has
        // decimals, false for "1e19", which is too large.
        EXPECT_EQ(n.fraction, c.fraction) << c.text;
        EXPECT_EQ(n.approximate, read_number_with_exponent(QString::fromLatin1(c.text))) << c.text;
    }
}

TEST(NumberText, WholeNumberCutsTowardsZeroAndFitsAnInt) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"12.9", 12}, {"-3.7", -3}, {"x", 0}, {"2147483648", 1000000000}, {"-99999999999", -1000000000},
    };
    // Values past the range stop at 1000000000 on either side, well inside what an int holds.
    for (const auto& c : cases) {
        EXPECT_EQ(whole_number(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST(NumberText, WholeLongCutsTowardsZeroWithinItsLimit) {
    struct Case {
        double value;
        long long limit;
        long long whole;
    } cases[] = {
        {12.9, 100, 12},
        {-3.7, 100, -3},
        {100.5, 100, 100},
        {-1e300, 100, -100},
        {9.5e15, 9000000000000000LL, 9000000000000000LL},
        {std::numeric_limits<double>::quiet_NaN(), 100, 0},
        {std::numeric_limits<double>::infinity(), 100, 0},
    };
    // A finite value past the limit stops at the limit, so -1e300 gives -100, but NaN and infinity
    // give 0.
    for (const auto& c : cases) {
        EXPECT_EQ(whole_long(c.value, c.limit), c.whole) << c.value;
    }
    EXPECT_EQ(clamp01(-0.2), 0.0);
    EXPECT_EQ(clamp01(0.25), 0.25);
    EXPECT_EQ(clamp01(1.5), 1.0);
}

TEST(NumberText, FixedAndPlainForms) {
    EXPECT_EQ(fixed_text(28.3464566), "28.35");
    EXPECT_EQ(fixed_text(-25.5118), "-25.51");
    EXPECT_EQ(fixed_text(8.5), "8.50");
    // A value that rounds to zero loses its sign, so no "-0.00" is written.
    EXPECT_EQ(fixed_text(-0.001), "0.00");
    EXPECT_EQ(fixed_text(210.0, 3), "210.000");
    EXPECT_EQ(plain_text(28.35), "28.35");
    EXPECT_EQ(plain_text(8.5), "8.5");
    EXPECT_EQ(plain_text(720), "720");
    EXPECT_EQ(plain_text(-0.0), "0");
    // Large values are written out in digits, never with an exponent, which keeps the result
    // readable by read_number.
    EXPECT_EQ(plain_text(1e21), "1000000000000000000000");
    EXPECT_DOUBLE_EQ(round_to(28.346456, 2), 28.35);
    EXPECT_DOUBLE_EQ(round_to(-28.346456, 2), -28.35);
}

TEST(NumberText, IgnoresTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale installed";
    }
    // In this locale the C functions expect "1,5", so a reader built on them would stop at the
    // point and return 1.
    EXPECT_DOUBLE_EQ(read_number("1.5"), 1.5);
    EXPECT_EQ(fixed_text(1.5), "1.50");
    // The locale belongs to the whole process; left as it is, it would reach the tests that run
    // after this one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}
