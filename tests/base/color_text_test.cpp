/*
 * Pins down the conversions between ink percentages, the colour string with its four parts, and
 * screen colours, mostly at values where rounding, cutting off or clipping changes the result.
 */
#include "base/color_text.h"
#include "base/number_text.h"
#include "ui_common/ui_common_fixture.h"

using namespace mergix;

TEST(ColorText, PartsOfTheColourString) {
    // A part is the percentage rounded to a whole number and written as a fraction without its
    // leading zero: 12.5 becomes 13 and then ".13". At the ends 0.4 falls to "0" and 99.6 rises to
    // "1".
    const std::pair<double, const char*> cases[] = {
        {0, "0"},    {0.4, "0"}, {5, ".05"},    {35, ".35"},   {50, ".50"},
        {99.6, "1"}, {100, "1"}, {45.7, ".46"}, {12.5, ".13"},
    };
    for (const auto& [percent, part] : cases) {
        EXPECT_EQ(cmyk_part(percent), QString::fromLatin1(part)) << percent;
    }
    EXPECT_EQ(cmyk_text({35, 5, 100, 0}), ".35 .05 1 0");
}

TEST(ColorText, PercentagesOfAColourString) {
    const cmyk_percents p = cmyk_percents_of(".35 .05 1 0");
    EXPECT_EQ(percent_text(p[0] / 100), "35");
    EXPECT_EQ(percent_text(0.29), "29");
    EXPECT_EQ(percent_text(0.355), "35.5");
    EXPECT_EQ(cmyk_percents_of("None"), (cmyk_percents{0, 0, 0, 0}));
    EXPECT_EQ(cmyk_percents_of("0  0 0 1"), (cmyk_percents{0, 0, 0, 0})); // the 1 is the fifth field
    // The second field is 2, hence 200 percent: parsing does not clip, and the range check is a
    // separate function.
    EXPECT_EQ(cmyk_percents_of("S-Gold 2"), (cmyk_percents{0, 200, 0, 0}));
    // 0.29 * 100 gives this value in double arithmetic, and it has to show as 29.
    EXPECT_EQ(plain_qtext_digits(28.999999999999996), "29");
}

TEST(ColorText, RangeAndBlackQuestion) {
    EXPECT_TRUE(cmyk_in_range({0, 100, 50, 0}));
    EXPECT_FALSE(cmyk_in_range({150, 0, 0, 0}));
    EXPECT_FALSE(cmyk_in_range({0, 0, -5, 0}));
    // Half a percent of cyan beside full black is enough to ask; black alone, or black just below
    // 100, is not.
    EXPECT_TRUE(needs_black_question({0.5, 0, 0, 100}));
    EXPECT_FALSE(needs_black_question({0, 0, 0, 100}));
    EXPECT_FALSE(needs_black_question({10, 0, 0, 99.9}));
}

TEST(ColorText, PreviewFormula) {
    EXPECT_EQ(cmyk_preview({0, 0, 0, 0}), QColor(255, 255, 255));
    EXPECT_EQ(cmyk_preview({0, 0, 0, 100}), QColor(0, 0, 0));
    EXPECT_EQ(cmyk_preview({100, 0, 0, 0}), QColor(0, 255, 255));
    EXPECT_EQ(cmyk_preview({0, 0, 0, 50}), QColor(128, 128, 128));
    EXPECT_EQ(cmyk_preview({30, 0, 0, 0}).red(), 178);
    EXPECT_EQ(cmyk_preview({35, 0, 0, 0}), QColor(166, 255, 255));
    // Percentages lose their fraction before the formula, so 12.9 counts as 12. Below, cyan and
    // black add up to 120 and red stops at 0, while -20 stops at 255.
    EXPECT_EQ(cmyk_preview({12.9, 0, 0, 0}), cmyk_preview({12, 0, 0, 0}));
    EXPECT_EQ(cmyk_preview({60, 0, 0, 60}).red(), 0);
    EXPECT_EQ(cmyk_preview({-20, 0, 0, 0}).red(), 255);
}

TEST(ColorText, InksOfAPickedColour) {
    EXPECT_EQ(cmyk_of_picked(QColor(255, 0, 0)), (std::array<int, 4>{0, 100, 100, 0}));
    EXPECT_EQ(cmyk_of_picked(QColor(255, 255, 255)), (std::array<int, 4>{0, 0, 0, 0}));
    // 1 - 128/255 is about 49.8 percent, which is cut to 49 and not rounded to 50.
    EXPECT_EQ(cmyk_of_picked(QColor(128, 128, 128)), (std::array<int, 4>{0, 0, 0, 49}));
    EXPECT_EQ(cmyk_of_picked(QColor(0, 0, 0)), (std::array<int, 4>{0, 0, 0, 100}));
}
