#include "generator/writers/text_markup.h"

#include "generator/writers/font_style.h"
#include "generator/writers/writer_cells.h"

namespace mergix::generator {

namespace {

enum class piece_kind { empty, text, font_name, font_size, font_type, element_font, colour, element_colour };

piece_kind kind_of(const QString& piece) {
    if (piece.isEmpty()) {
        return piece_kind::empty;
    }
    const QString code = piece.left(3).toLower();
    if (code == QStringLiteral("$fn")) {
        return piece_kind::font_name;
    }
    if (code == QStringLiteral("$fs")) {
        return piece_kind::font_size;
    }
    if (code == QStringLiteral("$ft")) {
        return piece_kind::font_type;
    }
    if (code == QStringLiteral("$df")) {
        return piece_kind::element_font;
    }
    if (code == QStringLiteral("$cc")) {
        return piece_kind::colour;
    }
    if (code == QStringLiteral("$dc")) {
        return piece_kind::element_colour;
    }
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
        state = element;
        return true;
    default:
        return false;
    }
}

} // namespace

void select_font(draw_target& target, const QString& family, std::uint32_t style, double size) {
    const QByteArray name = family.toUtf8();
    target.set_font(std::string_view(name.constData(), static_cast<std::size_t>(name.size())), style, size);
}

double width_of(draw_target& target, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return target.text_width(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

double markup_width(draw_target& target, const font_state& start, const font_state& element, double scale,
                    const QString& text) {
    font_state state = start;
    bool font_changed = true;
    double total = 0;
    for (const QString& piece : text.split(QLatin1Char('~'))) {
        const piece_kind kind = kind_of(piece);
        if (kind == piece_kind::empty || kind == piece_kind::colour || kind == piece_kind::element_colour) {
            continue;
        }
        if (apply_font_code(kind, piece, element, state)) {
            font_changed = true;
            continue;
        }
        if (font_changed) {
            select_font(target, state.family, state.style, state.size * scale);
            font_changed = false;
        }
        total += width_of(target, piece);
    }
    return total;
}

font_state draw_markup(draw_target& target, const font_state& element, double scale, const QString& line,
                       const std::function<void()>& element_fill, const run_writer& write_run) {
    font_state state = element;
    bool font_changed = true;
    bool colour_changed = false;
    bool element_colour = false;
    cmyk pending{};
    double pen = 0;
    for (const QString& piece : line.split(QLatin1Char('~'))) {
        const piece_kind kind = kind_of(piece);
        if (kind == piece_kind::empty) {
            continue;
        }
        if (kind == piece_kind::colour) {
            pending = parse_cmyk(piece.mid(3));
            colour_changed = true;
            element_colour = false;
            continue;
        }
        if (kind == piece_kind::element_colour) {
            colour_changed = true;
            element_colour = true;
            continue;
        }
        if (apply_font_code(kind, piece, element, state)) {
            font_changed = true;
            continue;
        }
        if (colour_changed) {
            if (element_colour) {
                element_fill();
            } else {
                target.set_fill_color(pending);
            }
            colour_changed = false;
        }
        if (font_changed) {
            select_font(target, state.family, state.style, state.size * scale);
            font_changed = false;
        }
        if (write_run) {
            write_run(pen, piece);
        } else {
            const QByteArray utf8 = piece.toUtf8();
            target.write_text(pen, 0,
                              std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
        pen += width_of(target, piece);
    }
    return state;
}

} // namespace mergix::generator
