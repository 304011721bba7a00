// Numbers written out for printing: amounts and digits in English words, Roman numerals.
//
// The case word "Title", "Upper" or "Lower" (any letter case) chooses how the words are written: "One
// Hundred", "ONE HUNDRED" or "one hundred"; any other case word gives the empty text. Number texts are read
// the program's way: the number the text begins with, 0 when it begins with none.
#pragma once

#include <QString>

namespace mergix {

// An amount in words with the Indian grouping (Billion, Crore, Lakh, Thousand, Hundred) and two decimals
// spoken digit by digit: "1234.5" gives "One Thousand Two Hundred Thirty Four Point Five Zero". Crore and
// Lakh take a plural from two on; there is no "and". An amount that rounds to 0.00 gives "Zero". Amounts
// of 100,000,000,000 or more do not fit the grouping and give the empty text.
QString amount_in_words(const QString& number, const QString& case_word);

// Each character of the text as a word: digits "Zero" to "Nine", "." as "Point", "," as "Comma", any
// other character "Zero" ("1,5" gives "One Comma Five"). A text that reads as 0 gives the one word "Zero".
QString digits_in_words(const QString& text, const QString& case_word);

// What a Roman numeral below 0 is written as: the printed numeral marks it as out of range, a run's page
// number that counts back past the first page prints nothing.
enum class roman_below_zero { unknown, empty };

// 1 to 100 as a Roman numeral, in capitals when the case text begins with "R" and in small letters
// otherwise; 0 gives the empty text, a number above 100 "?" and one below 0 "?" or the empty text as
// `below_zero` says.
QString roman_numeral(long long number, const QString& case_text,
                      roman_below_zero below_zero = roman_below_zero::unknown);

} // namespace mergix
