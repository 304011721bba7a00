/*
 * Builds the command text of a formatted paragraph and writes it into a turned box. The row's text
 * is resolved, its line breaks set and its missing glyphs replaced before the round-bracket codes
 * are translated, and the leading is put in front as a command. The glyph test works on the font
 * selected on the target, so that selection has to come first. Problems are reported before the
 * graphics state is saved, which keeps each save paired with its restore.
 */
#include "generator/writers/text_para.h"

#include "generator/writers/font_style.h"
#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"
#include "job/element_table.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace mergix::generator {

namespace {

// The style part of a "\FT[" command; none for a word the codes do not know ("Normal" included).
std::optional<QString> style_part(const QString& word) {
    // The returned part closes the bracket that font_command opens. No word at all means style 0,
    // as "Regular" does.
    if (word.isEmpty() || same_text(word, QStringLiteral("Regular"))) {
        return QStringLiteral(": 0]");
    }
    for (const char* name : {"Italic", "Bold", "BoldItalic"}) {
        if (same_text(word, QLatin1String(name))) {
            return QStringLiteral(": %1]").arg(font_style(word));
        }
    }
    return std::nullopt;
}

// The font and size parts are independent. "Name,Bold,12" gives a font command followed by
// "\FS[12]", while an unknown style word drops the font command, name included, and leaves
// "\FS[12]" alone.
QString font_command(const QString& argument, const QString& font_name) {
    const QString comma = QStringLiteral(",");
    QString out;
    const QString name = field(argument, comma, 1);
    if (const std::optional<QString> style = style_part(field(argument, comma, 2))) {
        out = QStringLiteral("\\FT[") + (name.isEmpty() ? font_name : name) + *style;
    }
    const QString size = field(argument, comma, 3);
    if (value_of(size) > 0) {
        out += QStringLiteral("\\FS[") + size + QLatin1Char(']');
    }
    return out;
}

pdf::Align paragraph_align(const QString& letter) {
    const QChar l = letter.isEmpty() ? QChar() : letter.front().toUpper();
    return l == QLatin1Char('R')   ? pdf::Align::right
           : l == QLatin1Char('C') ? pdf::Align::center
           : l == QLatin1Char('J') ? pdf::Align::justified
                                   : pdf::Align::left;
}

// Replaces each character the current font lacks by `replacement`, reporting each character once with its
// count; the replacement itself is not tested, so the test always ends. One pass over the text: each
// character is tested on its own.
QString replace_missing_glyphs(draw_target& t, const writer_context& c, const QString& text,
                               const QString& font_name) {
    // Working in whole code points keeps a character outside the basic plane in one piece; as
    // UTF-16 it would be tested as two halves.
    const QList<uint> cps = text.toUcs4();
    const QList<uint> replacement = c.missing_glyph.toUcs4();
    QList<uint> out;
    out.reserve(cps.size());
    std::u32string missing;
    for (const uint cp : cps) {
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        // The tested string holds a single character, so a first missing position of 0 means this
        // very character.
        if (t.first_missing_glyph(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) == 0) {
            missing += static_cast<char32_t>(cp);
            out += replacement;
        } else {
            out += cp;
        }
    }
    for (const QString& line : missing_glyph_problems(missing, font_name)) {
        c.problem(line);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

} // namespace

QString paragraph_commands(QString text, const QString& font_name) {
    for (const char* code : {"\\FT(", "\\CS(", "\\LD(", "\\FC(", "\\FS(", "\\TL(", "\\TR("}) {
        const QString key = QLatin1String(code);
        // The search ignores case but the result is built from the key, so "\cs(1)" comes out as
        // "\CS[1]". It starts again from the beginning after each replacement, which also finds a
        // code that stood inside another's argument.
        for (qsizetype p = text.indexOf(key, 0, Qt::CaseInsensitive); p >= 0;
             p = text.indexOf(key, 0, Qt::CaseInsensitive)) {
            const QString rest = text.mid(p + 4);
            const qsizetype q = rest.indexOf(QLatin1Char(')'));
            // Without a closing bracket the rest stays in the text: "\CS(1 red" becomes "\CS[]1
            // red".
            const QString argument = q < 0 ? QString() : rest.left(q);
            const QString after = q < 0 ? rest : rest.mid(q + 1);
            const QString replacement = key == QStringLiteral("\\FT(")
                                            ? font_command(argument, font_name)
                                            : key.left(3) + QLatin1Char('[') + argument + QLatin1Char(']');
            text = text.left(p) + replacement + after;
        }
    }
    return text;
}

QStringList missing_glyph_problems(std::u32string_view missing, const QString& font_name) {
    std::vector<char32_t> order;
    std::unordered_map<char32_t, int> counts;
    for (const char32_t c : missing) {
        // A count of 0 marks the first meeting. The separate list is needed because the map keeps
        // no order.
        if (counts[c]++ == 0) {
            order.push_back(c);
        }
    }
    QStringList out;
    for (const char32_t c : order) {
        // Padded to at least four digits: code 65 gives "0041", and longer codes keep all their
        // digits.
        const QString hex = QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
        const QString character = QString::fromUcs4(&c, 1);
        // Only a code below 128 is an ASCII code; any other is named as a code point.
        QString line =
            c < 128 ? QStringLiteral("ASCII %1 Glyph missing in %2: \"%3\" (U+%4)")
                          .arg(static_cast<uint>(c))
                          .arg(font_name, character, hex)
                    : QStringLiteral("U+%1 Glyph missing in %2: \"%3\"").arg(hex, font_name, character);
        if (counts[c] > 1) {
            line += QStringLiteral(", %1 times").arg(counts[c]);
        }
        out << line;
    }
    return out;
}

void write_var_ptext(draw_target& t, const writer_context& c) {
    const double width = points(value_of(c.cell(col_max_wd)), c.unit);
    const QString size_cell = c.cell(col_size);
    const double size = value_of(field(size_cell, QStringLiteral(","), 1));
    const double leading_value = value_of(c.cell(col_leading));
    // At size 10 a leading of 0 becomes 12. Any other value is a distance in the job's unit and
    // does not depend on the size.
    const double leading = leading_value == 0 ? size * 1.2 : abs_points(leading_value, c.unit);
    const font_state font = element_font(c, size);
    const QString font_name = font_cell_name(c.cell(col_font));
    QString text;
    if (!c.cell(col_text).isEmpty()) {
        select_font(t, font.family, font.style, font.size);
        text = c.resolved(c.cell(col_text));
    }
    if (!c.ignore_linebreak) {
        text.replace(QLatin1Char('|'), QLatin1Char('\r'));
    }
    text = literal_brackets(text);
    if (!text.isEmpty()) {
        text = replace_missing_glyphs(t, c, text, font_name);
    }
    const double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    const double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign_or_dash);
    // Tested after the text has been resolved, so missing glyphs are reported even for a row that
    // ends here.
    if (width <= 0) {
        c.problem(QStringLiteral("paragraph width %1 is not above 0").arg(width));
        return;
    }
    const variant_paint paint(c, c.cell(col_color));
    t.save_graphic_state();
    paint.fixed(t);
    // A paragraph is one piece: a "Random" side gets one colour for the whole of it.
    row_random random(c);
    paint.random_colours(t, random.generator());
    paint.mode(t);
    // Moving before turning makes the anchor the centre of the rotation. The paragraph is then
    // written at 0, 0 in the turned frame.
    t.translate(x, y);
    t.rotate(value_of(c.cell(col_angle)));
    paint.state(t);
    // The leading stands ahead of the row's text, so a leading code within the text comes after
    // it.
    const QString body = QStringLiteral("\\LD[") + QString::number(leading, 'g', 12) + QLatin1Char(']') +
                         paragraph_commands(text, font_name);
    const QByteArray utf8 = body.toUtf8();
    t.write_paragraph(0, 0, width, -1, paragraph_align(field(size_cell, QStringLiteral(","), 2)),
                      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    t.restore_graphic_state();
}

} // namespace mergix::generator
