/*
 * Converts text between UTF-8 and code points, places shaped glyphs along a line, and writes them
 * as PDF text-showing operators. Shaped text goes through place_glyphs to positions in points and
 * then append_shown_glyphs; characters that shows_plain accepts can skip shaping and go to
 * append_plain_glyphs. Both ways end in append_shown, which compares each wanted position with
 * where the viewer's own widths would put the glyph and writes an adjustment where they differ.
 * Nothing is kept between calls, and the appending functions leave what `out` already holds in
 * place.
 */
#include "pdf/internal/text_encode.h"

#include "pdf/internal/document_internal.h"

#include <cmath>

namespace pdf {

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    decode_utf8(s, out);
    return out;
}

void decode_utf8(std::string_view s, std::u32string& out) {
    // No text has more code points than bytes: written straight into the room made for that many.
    out.resize(s.size());
    char32_t* o = out.data();
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        // A byte that starts no sequence, such as a stray continuation byte, leaves len at 0 and
        // so fails the check below. E2 82 AC gives c = 2, then 0x82, then 0x20AC.
        int len = 0;
        char32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        }
        // The length is checked before any continuation byte is read, so a sequence cut off by the
        // end of the input is invalid rather than read past it.
        bool valid = len > 0 && i + len <= s.size();
        for (int k = 1; valid && k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (cont & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It rejects overlong forms:
        // C0 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are refused with
        // them.
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (!valid) {
            *o++ = U'\uFFFD';
            // Only the first byte is given up, so a good character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        *o++ = c;
        i += len;
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string drawable_chars(std::u32string_view text) {
    std::u32string out(text);
    keep_drawable(out);
    return out;
}

void keep_drawable(std::u32string& text) {
    // Tabs and line breaks go too, as does every other code below the blank; 0x7F and above stay.
    std::erase_if(text, [](char32_t c) { return c < 0x20; });
}

std::vector<PlacedGlyph> place_glyphs(const FontFace& face, const ShapedText& text, double size,
                                      double char_spacing, double* width) {
    std::vector<PlacedGlyph> out;
    place_glyphs(face, text, size, char_spacing, out, width);
    return out;
}

// Font units become points by size / units per em. Spacing follows every glyph, the last included:
// at size 10 with 1000 units per em, advances 500 and 600 and spacing 1, the glyphs stand at 0 and
// 6 and the width is 13.
void place_glyphs(const FontFace& face, const ShapedText& text, double size, double char_spacing,
                  std::vector<PlacedGlyph>& out, double* width) {
    out.clear();
    out.reserve(text.glyphs.size());
    const double scale = size / face.units_per_em();
    double pen = 0;
    for (const ShapedGlyph& g : text.glyphs) {
        out.push_back({g.gid, pen + g.x_offset * scale, g.y_offset * scale});
        pen += g.advance * scale + char_spacing;
    }
    if (width)
        *width = pen;
}

namespace {

// Writes the low 16 bits only, so larger code points must be split before they get here.
void append_hex4(std::string& out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(v >> 12) & 0xF], digits[(v >> 8) & 0xF], digits[(v >> 4) & 0xF],
                         digits[v & 0xF]};
    out.append(hex, 4);
}

} // namespace

std::string show_glyphs(const FontFace& face, double size, const std::vector<PlacedGlyph>& glyphs,
                        double base_rise) {
    std::string out;
    append_shown_glyphs(out, face, size, glyphs, base_rise);
    return out;
}

namespace {

// The operators of append_shown_glyphs for `count` glyphs, the i-th given by `glyph_at(i)` in turn.
template <typename next_glyph>
void append_shown(std::string& out, const FontFace& face, double size, std::size_t count,
                  next_glyph&& glyph_at, double base_rise) {
    // The glyph codes of a run go into this buffer and to `out` in one piece: a line of text is mostly
    // one run.
    char codes[256];
    std::size_t coded = 0;
    // Flushes the pending codes before its own text. Whatever is written straight to `out` needs a
    // put first, or it would land ahead of glyphs that precede it.
    const auto put = [&](std::string_view text) {
        out.append(codes, coded);
        coded = 0;
        out += text;
    };
    static const char digits[] = "0123456789ABCDEF";
    // The text rise is taken to be base_rise already on entry, so no Ts is written until a glyph
    // departs from it.
    double rise = base_rise;
    double position = 0; // where the next glyph would be drawn without an adjustment
    bool open = false;
    bool in_hex = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Asked once for each index, in rising order; append_plain_glyphs relies on this.
        const PlacedGlyph g = glyph_at(i);
        const double wanted_rise = base_rise + g.y;
        if (std::abs(wanted_rise - rise) > 1e-9) {
            // Ts is an operator and cannot stand inside a TJ array, so the open array is shown
            // first.
            if (open) {
                put(in_hex ? ">] TJ\n" : "] TJ\n");
                open = in_hex = false;
            }
            put({});
            internal::append_number(out, wanted_rise);
            out += " Ts\n";
            rise = wanted_rise;
        }
        if (!open) {
            put("[");
            open = true;
        }
        // The adjustment moves the text position back by t/1000 of the size.
        // The /W widths are rounded to 1/1000000 em; their drift is corrected once it reaches 1/100000 em.
        // Below 9.5 thousandths the rounded adjustment is under 0.01: no glyph of a plain run needs rounding.
        const double thousandths = (position - g.x) * 1000.0 / size * 1000.0;
        // With size 10, position 5 and g.x 5.2, thousandths is -20000 and t is -20: a negative
        // number moves right.
        const double t = std::abs(thousandths) < 9.5 ? 0 : std::round(thousandths) / 1000.0;
        if (std::abs(t) >= 0.01) {
            if (in_hex) {
                put(">");
                in_hex = false;
            } else {
                put({});
            }
            internal::append_number(out, t);
            // Follows the rounded value as written, not g.x, so that rounding errors are corrected
            // later instead of adding up.
            position -= t * size / 1000.0;
        }
        // Room for an opening < and four digits. A flush here may split a hex string, which stays
        // open in `out`.
        if (coded + 5 > sizeof codes)
            put({});
        if (!in_hex) {
            codes[coded++] = '<';
            in_hex = true;
        }
        const unsigned v = g.gid;
        codes[coded] = digits[(v >> 12) & 0xF];
        codes[coded + 1] = digits[(v >> 8) & 0xF];
        codes[coded + 2] = digits[(v >> 4) & 0xF];
        codes[coded + 3] = digits[v & 0xF];
        coded += 4;
        // The viewer advances by the PDF width alone, so character spacing shows up as an
        // adjustment at the next glyph.
        position += face.pdf_width(g.gid) * size / 1000.0;
    }
    put(in_hex ? ">] TJ\n" : "] TJ\n");
    // Puts the rise back for whatever text follows.
    if (std::abs(rise - base_rise) > 1e-9) {
        internal::append_number(out, base_rise);
        out += " Ts\n";
    }
}

} // namespace

void append_shown_glyphs(std::string& out, const FontFace& face, double size,
                         const std::vector<PlacedGlyph>& glyphs, double base_rise) {
    // append_shown divides by size and closes an array at its end even for no glyphs, so neither
    // case may reach it.
    if (glyphs.empty() || size <= 0)
        return;
    append_shown(
        out, face, size, glyphs.size(), [&](std::size_t i) { return glyphs[i]; }, base_rise);
}

bool shows_plain(const FontFace& face, std::u32string_view chars) {
    if (chars.empty())
        return false;
    for (const char32_t c : chars) {
        if (c >= FontFace::plain_char_limit || !face.plain_and_noted(c))
            return false;
    }
    return true;
}

// Call only with characters shows_plain accepted for this face: they index the tables unchecked,
// and an empty text would close an array never opened. Size must be above zero.
void append_plain_glyphs(std::string& out, const FontFace& face, double size, std::u32string_view chars) {
    const std::uint32_t* glyph = face.plain_glyphs();
    // Placed as place_glyphs places them: no shaping offset, the pen moved by each advance.
    const std::int32_t* advance = face.plain_advances();
    const double scale = size / face.units_per_em();
    double pen = 0;
    append_shown(
        out, face, size, chars.size(),
        [&](std::size_t i) {
            const char32_t c = chars[i];
            const PlacedGlyph g{glyph[c], pen + 0 * scale, 0 * scale};
            // Moved after g is built, so the pen carries over to the next call.
            pen += advance[c] * scale + 0.0;
            return g;
        },
        0);
}

// FEFF marks the string as UTF-16BE, hence the surrogate pairs: U+1F600 becomes D83DDE00. The
// caller must close the marked content with EMC.
std::string begin_actual_text(std::u32string_view text) {
    std::string out = "/Span <</ActualText <FEFF";
    for (char32_t c : text) {
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            append_hex4(out, 0xD800 + (v >> 10));
            append_hex4(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_hex4(out, c);
        }
    }
    out += ">>> BDC\n";
    return out;
}

} // namespace pdf
