// The text of a rectangle of whole units in a path, "x y w h re" and a line break, written as fast as it can
// be: the digits of the small numbers bar code modules have are copied from a table eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace pdf {

namespace rect_text {

// The digits of every whole number below 1024 followed by a blank, and their length.
struct short_number {
    char text[7];
    std::uint8_t length;
};
constexpr unsigned short_numbers = 1024;

struct short_number_table {
    short_number n[short_numbers];
    constexpr short_number_table() : n{} {
        for (unsigned v = 0; v < short_numbers; ++v) {
            char digits[8] = {};
            unsigned count = 0;
            for (unsigned rest = v;; rest /= 10) {
                digits[count++] = static_cast<char>('0' + rest % 10);
                if (rest < 10) {
                    break;
                }
            }
            for (unsigned i = 0; i < count; ++i) {
                n[v].text[i] = digits[count - 1 - i];
            }
            n[v].text[count] = ' ';
            n[v].length = static_cast<std::uint8_t>(count + 1);
        }
    }
};
inline constexpr short_number_table short_number_text;

// `n` (below 1024) and a blank; eight bytes are written over.
inline char* put_short_and_blank(char* p, unsigned n) {
    const short_number& s = short_number_text.n[n];
    std::memcpy(p, &s, sizeof s);
    return p + s.length;
}

// The same for values below 10000.
char* put_long_rect(char* p, unsigned x, unsigned y, unsigned width, unsigned height);

} // namespace rect_text

// "x y width height re" and a line break at `p`, every value below 1024; the end of the text. Eight bytes
// past it are written over.
inline char* put_short_rect(char* p, unsigned x, unsigned y, unsigned width, unsigned height) {
    p = rect_text::put_short_and_blank(p, x);
    p = rect_text::put_short_and_blank(p, y);
    p = rect_text::put_short_and_blank(p, width);
    p = rect_text::put_short_and_blank(p, height);
    std::memcpy(p, "re\n", 4); // the fourth byte is written over by the next rectangle
    return p + 3;
}

// The same for values below 10000.
inline char* put_whole_rect(char* p, unsigned x, unsigned y, unsigned width, unsigned height) {
    return (x | y | width | height) < rect_text::short_numbers
               ? put_short_rect(p, x, y, width, height)
               : rect_text::put_long_rect(p, x, y, width, height);
}

} // namespace pdf
