/*
 * Spells numbers as English words or roman numerals. amount_in_words rounds to two decimals and
 * reads the whole part in groups of Billion, Crore, Lakh, Thousand and Hundred; digits_in_words
 * goes through the text character by character instead. Both build their words in title case and
 * leave the final letter case to in_case.
 */
#include "base/number_words.h"

#include "base/number_text.h"
#include "base/text_helpers.h"

#include <array>

namespace mergix {

namespace {

constexpr std::array<const char*, 20> unit_words = {
    "Zero",     "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};

// The first two places are empty because values below 20 come whole from unit_words.
constexpr std::array<const char*, 10> tens_words = {"",      "",      "Twenty",  "Thirty", "Forty",
                                                    "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

enum class letter_case { title, upper, lower, none };

letter_case case_of(const QString& word) {
    if (same_text(word, QLatin1String("Title"))) {
        return letter_case::title;
    }
    if (same_text(word, QLatin1String("Upper"))) {
        return letter_case::upper;
    }
    if (same_text(word, QLatin1String("Lower"))) {
        return letter_case::lower;
    }
    // A case word that is none of the three makes in_case return an empty text, so the amount
    // disappears rather than appear in some default case.
    return letter_case::none;
}

QString in_case(const QString& words, letter_case c) {
    switch (c) {
    case letter_case::title:
        return words;
    case letter_case::upper:
        return words.toUpper();
    case letter_case::lower:
        return words.toLower();
    case letter_case::none:
        break;
    }
    return QString();
}

// `value` must be 0 to 19; at() throws for anything else.
QString unit_word(int value) {
    return QString::fromLatin1(unit_words.at(static_cast<size_t>(value)));
}

// Expects an ASCII digit at `i`; the character is not checked.
int digit_at(const QString& digits, qsizetype i) {
    return digits.at(i).unicode() - '0';
}

// The words of a group of up to 99, without its scale word.
QString two_digit_words(int value) {
    // A 0 gives "Zero" here, so amount_in_words skips empty groups before calling. 45 gives "Forty
    // Five", 40 just "Forty".
    if (value < 20) {
        return unit_word(value);
    }
    QString words = QString::fromLatin1(tens_words.at(static_cast<size_t>(value / 10)));
    if (value % 10 != 0) {
        words += QLatin1Char(' ') + unit_word(value % 10);
    }
    return words;
}

void add_word(QString& words, const QString& word) {
    if (!words.isEmpty()) {
        words += QLatin1Char(' ');
    }
    words += word;
}

} // namespace

QString amount_in_words(const QString& number, const QString& case_word) {
    const letter_case c = case_of(case_word);
    QString fixed = fixed_qtext(read_number(number), 2);
    // Compared after rounding, so "0.004" and a text without a number both give "Zero", and
    // "-0.004" gets no "Minus".
    if (fixed == QLatin1String("0.00")) {
        return in_case(QStringLiteral("Zero"), c);
    }

    QString words;
    if (fixed.startsWith(QLatin1Char('-'))) {
        words = QStringLiteral("Minus");
        fixed.remove(0, 1);
    }
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString integer = fixed.left(point);
    const QString decimals = fixed.mid(point + 1);
    // The groups cover 11 digits, up to 99 Billion; a longer whole part gives an empty text. The
    // sign is already gone and does not count.
    if (integer.size() > 11) {
        return QString();
    }
    // Padding puts each group at a fixed index: "1234567" becomes "00001234567", with 12 at index
    // 4 (Lakhs), 34 at 6 (Thousand), 5 at 8 (Hundred) and 67 at 9.
    integer = integer.rightJustified(11, QLatin1Char('0'));

    struct group {
        qsizetype at;
        const char* scale;
        const char* plural;
    };
    constexpr std::array<group, 4> groups = {{{0, " Billion", " Billion"},
                                              {2, " Crore", " Crores"},
                                              {4, " Lakh", " Lakhs"},
                                              {6, " Thousand", " Thousand"}}};
    for (const group& g : groups) {
        const int value = digit_at(integer, g.at) * 10 + digit_at(integer, g.at + 1);
        if (value > 0) {
            // The plural starts at 2: "One Lakh", but "Two Lakhs".
            add_word(words, two_digit_words(value) + QString::fromLatin1(value > 1 ? g.plural : g.scale));
        }
    }
    const int hundreds = digit_at(integer, 8);
    if (hundreds > 0) {
        add_word(words, unit_word(hundreds) + QStringLiteral(" Hundred"));
    }
    const int rest = digit_at(integer, 9) * 10 + digit_at(integer, 10);
    if (rest > 0) {
        add_word(words, two_digit_words(rest));
    }
    // Decimals are spelt digit by digit: 12.05 ends in "Point Zero Five", and 12.00 gets no
    // "Point" at all.
    if (decimals != QLatin1String("00")) {
        words += QStringLiteral(" Point ") + unit_word(digit_at(decimals, 0)) + QLatin1Char(' ') +
                 unit_word(digit_at(decimals, 1));
    }
    return in_case(words, c);
}

QString digits_in_words(const QString& text, const QString& case_word) {
    const letter_case c = case_of(case_word);
    // The value decides, not the characters: "0.00" gives a single "Zero", as does a text that
    // does not begin with a number. "12.05" gives "One Two Point Zero Five".
    if (read_number(text) == 0) {
        return in_case(QStringLiteral("Zero"), c);
    }
    QString words;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            add_word(words, QStringLiteral("Point"));
        } else if (ch == QLatin1Char(',')) {
            add_word(words, QStringLiteral("Comma"));
        } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            add_word(words, unit_word(ch.unicode() - '0'));
        } else {
            add_word(words, unit_word(0));
        }
    }
    return in_case(words, c);
}

QString roman_numeral(long long number, const QString& case_text, roman_below_zero below_zero) {
    if (number < 0 && below_zero == roman_below_zero::empty) {
        return QString();
    }
    // A negative number gets this far only if `below_zero` is not `empty`, and then reads "?" like
    // one above 100.
    if (number < 0 || number > 100) {
        return QStringLiteral("?");
    }
    constexpr std::array<const char*, 10> tens = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    constexpr std::array<const char*, 10> ones = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    // 100 is handled apart because its tens index, 10, lies past the table. 49 joins "XL" and "IX"
    // to "XLIX"; 0 joins two empty entries and gives an empty text.
    const QString numeral = number == 100
                                ? QStringLiteral("C")
                                : QString::fromLatin1(tens.at(static_cast<size_t>(number / 10))) +
                                      QString::fromLatin1(ones.at(static_cast<size_t>(number % 10)));
    // Only a capital "R" at the start of `case_text` keeps the capitals; any other text, an empty
    // one included, gives lower case.
    return case_text.startsWith(QLatin1Char('R')) ? numeral : numeral.toLower();
}

} // namespace mergix
