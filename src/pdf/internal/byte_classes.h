// What each byte is to PDF's syntax, for the readers that scan a file's bytes or a page's content: one
// look-up in one table in place of a comparison with each blank and delimiter. A byte may be of several
// classes at once (a digit is also a hex digit); each reader tests the classes it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pdf::internal {

namespace byte_class {
enum : std::uint8_t {
    blank = 1,      // space, tab, line feed, form feed, carriage return
    nul = 2,        // the NUL byte: blank to qpdf's and poppler's tokenizers
    delimiter = 4,  // ( ) < > [ ] { } / %
    digit = 8,      // 0 to 9
    hex_digit = 16, // 0 to 9, a to f, A to F
    odd = 32,       // in a name, one a reader may warn of: an escape (#) or a byte outside the printable ones
                    // that is no blank
};
} // namespace byte_class

inline constexpr std::array<std::uint8_t, 256> byte_classes = [] {
    using namespace byte_class;
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(b)] = b < 0x21 || b > 0x7e || b == '#' ? odd : 0;
    }
    for (const char c : std::string_view(" \n\r\t\f")) {
        t[static_cast<unsigned char>(c)] = blank;
    }
    t[0] = nul | odd;
    for (const char c : std::string_view("()<>[]{}/%")) {
        t[static_cast<unsigned char>(c)] = delimiter;
    }
    for (const char c : std::string_view("0123456789")) {
        t[static_cast<unsigned char>(c)] = digit | hex_digit;
    }
    for (const char c : std::string_view("abcdefABCDEF")) {
        t[static_cast<unsigned char>(c)] = hex_digit;
    }
    return t;
}();

// The classes of `c`.
inline std::uint8_t class_of(char c) {
    return byte_classes[static_cast<unsigned char>(c)];
}
inline bool is_class(char c, std::uint8_t classes) {
    return (class_of(c) & classes) != 0;
}

} // namespace pdf::internal
