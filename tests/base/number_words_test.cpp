/*
 * Checks three ways to write a number in words or letters: as an amount, digit by digit, and as a
 * Roman numeral. Each takes the number and a text that chooses the letter case. The two word
 * tables share one case type and hand both texts over as they stand, so they also cover input that
 * is not a clean number.
 */
#include "base/number_words.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

// One row for both word tables: the input, the word that chooses the letter case, and the expected
// text, which is empty where the input is refused.
struct words_case {
    const char* text;
    const char* case_word;
    const char* result;
};

} // namespace

// Amounts are split into billions, crores (10^7), lakhs (10^5), thousands and the rest: 1234567 is
// 12 lakhs, 34 thousand, 567. Lakh and crore take an "s" above one, while billion and thousand do
// not. Decimals are rounded to two places and read digit by digit, so 12.005 ends in "Point Zero
// One". The largest amount is 99999999999.
TEST(NumberWords, AmountInWordsTable) {
    const words_case cases[] = {
        {"0", "Title", "Zero"},
        {"0", "Upper", "ZERO"},
        {"abc", "Lower", "zero"},
        {"7", "Title", "Seven"},
        {"21", "Title", "Twenty One"},
        {"40", "Title", "Forty"},
        {"105", "Title", "One Hundred Five"},
        {"100", "Title", "One Hundred"},
        {"1001", "Title", "One Thousand One"},
        {"5000", "Title", "Five Thousand"},
        {"100000", "Title", "One Lakh"},
        {"150000", "Title", "One Lakh Fifty Thousand"},
        {"200000", "Title", "Two Lakhs"},
        {"1234567", "Title", "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven"},
        {"10000000", "Title", "One Crore"},
        {"25000000", "Title", "Two Crores Fifty Lakhs"},
        {"2100000000", "Title", "Two Billion Ten Crores"},
        {"99999999999", "Title",
         "Ninety Nine Billion Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousand Nine Hundred Ninety "
         "Nine"},
        {"1234.5", "Title", "One Thousand Two Hundred Thirty Four Point Five Zero"},
        {"12.05", "Title", "Twelve Point Zero Five"},
        {"12.005", "Title", "Twelve Point Zero One"},
        {"-1234.5", "Upper", "MINUS ONE THOUSAND TWO HUNDRED THIRTY FOUR POINT FIVE ZERO"},
        {"1234.56", "Lower", "one thousand two hundred thirty four point five six"},
        {"1234.56", "UPPER", "ONE THOUSAND TWO HUNDRED THIRTY FOUR POINT FIVE SIX"},
        {"-0.5", "Title", "Minus Point Five Zero"},
        {"0.5", "Title", " Point Five Zero"},
        {"12 apples", "Title", "Twelve"},
        {"0", "Sentence", ""},
        {"12", "", ""},
        // An amount that rounds to nothing is zero, not an empty text.
        {"0.004", "Title", "Zero"},
        {"-0.004", "Lower", "zero"},
        // Amounts past the grouping are refused rather than cut to their first eleven digits.
        {"100000000000", "Title", ""},
        {"123456789012345", "Title", ""},
    };
    // The case word is itself matched without regard to letter case, as "Upper" and "UPPER" show;
    // an unknown or empty one gives an empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(amount_in_words(QString::fromLatin1(c.text), QString::fromLatin1(c.case_word)),
                  QString::fromLatin1(c.result))
            << c.text << " / " << c.case_word;
    }
}

TEST(NumberWords, DigitsInWordsTable) {
    const words_case cases[] = {
        {"12.50", "Title", "One Two Point Five Zero"},
        {"1,5", "Upper", "ONE COMMA FIVE"},
        {"2024", "Lower", "two zero two four"},
        {"000", "Title", "Zero"},
        {"", "Title", "Zero"},
        {"-5", "Title", "Zero Five"},
        {"9 8", "Title", "Nine Zero Eight"},
        {"2024", "other", ""},
    };
    // Each character gives one word, and one that is neither a digit, a point nor a comma reads as
    // zero: "9 8" becomes "Nine Zero Eight". The empty text and "000" both give a single "Zero".
    for (const auto& c : cases) {
        EXPECT_EQ(digits_in_words(QString::fromLatin1(c.text), QString::fromLatin1(c.case_word)),
                  QString::fromLatin1(c.result))
            << c.text << " / " << c.case_word;
    }
}

// Numerals cover 1 to 100. Above that the result is "?", while 0 gives an empty text. An
// upper-case R at the start of the case text gives capitals; "r", "roman" and the empty text give
// small letters.
TEST(NumberWords, RomanNumeralTable) {
    const struct {
        long long number;
        const char* case_text;
        const char* result;
    } cases[] = {
        {1, "R", "I"},
        {4, "R", "IV"},
        {9, "R", "IX"},
        {14, "R", "XIV"},
        {40, "R", "XL"},
        {49, "r", "xlix"},
        {49, "R", "XLIX"},
        {90, "R", "XC"},
        {99, "R", "XCIX"},
        {100, "R", "C"},
        {100, "r", "c"},
        {38, "Roman", "XXXVIII"},
        {38, "roman", "xxxviii"},
        {5, "", "v"},
        {101, "R", "?"},
        {101, "r", "?"},
        {0, "R", ""},
        {-1, "R", "?"},
    };
    // 49 is built from 40 and 9, so XL and IX make XLIX.
    for (const auto& c : cases) {
        EXPECT_EQ(roman_numeral(c.number, QString::fromLatin1(c.case_text)), QString::fromLatin1(c.result))
            << c.number << " / " << c.case_text;
    }
    // A run's page numbers write nothing below 0 and are otherwise the same numerals.
    EXPECT_EQ(roman_numeral(-1, QStringLiteral("R"), roman_below_zero::empty), QString());
    EXPECT_EQ(roman_numeral(0, QStringLiteral("R"), roman_below_zero::empty), QString());
    EXPECT_EQ(roman_numeral(49, QStringLiteral("r"), roman_below_zero::empty), QStringLiteral("xlix"));
    // The empty form changes only what negative numbers give; a number above 100 is still marked
    // with "?".
    EXPECT_EQ(roman_numeral(101, QStringLiteral("R"), roman_below_zero::empty), QStringLiteral("?"));
}
