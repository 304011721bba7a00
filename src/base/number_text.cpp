/*
 * Reads numbers from text and writes them back without any locale. Reading goes in two steps:
 * scan_number cuts the text into sign, digits and exponent, and parts_value makes a double of
 * them, while read_exact_number works on the digits themselves to avoid rounding. The whole_
 * functions bring doubles into integer ranges before any cast, and the text functions write
 * through std::to_chars.
 */
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace mergix {

namespace {

// The number at the start of a text taken apart: its sign, the digits before and after the point and, when
// asked for, the exponent that follows them ("e" or "E", an optional sign, digits; without digits after
// it the "e" is no exponent and not read).
struct number_parts {
    bool negative = false;
    // Both views point into the scanned text, which has to outlive the parts.
    std::string_view whole;
    std::string_view fraction;
    long long exponent = 0; // held to +-100000: past that every value is 0 or out of range anyway
};

std::optional<number_parts> scan_number(std::string_view text, bool with_exponent) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    number_parts parts;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    auto digits_from = [&](size_t from) {
        size_t j = from;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        return j;
    };
    size_t end = digits_from(i);
    parts.whole = text.substr(i, end - i);
    if (end < text.size() && text[end] == '.') {
        const size_t frac_end = digits_from(end + 1);
        parts.fraction = text.substr(end + 1, frac_end - end - 1);
        end = frac_end;
    }
    // One side of the point is enough: "5." and ".5" are numbers, "." and "-" are not.
    if (parts.whole.empty() && parts.fraction.empty()) {
        return std::nullopt;
    }
    if (with_exponent && end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t j = end + 1;
        const bool negative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
            ++j;
        }
        const size_t exp_end = digits_from(j);
        for (size_t k = j; k < exp_end; ++k) {
            // The cap applies after each digit, so a long run of exponent digits cannot overflow
            // the sum.
            parts.exponent = std::min(parts.exponent * 10 + (text[k] - '0'), 100000LL);
        }
        if (negative) {
            parts.exponent = -parts.exponent;
        }
    }
    return parts;
}

double parts_value(const number_parts& parts) {
    // The leading 0 gives from_chars a digit before the point: ".5" becomes "0.5". The sign is
    // left out here and applied at the end.
    std::string number = "0";
    number.append(parts.whole).append(".").append(parts.fraction);
    if (parts.exponent != 0) {
        number.append("e").append(std::to_string(parts.exponent));
    }
    // from_chars never consults the locale.
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // A number past the range is an error, never a quiet 0; one too small to tell from 0 is 0. Which
        // of the two it is follows from the place of its first digit other than 0.
        const size_t whole_zeros = std::min(parts.whole.find_first_not_of('0'), parts.whole.size());
        const size_t fraction_zeros = std::min(parts.fraction.find_first_not_of('0'), parts.fraction.size());
        // Counts where the first digit other than 0 stands: "1e400" has place 1, and 1 + 400 > 0
        // gives infinity; "0.001e-400" has place -2, and -402 gives 0.
        const long long place = whole_zeros < parts.whole.size()
                                    ? static_cast<long long>(parts.whole.size() - whole_zeros)
                                    : -static_cast<long long>(fraction_zeros);
        value = place + parts.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return parts.negative ? -value : value;
}

double read_from(std::string_view text, bool with_exponent) {
    const std::optional<number_parts> parts = scan_number(text, with_exponent);
    return parts ? parts_value(*parts) : 0;
}

} // namespace

double read_number(std::string_view text) {
    return read_from(text, false);
}

double read_number(const QString& text) {
    // The temporary string lives until the full expression ends, so the view stays valid
    // throughout the call.
    return read_number(std::string_view(text.toStdString()));
}

double read_number_with_exponent(const QString& text) {
    return read_from(text.toStdString(), true);
}

// When `whole` comes back false, `value` is still 0 and says nothing; only `approximate` describes
// the number then.
exact_number read_exact_number(const QString& text) {
    // Kept in a variable because the views in `parts` are used down to the end of the function.
    const std::string bytes = text.toStdString();
    exact_number n;
    const std::optional<number_parts> parts = scan_number(bytes, true);
    if (!parts) {
        n.whole = true;
        return n;
    }
    n.approximate = parts_value(*parts);
    // The digits as one whole number times 10 to the power `shift`.
    std::string digits(parts->whole);
    digits.append(parts->fraction);
    long long shift = parts->exponent - static_cast<long long>(parts->fraction.size());
    // Zeros at the end of the fraction do not make a number fractional: "12.50e1" starts as 1250
    // with shift -1 and becomes 125 with shift 0. The loop stops at shift 0, so zeros of the whole
    // part remain.
    while (shift < 0 && !digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++shift;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        n.whole = true; // zero, however it is written
        return n;
    }
    // Leading zeros would count as digits in the length check that follows.
    digits.erase(0, first);
    n.fraction = shift < 0;
    // exact_limit has 19 digits. The check comes before the zeros are appended, so a large
    // exponent does not build a huge string, and any 19 digits fit unsigned long long for the
    // comparison with the limit.
    if (shift < 0 || static_cast<long long>(digits.size()) + shift > 19) {
        return n; // a fraction, or more than 19 digits
    }
    digits.append(static_cast<size_t>(shift), '0');
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || magnitude > static_cast<unsigned long long>(exact_limit)) {
        return n;
    }
    n.whole = true;
    n.value = parts->negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return n;
}

bool begins_with_digits(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        ++i;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
    }
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
}

bool starts_with_number(const QString& text) {
    // The digit test is needed because read_number gives 0 both for "0" and for a text without a
    // number; the finite test refuses a run of digits past the range.
    return begins_with_digits(text) && std::isfinite(read_number(text));
}

int whole_quotient(double num, double den) {
    const double q = num / den;
    // A zero `den` ends here, as its quotient is infinite or NaN.
    if (!std::isfinite(q)) {
        return 0;
    }
    const double up = std::ceil(q);
    // The tolerance is 1e-9, growing with the quotient above 1: 1.9999999999 lies 1e-10 below 2
    // and gives 2, while 2.5 is far from 3 and falls to 2.
    if (up - q <= 1e-9 * std::max(1.0, std::abs(up))) {
        return whole_int(up);
    }
    return whole_int(std::floor(q));
}

int whole_int(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
    // Casting a double outside the range of int is undefined, so the limits are compared first.
    // Infinities end at the limits too, unlike in whole_long, which gives 0 for them.
    if (whole >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (whole <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(whole);
}

int whole_number(const QString& text) {
    return std::clamp(whole_int(read_number(text)), -1000000000, 1000000000);
}

long long whole_long(double value, long long limit) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
    // A `limit` near the top of long long may round up as a double; with >= the cast below still
    // sees only values that fit.
    if (whole >= static_cast<double>(limit)) {
        return limit;
    }
    if (whole <= -static_cast<double>(limit)) {
        return -limit;
    }
    return static_cast<long long>(whole);
}

double round_to(double value, int places) {
    const double p = std::pow(10.0, places);
    const double scaled = value * p;
    // Rounding shifts the point, rounds and shifts back: 8.125 to 2 places goes over 812.5 and 813
    // to 8.13. Negative places round before the point: 1234 to -2 gives 1200.
    if (!std::isfinite(scaled) || p == 0) {
        // Too large to carry that many decimals (or rounded to a power of ten past any double): the value
        // has no digits left to round.
        return p == 0 && std::isfinite(value) ? 0 : value;
    }
    return std::round(scaled) / p;
}

std::string fixed_text(double value, int places) {
    // Infinity and NaN are written like a zero, so a caller that must tell them apart has to check
    // beforehand.
    if (!std::isfinite(value)) {
        return "0";
    }
    if (places < 0) {
        places = 0;
    }
    std::array<char, 400> buffer{};
    // Rounding first settles halves away from zero: 0.125 is already 0.13 when to_chars writes it.
    // The buffer holds the 309 digits of the largest double with room for decimals; a text that
    // does not fit gives "0".
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), round_to(value, places),
                                   std::chars_format::fixed, places);
    if (ec != std::errc()) {
        return "0";
    }
    std::string text(buffer.data(), end);
    // A small negative value such as -0.004 rounds to -0.0 and would be written as "-0.00".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

QString fixed_qtext(double value, int places) {
    return QString::fromStdString(fixed_text(value, places));
}

std::string plain_text(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    // Negative zero compares equal to 0 as well, so no "-0" gets through.
    if (value == 0) {
        return "0";
    }
    std::array<char, 400> buffer{};
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

QString plain_qtext(double value) {
    return QString::fromStdString(plain_text(value));
}

QString plain_qtext_digits(double value, int significant) {
    if (!std::isfinite(value) || value == 0) {
        return QStringLiteral("0");
    }
    if (significant < 1) {
        significant = 1;
    }
    std::array<char, 64> buffer{};
    // Scientific form has one digit before the point, hence `significant` - 1 decimals:
    // 28.999999999999996 becomes "2.900000e+01", is read back as 29 and written as "29". If the
    // buffer is too small for the digits asked for, the value is written unrounded.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific, significant - 1);
    if (ec != std::errc()) {
        return plain_qtext(value);
    }
    double rounded = 0;
    std::from_chars(buffer.data(), end, rounded, std::chars_format::scientific);
    return plain_qtext(rounded);
}

} // namespace mergix
