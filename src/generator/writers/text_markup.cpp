/*
 * Cuts a marked-up line into pieces, measures its runs and draws them from left to right.
 * Splitting carries a font state through the codes and gives each run its own copy, so measuring
 * and drawing need no parsing of their own. Measuring fills in the widths that drawing later adds
 * up as pen positions. Colour codes stay in the list as pieces and take effect at the next run.
 * The UTF-8 buffer and the last family name are kept per thread and shared by the calls made
 * there.
 */
#include "generator/writers/text_markup.h"

#include "generator/writers/font_style.h"
#include "generator/writers/writer_cells.h"

namespace mergix::generator {

namespace {

enum class piece_kind { empty, text, font_name, font_size, font_type, element_font, colour, element_colour };

piece_kind kind_of(QStringView piece) {
    if (piece.isEmpty()) {
        return piece_kind::empty;
    }
    if (piece.front() != QLatin1Char('$')) {
        return piece_kind::text; // every code starts with "$"
    }
    // The code is compared in lower case, so "$FS12" and "$fs12" are the same code, and the
    // argument starts at the fourth character.
    const QString code = piece.left(3).toString().toLower();
    const auto is = [&code](const char* name) { return code == QLatin1String(name); };
    if (is("$fn")) {
        return piece_kind::font_name;
    }
    if (is("$fs")) {
        return piece_kind::font_size;
    }
    if (is("$ft")) {
        return piece_kind::font_type;
    }
    if (is("$df")) {
        return piece_kind::element_font;
    }
    if (is("$cc")) {
        return piece_kind::colour;
    }
    if (is("$dc")) {
        return piece_kind::element_colour;
    }
    // A text such as "$25" begins like a code but matches none, so it is kept whole and printed
    // with its sign.
    return piece_kind::text;
}

// The four "$ft" words; any other keeps the style.
void apply_type_word(const QString& word, std::uint32_t& style) {
    if (same_text(word, QStringLiteral("Normal"))) {
        style = style_normal;
    } else if (same_text(word, QStringLiteral("Bold"))) {
        style = style_bold;
    } else if (same_text(word, QStringLiteral("Italic"))) {
        style = style_italic;
    } else if (same_text(word, QStringLiteral("BoldItalic"))) {
        style = style_bold_italic;
    }
}

// Applies a font code to the state; returns false for a piece that is not a font code.
bool apply_font_code(piece_kind kind, const QString& piece, const font_state& element, font_state& state) {
    switch (kind) {
    case piece_kind::font_name:
        state.family = piece.mid(3);
        return true;
    case piece_kind::font_size:
        state.size = value_of(piece.mid(3));
        return true;
    case piece_kind::font_type:
        apply_type_word(piece.mid(3), state.style);
        return true;
    case piece_kind::element_font:
        // Family, style and size all go back together, whatever earlier codes changed.
        state = element;
        return true;
    default:
        return false;
    }
}

// The exact comparison of sizes is enough here: a wrong "different" costs one more font selection,
// while a wrong "same" would leave the old size in use.
bool same_font(const font_state& a, const font_state& b) {
    return a.size == b.size && a.style == b.style && a.family == b.family;
}

// `text` in UTF-8, in a buffer of this thread's that the next call reuses: the bytes of a card's texts are
// handed to the page at once, so they need no allocation of their own.
std::string_view utf8_of(const QString& text) {
    thread_local std::string buffer;
    // At most three bytes a UTF-16 unit; texts with surrogates go through Qt's own encoder.
    buffer.resize(3 * static_cast<std::size_t>(text.size()));
    char* out = buffer.data();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (!ch.isSurrogate()) {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // The bytes written so far are thrown away and the whole text is encoded again, since
            // a surrogate pair makes one four-byte character that this loop does not build.
            const QByteArray utf8 = text.toUtf8();
            buffer.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            return buffer;
        }
    }
    // Cuts the buffer from its upper bound to the bytes written: a text of one "é" reserves 3 and
    // keeps 2. The returned view points into this buffer, so it must be used before the next call
    // on the same thread.
    buffer.resize(static_cast<std::size_t>(out - buffer.data()));
    return buffer;
}

} // namespace

void select_font(draw_target& target, const QString& family, std::uint32_t style, double size) {
    // Rows select the same few families again and again: the last one's UTF-8 serves again.
    thread_local QString last_family;
    thread_local QByteArray last_name;
    // Before the first call last_name is null, so an empty family is converted too, although it
    // equals the still empty last_family.
    if (family != last_family || last_name.isNull()) {
        last_family = family;
        last_name = family.toUtf8();
    }
    target.set_font(std::string_view(last_name.constData(), static_cast<std::size_t>(last_name.size())),
                    style, size);
}

double width_of(draw_target& target, const QString& text) {
    return target.text_width(utf8_of(text));
}

void write_text_at(draw_target& target, double x, double y, const QString& text) {
    target.write_text(x, y, utf8_of(text));
}

// Because kind_of decides, a line starting with "$" still counts as a run when it matches no code.
bool single_run(const QString& line) {
    return kind_of(line) == piece_kind::text && !line.contains(QLatin1Char('~'));
}

measured_markup split_markup(const font_state& start, const font_state& element, double scale,
                             const QString& text, bool empty_runs) {
    measured_markup out;
    split_markup(out, start, element, scale, text, empty_runs);
    return out;
}

void split_markup(measured_markup& out, const font_state& start, const font_state& element, double scale,
                  const QString& text, bool empty_runs) {
    out.pieces.clear();
    out.width = 0;
    font_state state = start;
    const auto take = [&](const QString& piece) {
        const piece_kind kind = kind_of(piece);
        // Empty pieces come from an empty line, from "~" at either end and from "~~" in the
        // middle.
        if (kind == piece_kind::empty && !empty_runs) {
            return;
        }
        if (kind == piece_kind::colour) {
            // The same argument can name a spot colour or hold process values; parse_side tells
            // which, and whatever is not a spot goes to parse_cmyk.
            if (const colour_side side = parse_side(piece.mid(3)); side.kind == side_kind::spot) {
                out.pieces.push_back({markup_piece::kind::spot_colour, side.spot_name, {}, 0, {}});
            } else {
                out.pieces.push_back({markup_piece::kind::colour, {}, {}, 0, parse_cmyk(piece.mid(3))});
            }
            return;
        }
        if (kind == piece_kind::element_colour) {
            out.pieces.push_back({markup_piece::kind::element_colour, {}, {}, 0, {}});
            return;
        }
        // Font codes leave no piece behind. They change the state, and the following runs carry
        // the result.
        if (apply_font_code(kind, piece, element, state)) {
            return;
        }
        font_state font = state;
        // The scale goes onto the run's copy, never onto the state. With a scale of 0.5, "$fs12"
        // gives runs of size 6 while the end state says 12, so text continued from that state is
        // not scaled twice.
        font.size = state.size * scale;
        out.pieces.push_back({markup_piece::kind::run, piece, std::move(font), 0, {}});
    };
    // Most lines hold no code at all: one piece, the line itself.
    if (!text.contains(QLatin1Char('~'))) {
        take(text);
    } else {
        for (const QString& piece : text.split(QLatin1Char('~'))) {
            take(piece);
        }
    }
    out.end = state;
}

measured_markup measure_markup(draw_target& target, const font_state& start, const font_state& element,
                               double scale, const QString& text, bool empty_runs) {
    measured_markup out = split_markup(start, element, scale, text, empty_runs);
    // Points into out.pieces, which does not grow during the loop, so the pointer stays valid.
    // Being null at first, it makes the first run select its font whatever the target held before.
    const font_state* selected = nullptr;
    for (markup_piece& piece : out.pieces) {
        if (piece.what != markup_piece::kind::run) {
            continue;
        }
        if (!selected || !same_font(*selected, piece.font)) {
            select_font(target, piece.font.family, piece.font.style, piece.font.size);
            selected = &piece.font;
        }
        piece.width = width_of(target, piece.text);
        out.width += piece.width;
    }
    return out;
}

double markup_width(draw_target& target, const font_state& start, const font_state& element, double scale,
                    const QString& text) {
    return measure_markup(target, start, element, scale, text).width;
}

font_state draw_measured(draw_target& target, const measured_markup& line,
                         const std::function<void()>& element_fill, const run_writer& write_run,
                         const font_state* selected, const spot_filler& spot_fill) {
    // Colour codes wait here until a run follows, and a later code replaces an earlier one. In
    // "$cc0 0 0 1~$dc~text" just the element's fill is set, and a code after the last run sets
    // nothing.
    bool colour_changed = false;
    const markup_piece* pending = nullptr;
    double pen = 0;
    // Runs of a line of several fonts are pieces of one line: their blanks at either end go as the line's
    // reading goes (a blank before an Arabic run in a German line stays before it), not as the run's own.
    pdf::TextDirection direction = pdf::TextDirection::automatic;
    // A line of one piece keeps the automatic direction. Otherwise the first strongly directional
    // character decides for the whole line; digits and blanks have no strong direction and are
    // passed over.
    if (line.pieces.size() > 1) {
        for (const markup_piece& piece : line.pieces) {
            for (const QChar c : piece.text) {
                const QChar::Direction d = c.direction();
                if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
                    direction = d == QChar::DirL ? pdf::TextDirection::left_to_right
                                                 : pdf::TextDirection::right_to_left;
                    break;
                }
            }
            if (direction != pdf::TextDirection::automatic) {
                break;
            }
        }
    }
    for (const markup_piece& piece : line.pieces) {
        if (piece.what != markup_piece::kind::run) {
            colour_changed = true;
            pending = &piece;
            continue;
        }
        if (colour_changed) {
            if (pending->what == markup_piece::kind::element_colour) {
                element_fill();
            } else if (pending->what == markup_piece::kind::spot_colour) {
                if (spot_fill) {
                    spot_fill(pending->text);
                }
            } else {
                target.set_fill_color(pending->colour);
            }
            // Cleared once applied, so the runs that follow do not set the colour again until
            // another code comes.
            colour_changed = false;
        }
        if (!selected || !same_font(*selected, piece.font)) {
            select_font(target, piece.font.family, piece.font.style, piece.font.size);
            selected = &piece.font;
        }
        if (write_run) {
            write_run(pen, piece.text);
        } else {
            target.write_text(pen, 0, utf8_of(piece.text), direction);
        }
        // The pen moves by the stored width, not by a new measurement. Pieces that were split but
        // not measured have width 0, so a second run would land on top of the first.
        pen += piece.width;
    }
    return line.end;
}

font_state draw_markup(draw_target& target, const font_state& element, double scale, const QString& line,
                       const std::function<void()>& element_fill, const run_writer& write_run,
                       const spot_filler& spot_fill) {
    // No selected font is passed on: measuring leaves the font of the last run on the target,
    // which need not be the font of the first.
    return draw_measured(target, measure_markup(target, element, element, scale, line), element_fill,
                         write_run, nullptr, spot_fill);
}

} // namespace mergix::generator
