#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace mergix {

double read_number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    auto digits_from = [&](size_t from) {
        size_t j = from;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        return j;
    };
    const size_t int_end = digits_from(i);
    std::string number(text.substr(i, int_end - i));
    if (int_end < text.size() && text[int_end] == '.') {
        const size_t frac_end = digits_from(int_end + 1);
        number += text.substr(int_end, frac_end - int_end);
    }
    if (number.empty() || number == ".") {
        return 0;
    }
    if (number.front() == '.') {
        number.insert(number.begin(), '0');
    }
    // from_chars never consults the locale.
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Without an exponent only a run of digits can pass the range: an error, never a quiet 0. A value
        // too small to tell from 0 is 0.
        const bool huge = number.find_first_not_of('0') < number.find('.');
        value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

double read_number(const QString& text) {
    return read_number(std::string_view(text.toStdString()));
}

bool starts_with_number(const QString& text) {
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
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') &&
           std::isfinite(read_number(text));
}

int whole_int(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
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
    if (!std::isfinite(scaled) || p == 0) {
        // Too large to carry that many decimals (or rounded to a power of ten past any double): the value
        // has no digits left to round.
        return p == 0 && std::isfinite(value) ? 0 : value;
    }
    return std::round(scaled) / p;
}

std::string fixed_text(double value, int places) {
    if (!std::isfinite(value)) {
        return "0";
    }
    if (places < 0) {
        places = 0;
    }
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), round_to(value, places),
                                   std::chars_format::fixed, places);
    if (ec != std::errc()) {
        return "0";
    }
    std::string text(buffer.data(), end);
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
