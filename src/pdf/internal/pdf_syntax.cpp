#include "pdf/internal/document_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pdf::internal {

std::string rect_text(const Rect& r) {
    return "[" + pdf_number(r.left) + " " + pdf_number(r.bottom) + " " + pdf_number(r.right) + " " +
           pdf_number(r.top) + "]";
}

bool all_writable(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::isfinite(v) && std::abs(v) <= max_writable; });
}

namespace {

// The general path for values too large for the integer one: fixed-point text with six fraction digits.
void append_large(std::string& out, double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string_view text(buffer,
                          result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - buffer) : 0);
    if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        auto end = text.find_last_not_of('0');
        if (end == dot) {
            --end;
        }
        text = text.substr(0, end + 1);
    }
    if (text.empty() || text == "-0") {
        text = "0";
    }
    out += text;
}

} // namespace

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(unsigned long long n) {
    int count = 1;
    for (; n >= 10; n /= 10) {
        ++count;
    }
    return count;
}

// The decimal digits of `n`, written backward so that they end just before `end`.
void whole_digits(char* end, unsigned long long n) {
    char* p = end;
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        std::memcpy(p - 2, digit_pairs + 2 * n, 2);
    } else {
        p[-1] = static_cast<char>('0' + n);
    }
}

} // namespace

// The value in millionths as a whole number, written as its integer part and the fraction digits that are
// not trailing zeros: rounded to the nearest millionth, halves away from zero, with no floating-point
// formatter and no locale.
char* put_number(char* out, double value) {
    // Whole numbers (module positions, sizes in points) are the most common by far.
    if (value >= 0 && value < 4294967296.0) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<double>(whole) == value) {
            char* end = out + digit_count(whole);
            whole_digits(end, whole);
            return end;
        }
    }
    // Rounded as std::llround rounds; below 2^53 the truncation and the remainder are exact.
    const double scaled = value * 1e6;
    long long millionths = static_cast<long long>(scaled);
    const double rest = scaled - static_cast<double>(millionths);
    if (rest >= 0.5) {
        ++millionths;
    } else if (rest <= -0.5) {
        --millionths;
    }
    if (millionths == 0) {
        *out = '0';
        return out + 1;
    }
    const bool negative = millionths < 0;
    const unsigned long long n = static_cast<unsigned long long>(negative ? -millionths : millionths);
    const unsigned long long whole = n / 1000000;
    const auto fraction = static_cast<unsigned>(n - whole * 1000000);
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    p += digit_count(whole);
    whole_digits(p, whole);
    if (fraction != 0) {
        // The six digits two at a time, then the end moved back over the trailing zeros.
        *p++ = '.';
        std::memcpy(p, digit_pairs + 2 * (fraction / 10000), 2);
        std::memcpy(p + 2, digit_pairs + 2 * (fraction / 100 % 100), 2);
        std::memcpy(p + 4, digit_pairs + 2 * (fraction % 100), 2);
        int digits = 6;
        if (fraction % 100 == 0) {
            digits = fraction % 10000 == 0 ? 2 : 4;
        }
        if (p[digits - 1] == '0') {
            --digits;
        }
        p += digits;
    }
    return p;
}

void append_number(std::string& out, double value) {
    if (!(std::abs(value) < put_number_limit)) {
        append_large(out, value);
        return;
    }
    char buffer[put_number_room];
    out.append(buffer, static_cast<std::size_t>(put_number(buffer, value) - buffer));
}

void append_numbers(std::string& out, std::initializer_list<double> values) {
    // Matrices, rectangles and colours: written into one buffer and appended at once, which costs a
    // fraction of appending each number and each blank.
    constexpr std::size_t at_once = 8;
    if (values.size() <= at_once &&
        std::all_of(values.begin(), values.end(), [](double v) { return std::abs(v) < put_number_limit; })) {
        char buffer[at_once * (put_number_room + 1)];
        char* p = buffer;
        for (const double v : values) {
            if (p != buffer) {
                *p++ = ' ';
            }
            p = put_number(p, v);
        }
        out.append(buffer, static_cast<std::size_t>(p - buffer));
        return;
    }
    bool first = true;
    for (const double v : values) {
        if (!first) {
            out += ' ';
        }
        first = false;
        append_number(out, v);
    }
}

void append_matrix(std::string& out, const Matrix& m) {
    // Most matrices of a page move the origin alone.
    if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
        out += "1 0 0 1 ";
        append_numbers(out, {m.e, m.f});
        return;
    }
    append_numbers(out, {m.a, m.b, m.c, m.d, m.e, m.f});
}

std::string pdf_number(double value) {
    std::string text;
    append_number(text, value);
    return text;
}

std::string pdf_name(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "/";
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool delimiter = std::string_view("()<>[]{}/%#").find(ch) != std::string_view::npos;
        if (byte < 33 || byte > 126 || delimiter) {
            out += '#';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string pdf_string(std::string_view bytes) {
    std::string out = "(";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '(' || ch == ')' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 32 || byte > 126) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", byte);
            out += buffer;
        } else {
            out += ch;
        }
    }
    out += ')';
    return out;
}

} // namespace pdf::internal
