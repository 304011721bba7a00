// Turning text into what a PDF content stream shows: Unicode decoding, glyph placement and the text-showing
// operators for Identity-H fonts (two-byte codes equal to glyph ids).
#pragma once

#include "pdf/internal/font_face.h"

#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// UTF-8 to code points; a malformed sequence becomes U+FFFD. The second form decodes into `out`, whose
// memory serves again.
std::u32string decode_utf8(std::string_view utf8);
void decode_utf8(std::string_view utf8, std::u32string& out);
std::string encode_utf8(std::u32string_view text);
// The characters that are drawn: U+0000-U+001F are dropped (they take no room).
std::u32string drawable_chars(std::u32string_view text);
// The same in place.
void keep_drawable(std::u32string& text);

// A glyph at its place relative to the origin of its run, in points; y is the raise above the baseline.
struct PlacedGlyph {
    std::uint32_t gid = 0;
    double x = 0;
    double y = 0;
};

// Places shaped glyphs at `size` from x = 0: each glyph at the pen plus its shaping offset; the pen moves by
// the advance plus `char_spacing` after every glyph. The sum of the advances is returned in `width`.
std::vector<PlacedGlyph> place_glyphs(const FontFace& face, const ShapedText& text, double size,
                                      double char_spacing, double* width = nullptr);
// The same into `out`, whose memory serves again.
void place_glyphs(const FontFace& face, const ShapedText& text, double size, double char_spacing,
                  std::vector<PlacedGlyph>& out, double* width = nullptr);

// Operators that show `glyphs` of `face` (selected at `size` with Tf) from the current text position: TJ
// arrays whose adjustments put every glyph exactly at its x, and Ts changes for raised glyphs; the rise is
// `base_rise` again at the end.
std::string show_glyphs(const FontFace& face, double size, const std::vector<PlacedGlyph>& glyphs,
                        double base_rise = 0);
// The same operators appended to `out`.
void append_shown_glyphs(std::string& out, const FontFace& face, double size,
                         const std::vector<PlacedGlyph>& glyphs, double base_rise = 0);

// Whether `chars` is a text whose every character is a plain glyph of the face (FontFace::plain_glyphs)
// that the document holds with its text already: shaped, it is those glyphs at their advances, and noting
// them again changes nothing. False for the empty text.
bool shows_plain(const FontFace& face, std::u32string_view chars);
// For such a text at a size above 0: the operators append_shown_glyphs appends for its shaped glyphs
// placed from x = 0 at no rise.
void append_plain_glyphs(std::string& out, const FontFace& face, double size, std::u32string_view chars);

// Marked content that gives viewers the exact text of glyphs that cannot be mapped back one by one.
std::string begin_actual_text(std::u32string_view text);
inline const char* end_actual_text() {
    return "EMC\n";
}

} // namespace pdf
