/*
 * Checks small helpers that do not depend on one another: dates, repeated text, sines and cosines
 * in degrees, line ends, comparison without letter case, the least common multiple and reversed
 * text. Most cases sit at the edges, such as empty texts, zero and negative counts, and characters
 * outside ASCII.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

using namespace mergix;

TEST(TextHelpers, DateText) {
    EXPECT_EQ(date_text(QDate(2024, 3, 5)), QStringLiteral("05-03-2024"));
    EXPECT_EQ(date_text(QDate(2025, 1, 9)), QStringLiteral("09-01-2025"));
    EXPECT_EQ(date_text(QDate(2025, 12, 31)), QStringLiteral("31-12-2025"));
    EXPECT_EQ(today_text(), date_text(QDate::currentDate()));
}

TEST(TextHelpers, RepeatText) {
    EXPECT_EQ(repeat_text(QStringLiteral("0"), 3), QStringLiteral("000"));
    EXPECT_EQ(repeat_text(QStringLiteral("ab"), 2), QStringLiteral("abab"));
    EXPECT_EQ(repeat_text(QStringLiteral("0"), 0), QString());
    // A negative count is treated like 0 and gives an empty text.
    EXPECT_EQ(repeat_text(QStringLiteral("0"), -4), QString());
    EXPECT_EQ(repeat_text(QString(), 5), QString());
}

// Results are rounded to four decimals, which is what makes the cosine of 90 degrees exactly 0 and
// the sine of 30 exactly 0.5.
TEST(TextHelpers, AnglesUseTheShortPi) {
    const struct {
        double degrees;
        double sin;
        double cos;
    } cases[] = {
        {0, 0, 1}, {30, 0.5, 0.866}, {45, 0.7071, 0.7071}, {90, 1, 0}, {180, 0, -1}, {-90, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(sin_deg(c.degrees), c.sin) << c.degrees;
        EXPECT_DOUBLE_EQ(cos_deg(c.degrees), c.cos) << c.degrees;
    }
    EXPECT_DOUBLE_EQ(sin_deg(12.9), 0.2232);
    // These angles show the shortened pi. The true sine of 45.5 degrees is 0.71325045 and would
    // round to 0.7133; the slightly smaller angle gives 0.7132. In the same way the cosine of 35.1
    // degrees would otherwise be 0.8181.
    EXPECT_DOUBLE_EQ(sin_deg(45.5), 0.7132);
    EXPECT_DOUBLE_EQ(cos_deg(35.1), 0.8182);
}

TEST(TextHelpers, LineEnds) {
    EXPECT_EQ(normalize_line_ends(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    // CR LF counts as one line end only in that order; LF CR is two and leaves an empty line
    // between.
    EXPECT_EQ(normalize_line_ends(QStringLiteral("a\n\rb")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(
        split_lines(QStringLiteral("a\r\nb\rc\nd")),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(split_lines(QStringLiteral("one line")), QStringList{QStringLiteral("one line")});
    // By default a line end separates lines, so one at the very end is followed by an empty last
    // line.
    EXPECT_EQ(split_lines(QStringLiteral("a\n\nb\n")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));

    // A file's lines: a line end at the very end closes the last line, the empty text has none.
    EXPECT_EQ(split_lines(QStringLiteral("a\n\nb\r\n"), final_line_end::ends_last_line),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // Only the last line end is absorbed: the first CR closes "a", the second closes an empty
    // line, which stays.
    EXPECT_EQ(split_lines(QStringLiteral("a\r\r"), final_line_end::ends_last_line),
              (QStringList{QStringLiteral("a"), QString()}));
    // The empty text is one empty line by default, but no line at all when read as a file.
    EXPECT_EQ(split_lines(QString()), QStringList{QString()});
    EXPECT_EQ(split_lines(QString(), final_line_end::ends_last_line), QStringList());
}

TEST(TextHelpers, SameTextIgnoresLetterCaseOnly) {
    EXPECT_TRUE(same_text(QStringLiteral("Pref_Unit"), QLatin1String("pref_unit")));
    // Letters outside ASCII are folded as well, so a capital and a small a-umlaut match.
    EXPECT_TRUE(same_text(QStringLiteral("\u00C4rger"), QStringLiteral("\u00E4RGER")));
    // Blanks are not trimmed, so a trailing one makes the texts differ.
    EXPECT_FALSE(same_text(QStringLiteral("max "), QLatin1String("max")));
    EXPECT_FALSE(same_text(QString(), QLatin1String("a")));
    EXPECT_TRUE(same_text(QString(), QStringView()));
    EXPECT_TRUE(starts_with_text(QStringLiteral("S-Gold"), QLatin1String("s-")));
    EXPECT_TRUE(starts_with_text(QStringLiteral("Linear 45"), QStringLiteral("LINEAR")));
    // A text shorter than the prefix cannot start with it.
    EXPECT_FALSE(starts_with_text(QStringLiteral("S"), QLatin1String("S-")));
}

TEST(TextHelpers, LeastCommonMultiple) {
    EXPECT_EQ(least_common_multiple(4, 6), 12);
    EXPECT_EQ(least_common_multiple(6, 4), 12);
    EXPECT_EQ(least_common_multiple(5, 5), 5);
    EXPECT_EQ(least_common_multiple(1, 7), 7);
    EXPECT_EQ(least_common_multiple(3, 0), 0);
    // The greatest common divisor of 0 and 0 is 0, so the usual product divided by divisor needs
    // this case handled apart.
    EXPECT_EQ(least_common_multiple(0, 0), 0);
    // The two numbers share no divisor, so the result is their full product, close to 10^12 and
    // far past a 32-bit int.
    EXPECT_EQ(least_common_multiple(1000003, 999983), 1000003LL * 999983LL);
}

TEST(TextHelpers, ReverseTextByCharacters) {
    EXPECT_EQ(reverse_text(QString()), QString());
    EXPECT_EQ(reverse_text(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(reverse_text(QStringLiteral("äöü")), QStringLiteral("üöä"));
    // A character outside the basic plane keeps its two UTF-16 halves in order.
    EXPECT_EQ(reverse_text(QStringLiteral("a\U0001D11Eb")), QStringLiteral("b\U0001D11Ea"));
}
