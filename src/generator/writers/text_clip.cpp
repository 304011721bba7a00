#include "generator/writers/text_clip.h"

#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"
#include "pdf/types.h"

#include <cmath>

namespace mergix::generator {

namespace {

const QString comma = QStringLiteral(",");

// The left edge of a band `width` wide placed on the origin by the first letter of the Align cell.
double band_left(const QString& align, double width) {
    return first_letter(align) == QLatin1Char('C')   ? -width / 2
           : first_letter(align) == QLatin1Char('R') ? -width
                                                     : 0;
}

// A count of rows: none for anything not finite and positive, never more than a page can hold legibly
// (the text would be far below a point high); `cut` tells when it was held there.
constexpr qsizetype most_rows = 100000;
qsizetype copies(double count, bool& cut) {
    cut = count > static_cast<double>(most_rows);
    return count > 0 ? static_cast<qsizetype>(std::min(count, double(most_rows))) : 0;
}

// The characters one element may draw in all, its rows together: a tiny size on a tall box would otherwise
// ask for hundreds of millions of glyphs, far more than a page can show.
constexpr qsizetype most_element_characters = 1000000;

// A row longer than this many characters is not drawn: its copies would be far below a point wide, and a
// tiny size on a large box would otherwise ask for billions of glyphs.
constexpr qsizetype most_row_characters = 10000;

// The text repeated until it is at least `width` wide; empty when it measures nothing or when the row
// would be longer than most_row_characters (`too_long` set).
QString repeated(draw_target& t, const QString& text, double width, bool& too_long) {
    const double tw = width_of(t, text);
    if (!(tw > 0)) {
        return {};
    }
    const double n = std::ceil(width / tw);
    if (!(n * static_cast<double>(text.size()) <= static_cast<double>(most_row_characters))) {
        too_long = true;
        return {};
    }
    return n > 0 ? text.repeated(static_cast<qsizetype>(n)) : QString();
}

// The rows of `count` (a number of rows as computed) of the band's text that are drawn, with their problem
// lines: none when the row was too long or when all of them would hold more than most_element_characters;
// cut to most_rows when there are more.
qsizetype drawn_rows(const writer_context& c, const QString& text, bool too_long, double count) {
    if (too_long) {
        c.problem(
            QStringLiteral("Not drawn as set: a row of more than %1 characters").arg(most_row_characters));
        return 0;
    }
    if (text.isEmpty()) {
        return 0;
    }
    bool rows_cut = false;
    const qsizetype rows = copies(count, rows_cut);
    if (static_cast<double>(rows) * static_cast<double>(text.size()) >
        static_cast<double>(most_element_characters)) {
        c.problem(
            QStringLiteral("Not drawn as set: more than %1 characters in all").arg(most_element_characters));
        return 0;
    }
    if (rows_cut) {
        c.problem(QStringLiteral("Rows cut to %1").arg(most_rows));
    }
    return rows;
}

// The placement, font and paint that "Text Fill" and "Text Repeat" share; the caller restores the state.
struct band_row {
    double size = 0;
    QString text;
    bool too_long = false;

    band_row(draw_target& t, const writer_context& c, const variant_paint& paint,
             const QString& resolved_text, double width) {
        t.save_graphic_state();
        t.translate(anchor(c.cell(col_x), c.page_width, c.unit, far_edge::dash),
                    anchor(c.cell(col_y), c.page_height, c.unit, far_edge::dash));
        t.rotate(value_of(c.cell(col_angle)));
        size = value_of(field(c.cell(col_size), comma, 1));
        const font_state font = element_font(c, size);
        select_font(t, font.family, font.style, font.size);
        text = size > 0 ? repeated(t, resolved_text, width, too_long) : QString();
        paint.fixed(t);
        t.set_ext_gstate(paint.colour().state());
        paint.mode(t);
        t.set_line_width(paint.colour().line_width);
    }
};

} // namespace

void write_var_textclip(draw_target& t, const writer_context& c) {
    const double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign);
    const double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign);
    const double angle = value_of(c.cell(col_angle));
    t.translate(x, y);
    t.rotate(angle);
    const font_state font = element_font(c, value_of(c.cell(col_size)));
    select_font(t, font.family, font.style, font.size);
    const double leading = abs_points(value_of(c.cell(col_leading)), c.unit);
    const QStringList lines = c.cell(col_text).isEmpty() ? QStringList{running_number(c)}
                                                         : resolved_text(c).split(QLatin1Char('|'));
    t.set_text_draw_mode(7);
    double baseline = 0;
    for (const QString& line : lines) {
        // Any first letter but "C" and "R" ("D" of a decimal choice, none) sets the line as "L" does: a
        // line left out would leave an empty clip that hides every following row.
        write_string(t, band_left(c.cell(col_align), width_of(t, line)), baseline, line);
        baseline -= leading;
    }
    t.rotate(-angle);
    t.translate(-x, -y);
}

void write_var_textfill(draw_target& t, const writer_context& c) {
    const double width = abs_points(value_of(c.cell(col_max_wd)), c.unit);
    const double height = abs_points(value_of(c.cell(col_leading)), c.unit);
    QString text = c.resolve_functions(c.cell(col_text));
    if (text.isEmpty()) {
        text = c.variable_start + QStringLiteral("$number") + c.variable_end;
    }
    text = literal_brackets(c.resolve_vars(text));
    const variant_paint paint(c, c.cell(col_color));
    const band_row band(t, c, paint, text, width);
    const qsizetype rows = drawn_rows(c, band.text, band.too_long, std::ceil(height / band.size));
    if (rows > 0) {
        const QString align = c.cell(col_align);
        const double bx = band_left(align, width);
        const double by = last_letter(align) == QLatin1Char('C')   ? -height / 2
                          : last_letter(align) == QLatin1Char('T') ? -height
                                                                   : 0;
        t.rectangle(bx, by, width, height, pdf::fill_mode::none);
        t.clip_path(pdf::ClipRule::even_odd, pdf::fill_mode::none);
        row_random random(c);
        for (qsizetype i = 0; i < rows; ++i) {
            paint.random_colours(t, random.generator());
            write_string(t, bx, by + static_cast<double>(i) * band.size, band.text);
        }
    }
    t.restore_graphic_state();
}

void write_var_textrepeat(draw_target& t, const writer_context& c) {
    const double width = abs_points(value_of(c.cell(col_max_wd)), c.unit);
    const double lines = value_of(c.cell(col_leading));
    const QString cell = c.cell(col_text);
    const QString text = literal_brackets(c.resolve_functions(c.resolve_vars(
        cell.isEmpty() ? c.variable_start + QStringLiteral("$number") + c.variable_end : cell)));
    const variant_paint paint(c, c.cell(col_color));
    const band_row band(t, c, paint, text, width);
    double step = abs_points(value_of(field(c.cell(col_size), comma, 2)), c.unit);
    if (step == 0) {
        step = band.size;
    }
    const qsizetype count = drawn_rows(c, band.text, band.too_long, std::floor(lines));
    if (count > 0) {
        const double x0 = band_left(c.cell(col_align), width);
        t.rectangle(x0, -t.descent_depth(), width, band.size * lines, pdf::fill_mode::none);
        t.clip_path(pdf::ClipRule::even_odd, pdf::fill_mode::none);
        row_random random(c);
        for (qsizetype k = 0; k < count; ++k) {
            paint.random_colours(t, random.generator());
            write_string(t, x0, static_cast<double>(k) * step, band.text);
        }
    }
    t.restore_graphic_state();
}

} // namespace mergix::generator
