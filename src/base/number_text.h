// Locale-independent reading and writing of numbers in text.
//
// Every tool reads numbers the same way: the number at the start of a text (sign, digits, one decimal
// point) is taken and the rest ignored, so "1.2.3" reads as 1.2, ".5" as 0.5, "1,5" as 1 and "m" as 0.
// Numbers are written in two forms: the fixed form with a set number of decimals ("-0.00": 8.5 gives "8.50")
// and the plain form, the shortest text that reads back as the same number ("8.5", "720").
// None of these functions look at the C or Qt locale.
#pragma once

#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

namespace mergix {

// The number at the start of `text`, 0 when the text does not start with one. Leading blanks and tabs are
// skipped. Only a sign, digits and one decimal point are read; there is no exponent and no grouping. A
// number beyond the range of double is an error: it reads as infinity with its sign, which every check
// of a length, count or coordinate refuses.
double read_number(std::string_view text);
double read_number(const QString& text);
inline double read_number(const char* text) {
    return read_number(std::string_view(text));
}

// read_number with an exponent part after the digits: "1e3" reads 1000, "2.5E-1" 0.25; an "e" without
// digits after it is no exponent ("1e" reads 1). For the fields that take a number as typed in any of
// these forms: the data generator and its file tools, the length fields and the CMYK fields.
double read_number_with_exponent(const QString& text);

// The largest whole number that the tools count and write exactly.
inline constexpr long long exact_limit = 9223372036854775807LL;

// The number at the start of `text` as read_number_with_exponent reads it, and when it is whole and within
// -exact_limit ... exact_limit, exactly that number: "9007199254740993" is that number, not the nearest
// double. A text without a number reads as the whole number 0.
struct exact_number {
    bool whole = false; // `value` holds the number exactly
    long long value = 0;
    double approximate = 0; // the number as a double, also for a fraction or a number past the limit
    bool fraction = false;  // the number has digits other than 0 after its point
};
exact_number read_exact_number(const QString& text);

// True when `text`, after leading blanks and tabs, an optional sign and point, has a digit: it begins with a
// number, whatever its size.
bool begins_with_digits(const QString& text);
// True when `text` (after leading blanks and tabs) begins with a number that read_number reads within the
// range of double: "12", "-.5", "12mm"; not "", "ab", "-", "." or a run of digits past the range.
bool starts_with_number(const QString& text);

// `value` truncated to a whole number and held to the range of int (NaN gives 0): counts, indexes and
// angles typed by hand, where "1e30" or a run of digits must not overflow.
int whole_int(double value);
// How many whole times `den` goes into `num` (floor of the quotient) as an int, 0 when the quotient is no
// finite number. A quotient a rounding error short of a whole number counts as that number: lengths of two
// decimals such as (1686.61 + 2.83) / (841.89 + 2.83), 2 in decimals, come out a hair below 2 in binary.
int whole_quotient(double num, double den);
// The number at the start of `text` cut to its whole part (towards zero), limited to -1,000,000,000 ...
// 1,000,000,000 so that any text gives a valid int.
int whole_number(const QString& text);
// `value` truncated to a whole number and held to -limit ... limit; NaN and the infinities give 0. For
// counters and page numbers that a run keeps adding to: `limit` keeps them well inside their type.
long long whole_long(double value, long long limit);

// `value` held to 0 ... 1: colour fractions and opacities.
inline double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// `value` rounded to `places` decimals, halves away from zero.
double round_to(double value, int places);

// The fixed form: at least one digit before the point and exactly `places` decimals (none and no point
// when places <= 0), a leading "-" only for values that do not round to zero.
std::string fixed_text(double value, int places = 2);
QString fixed_qtext(double value, int places = 2);

// The plain form: shortest round-trip decimal text, no exponent, no trailing zeros, no point for whole
// numbers, never "-0".
std::string plain_text(double value);
QString plain_qtext(double value);

// The plain form of `value` rounded to `significant` significant digits: 28.999999999999996 gives "29",
// 35.5 gives "35.5". For showing a number that came out of a computation (a fraction times 100).
QString plain_qtext_digits(double value, int significant = 7);

} // namespace mergix
