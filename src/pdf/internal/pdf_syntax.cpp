#include "pdf/internal/document_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pdf::internal {

std::string rect_text(const Rect& r) {
    return "[" + pdf_number(r.left) + " " + pdf_number(r.bottom) + " " + pdf_number(r.right) + " " +
           pdf_number(r.top) + "]";
}

bool all_finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::string pdf_number(double value) {
    // to_chars never consults the locale (the GUI sets LC_NUMERIC from the user's environment, where printf
    // would write "1,5") and is much cheaper than printf on this path, which every coordinate takes.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.empty()) {
        return "0";
    }
    const auto dot = text.find('.');
    if (dot != std::string::npos) {
        auto end = text.find_last_not_of('0');
        if (end == dot) {
            --end;
        }
        text.erase(end + 1);
    }
    if (text == "-0") {
        text = "0";
    }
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
