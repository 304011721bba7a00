/*
 * Draws texts one character at a time, so that each character can have its own position, turn and
 * colour. The three writers take the same path: read the row's cells, split the text into lines,
 * measure a line, then move the coordinate system and write its characters. Widths come from the
 * selected font, so the font has to be selected before a line is measured or drawn. Paint and a
 * random source are made once per row and shared by its lines. Each line is drawn between a save
 * and a restore of the graphics state, so its moves and turns do not reach the next one.
 */
#include "generator/writers/text_circle.h"

#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"

#include <cmath>
#include <vector>

namespace mergix::generator {

namespace {

const QString comma = QStringLiteral(",");

double line_width(draw_target& target, const font_state& font, const QString& line) {
    return markup_width(target, font, font, 1.0, line);
}

// Looks at the first character alone, in either case, so "cb" matches 'C'. An empty text matches
// nothing. The letter has to be passed in upper case, because only the text's side is raised.
bool is_letter(const QString& text, char letter) {
    return !text.isEmpty() && text.front().toUpper() == QLatin1Char(letter);
}

} // namespace

void write_var_ctext(draw_target& t, const writer_context& c) {
    const double size = value_of(c.cell(col_size));
    const font_state font = element_font(c, size);
    select_font(t, font.family, font.style, font.size);
    const QStringList lines =
        c.cell(col_text).isEmpty() ? QStringList{QString()} : resolved_text(c).split(QLatin1Char('|'));
    const double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    double r = points(value_of(c.cell(col_max_wd)), c.unit);
    const QString dir_cell = c.cell(col_leading);
    // The sign turns both the alignment and the step from one character to the next, so the two
    // directions share the code below.
    const double d = same_text(field(dir_cell, comma, 1), QStringLiteral("C")) ? 1 : -1;
    const double spread = value_of(field(dir_cell, comma, 2));
    const QString align = c.cell(col_align);
    const double angle = value_of(c.cell(col_angle));
    const variant_paint paint(c, c.cell(col_color));
    row_random random(c);

    for (const QString& line : lines) {
        const double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign_or_dash);
        select_font(t, font.family, font.style, font.size);
        const double w = line_width(t, font, line);
        const QStringList chars = characters(t, c, line);
        // The angle in degrees that the line covers at its own width: 62.8 points on a radius of
        // 100 take 62.8 / 628 * 360 = 36 degrees.
        const double natural = w / (6.28 * r) * 360;
        // A radius of 0 or a line measuring 0 has no angle to set its characters by.
        if (!chars.isEmpty() && w > 0 && std::isfinite(natural)) {
            // The difference between the wanted and the natural angle is shared among the spaces
            // between characters: 3 characters covering 60 degrees, spread over 90, get 15 more
            // per space. A single character has no space to widen, and the size test also avoids a
            // division by zero. The gap is negative when the spread is the smaller angle.
            const double gap = spread > 0 && chars.size() > 1
                                   ? (spread - natural) / static_cast<double>(chars.size() - 1)
                                   : 0;
            const double span = spread > 0 ? spread : natural;
            t.save_graphic_state();
            paint.fixed(t);
            t.translate(x, y);
            t.rotate(angle);
            // Characters are written at the top of the turned circle, so turning back by half the
            // span first puts the middle of the line there, and by the whole span its end.
            if (same_text(align, QStringLiteral("C"))) {
                t.rotate(span / 2 * d);
            } else if (same_text(align, QStringLiteral("R"))) {
                t.rotate(span * d);
            }
            paint.mode(t);
            paint.state(t);
            for (const QString& ch : chars) {
                paint.random_colours(t, random.generator());
                if (d > 0) {
                    write_string(t, 0, r, ch);
                } else {
                    // The half turn about the point on the circle makes the character's top face
                    // the centre. It has its own state so that the step below still turns about
                    // the centre.
                    t.save_graphic_state();
                    t.translate(0, r);
                    t.rotate(180);
                    write_string(t, 0, 0, ch);
                    t.restore_graphic_state();
                }
                // Each character takes its share of the natural angle by width: 10 of 50 points on
                // 36 degrees is 7.2 degrees, plus the gap.
                t.rotate(-(width_of(t, ch) / w * natural + gap) * d);
            }
            t.restore_graphic_state();
        }
        // Stands outside the test above, so a line that is left out still uses up its circle.
        r -= 1.2 * size;
    }
}

void write_var_stext(draw_target& t, const writer_context& c) {
    const double size = value_of(c.cell(col_size));
    const font_state font = element_font(c, size);
    select_font(t, font.family, font.style, font.size);
    const QStringList lines = resolved_lines(c);
    const double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    const double max_width = points(value_of(c.cell(col_max_wd)), c.unit);
    const QString jitter = c.cell(col_leading);
    // Both limits are cut toward zero: "2.7" allows a turn of 2 degrees at most.
    const int max_turn = static_cast<int>(std::trunc(value_of(field(jitter, comma, 1))));
    const int max_shift = static_cast<int>(std::trunc(value_of(field(jitter, comma, 2))));
    const QString align = c.cell(col_align);
    const double angle = value_of(c.cell(col_angle));
    const variant_paint paint(c, c.cell(col_color));
    row_random random(c);

    for (const QString& line : lines) {
        const double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign_or_dash);
        // A line shrunk below leaves its smaller font selected, so the full size is set again
        // before the next one is measured.
        select_font(t, font.family, font.style, font.size);
        double w = line_width(t, font, line);
        if (max_width > 0 && w > max_width) {
            // The size shrinks in proportion: 12 points with a line of 150 on a limit of 100 gives
            // 8. The width is then measured again, since the alignment needs that of the smaller
            // font.
            select_font(t, font.family, font.style, size * max_width / w);
            w = width_of(t, line);
        }
        t.save_graphic_state();
        t.translate(x, y);
        t.rotate(angle);
        if (is_letter(align, 'C')) {
            t.translate(-w / 2, 0);
        } else if (is_letter(align, 'R')) {
            t.translate(-w, 0);
        }
        paint.all(t);
        double advance = 0;
        for (const QString& ch : characters(t, c, line)) {
            paint.random_colours(t, random.generator());
            // Shift and turn are undone after each character, while the advance is kept apart from
            // them, so the jitter does not add up along the line.
            t.save_graphic_state();
            t.translate(advance, 0);
            t.translate(0, random.in_range(-max_shift, max_shift));
            t.rotate(random.in_range(-max_turn, max_turn));
            write_string(t, 0, 0, ch);
            t.restore_graphic_state();
            advance += width_of(t, ch);
        }
        t.restore_graphic_state();
    }
}

void write_var_sptext(draw_target& t, const writer_context& c) {
    double leading = points(value_of(c.cell(col_leading)), c.unit);
    const double size = value_of(c.cell(col_size));
    const font_state font = element_font(c, size);
    select_font(t, font.family, font.style, font.size);
    const QStringList lines = resolved_lines(c);
    const double bleed = abs_points(value_of(c.cell(col_x)), c.unit);
    double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    if (leading < 0) {
        leading = -leading;
        // Lines are set downward, so the first is raised by all the steps after it: 3 lines at -10
        // start 20 points above Y and the last sits on it.
        y += static_cast<double>(lines.size() - 1) * leading;
    }
    const double angle = value_of(c.cell(col_angle));
    const variant_paint paint(c, c.cell(col_color));
    row_random random(c);

    for (const QString& line : lines) {
        const QStringList chars = characters(t, c, line);
        if (chars.isEmpty()) {
            // A line without characters still takes up its leading.
            y -= leading;
            continue;
        }
        select_font(t, font.family, font.style, font.size);
        const double w = line_width(t, font, line);
        // The right edge shows the characters up to the one that takes the running width past half the
        // line.
        qsizetype piece = 0;
        // With four characters of 10 points, half the width is 20. A running width of exactly 20
        // still takes one more, so three are shown.
        for (double run = 0; run <= w / 2 && piece < chars.size(); ++piece) {
            run += width_of(t, chars.at(piece));
        }
        // Colours are drawn before either copy is written, one for each character, so both copies
        // read the same ones. A vector stays empty when that side is not random, and the copies
        // then keep the colour set by the paint.
        std::vector<cmyk> fills;
        std::vector<cmyk> strokes;
        for (qsizetype i = 0; paint.random_fill() && i < chars.size(); ++i) {
            fills.push_back(random_cmyk(random.generator()));
        }
        for (qsizetype i = 0; paint.random_stroke() && i < chars.size(); ++i) {
            strokes.push_back(random_cmyk(random.generator()));
        }
        const auto copy = [&](qsizetype count) {
            double x = 0;
            for (qsizetype j = 0; j < count; ++j) {
                if (!fills.empty()) {
                    t.set_fill_color(fills[static_cast<std::size_t>(j)]);
                }
                if (!strokes.empty()) {
                    t.set_stroke_color(strokes[static_cast<std::size_t>(j)]);
                }
                write_string(t, x, 0, chars.at(j));
                x += width_of(t, chars.at(j));
            }
        };
        t.save_graphic_state();
        paint.all(t);
        // The inner state holds the move to the right edge only. Restoring it brings back the page
        // origin for the left copy while the paint of the outer state stays in force.
        t.save_graphic_state();
        t.translate(c.page_width, y);
        t.rotate(angle);
        // On a page 600 wide with a bleed of 10, an unturned line of 100 starts at 540 and has its
        // middle at 590. The left copy starts at -40, with its middle at 10.
        t.translate(-w / 2 - bleed, 0);
        copy(piece);
        t.restore_graphic_state();
        t.translate(0, y);
        t.rotate(angle);
        t.translate(-w / 2 + bleed, 0);
        copy(chars.size());
        t.restore_graphic_state();
        y -= leading;
    }
}

} // namespace mergix::generator
