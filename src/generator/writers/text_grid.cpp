/*
 * Sets texts character by character on a grid of cells or in upright columns. The grid writer
 * works out rows and columns from the cells of the row, refuses a text longer than the grid, and
 * then fills the cells in reading order or at random, each character turned by a random angle. The
 * column writer sets each line downward as a column of its own and shrinks a column that is too
 * tall. Both keep the paint in an outer graphics state and place each character in an inner one,
 * so no character's move reaches the next.
 */
#include "generator/writers/text_grid.h"

#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace mergix::generator {

namespace {

// A count of cells cut to a whole number; none for a count below 1 or one that is not finite.
qint64 whole_cells(double count) {
    if (!std::isfinite(count) || count < 1) {
        return 0;
    }
    // The cap keeps the cast in range, and two counts of 1e9 still multiply to 1e18, which fits a
    // qint64.
    return static_cast<qint64>(std::min(count, 1e9));
}

// Cells are counted from the lower left corner of the box, with row 0 at the bottom. A count of 0
// in either direction means that the grid holds nothing.
struct grid {
    qint64 cols = 0;
    qint64 rows = 0;
    double cell_width = 0;
    double cell_height = 0;
    bool random_order = false;

    qint64 capacity() const {
        // Tested by division, since the product itself could overflow. The test on the columns
        // comes first to keep a zero out of the divisor.
        return cols > 0 && rows > std::numeric_limits<qint64>::max() / cols
                   ? std::numeric_limits<qint64>::max()
                   : cols * rows;
    }
};

// Without a cell count the grid follows from the font size: size 10 in a box of 100 x 60 gives
// cells of 30 x 15, so 3 columns and 4 rows, and the part of the box left over stays empty. With a
// count the cells are stretched to fill the box. The random order is read only in the second case.
grid read_grid(const writer_context& c, double size, double width, double height) {
    const QString spec = c.cell(col_angle);
    const QString cells = field(spec, QStringLiteral(","), 2);
    grid g;
    if (cells.isEmpty()) {
        g.cell_width = 3 * size;
        g.cell_height = 1.5 * size;
        if (size > 0) {
            g.cols = whole_cells(std::floor(width / g.cell_width));
            g.rows = whole_cells(std::floor(height / g.cell_height));
        }
        return g;
    }
    // Counts are cut to whole numbers before the capacity is taken, so that every cell counted exists.
    g.rows = whole_cells(value_of(field(cells, QStringLiteral("x"), 1)));
    // Rows come first in the cell count: "4x3" is 4 rows of 3 columns.
    g.cols = whole_cells(value_of(field(cells, QStringLiteral("x"), 2)));
    if (g.rows > 0 && g.cols > 0) {
        g.cell_width = width / static_cast<double>(g.cols);
        g.cell_height = height / static_cast<double>(g.rows);
    }
    g.random_order = same_text(field(spec, QStringLiteral(","), 3), QStringLiteral("R"));
    return g;
}

} // namespace

void write_var_rtext(draw_target& t, const writer_context& c) {
    const double size = value_of(c.cell(col_size));
    const font_state font = element_font(c, size);
    select_font(t, font.family, font.style, font.size);
    const double width = points(value_of(c.cell(col_max_wd)), c.unit);
    const double height = points(value_of(c.cell(col_leading)), c.unit);
    const grid g = read_grid(c, size, width, height);
    const int max_turn =
        static_cast<int>(std::trunc(value_of(field(c.cell(col_angle), QStringLiteral(","), 1))));

    double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign_or_dash);
    double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    const QString align = c.cell(col_align);
    // Moves the anchor to the lower left corner of the box, from which the cells are counted. The
    // first letter places it across and the last one upward, so a single "C" centres it both ways.
    if (first_letter(align) == QLatin1Char('C')) {
        x -= abs_points(value_of(c.cell(col_max_wd)) / 2, c.unit);
    } else if (first_letter(align) == QLatin1Char('R')) {
        x -= abs_points(value_of(c.cell(col_max_wd)), c.unit);
    }
    if (last_letter(align) == QLatin1Char('C')) {
        y -= abs_points(value_of(c.cell(col_leading)) / 2, c.unit);
    } else if (last_letter(align) == QLatin1Char('T')) {
        y -= abs_points(value_of(c.cell(col_leading)), c.unit);
    }
    const QStringList chars = characters(t, c, resolved_text(c));
    // Has to come before the random placing, whose search for a free cell would not end on a full
    // grid, and before the state is saved, so that this return leaves nothing to restore. A grid
    // of 3 x 4 takes 12 characters; with 13 nothing is drawn.
    if (static_cast<qint64>(chars.size()) > g.capacity()) {
        c.problem(QStringLiteral("Text length exceeds %1").arg(g.capacity()));
        return;
    }
    const variant_paint paint(c, c.cell(col_color));
    row_random random(c);
    t.save_graphic_state();
    t.translate(x, y);
    paint.all(t);
    QSet<qint64> used;
    qint64 col = 0;
    // In reading order the text starts in the top row, which has the highest number, and works
    // down.
    qint64 row = g.rows - 1;
    for (const QString& ch : chars) {
        paint.random_colours(t, random.generator());
        qint64 cc = col;
        qint64 cr = row;
        if (g.random_order) {
            // Every character has a free cell of its own: the text is no longer than the grid.
            do {
                cc = std::uniform_int_distribution<qint64>(0, g.cols - 1)(random.generator());
                cr = std::uniform_int_distribution<qint64>(0, g.rows - 1)(random.generator());
            } while (used.contains(cr * g.cols + cc));
            // Row and column make one number that no other cell shares: with 3 columns, row 2 and
            // column 1 give 7.
            used.insert(cr * g.cols + cc);
        } else if (++col >= g.cols) {
            col = 0;
            --row;
        }
        const double cx = static_cast<double>(cc) * g.cell_width + g.cell_width / 2;
        // The baseline is lowered by half the ascent, so that the ascent's middle, not the
        // baseline, lies at mid-height of the cell.
        const double cy = static_cast<double>(cr) * g.cell_height + g.cell_height / 2 - t.ascent() / 2;
        t.save_graphic_state();
        t.translate(cx, cy);
        t.rotate(random.in_range(-max_turn, max_turn));
        write_string(t, 0, 0, ch);
        t.restore_graphic_state();
    }
    t.restore_graphic_state();
}

void write_var_vtext(draw_target& t, const writer_context& c) {
    const QString size_cell = c.cell(col_size);
    const double size = value_of(size_cell);
    const QString step_cell = c.cell(col_leading);
    // An empty cell sets the characters one font size apart, while a cell holding 0 keeps a step
    // of 0.
    double step = step_cell.isEmpty() ? size : points(value_of(step_cell), c.unit);
    // A height limit below 0 counts as its size, as a negative step does.
    double limit = std::abs(points(value_of(c.cell(col_angle)), c.unit));
    // No limit given means the page height, which also keeps a zero out of the scaling below.
    if (limit == 0) {
        limit = c.page_height;
    }
    const font_state font = element_font(c, value_of(field(size_cell, QStringLiteral("+"), 1)));
    select_font(t, font.family, font.style, font.size);
    const QStringList lines = c.cell(col_text).isEmpty() ? QStringList{running_number(c)}
                                                         : resolved_text(c).split(QLatin1Char('|'));
    double y = anchor(c.cell(col_y), c.page_height, c.unit, far_edge::sign_or_dash);
    if (step < 0) {
        step = -step;
        y += static_cast<double>(lines.size() - 1) * step;
    }
    double x = anchor(c.cell(col_x), c.page_width, c.unit, far_edge::sign_or_dash);
    const double kern = abs_points(value_of(c.cell(col_max_wd)), c.unit);
    const QString align = c.cell(col_align);
    const QChar place = first_letter(align);
    const double block = static_cast<double>(lines.size() - 1) * kern;
    if (place == QLatin1Char('C')) {
        x -= block / 2;
    } else if (place == QLatin1Char('R')) {
        x -= block;
    }
    const variant_paint paint(c, c.cell(col_color));
    row_random random(c);
    for (const QString& line : lines) {
        const QStringList chars = characters(t, c, line);
        const double n = static_cast<double>(chars.size());
        // One factor shrinks both the font and the step: 20 characters at a step of 10 need 200
        // points, so a limit of 150 gives 0.75. A line without characters takes the first branch
        // and is never divided by its zero length.
        const double f = n * step <= limit ? 1 : limit / (n * step);
        select_font(t, font.family, font.style, size * f);
        t.save_graphic_state();
        t.translate(x, y);
        if (last_letter(align) == QLatin1Char('C')) {
            t.translate(0, (n - 1) * step / 2);
        } else if (last_letter(align) == QLatin1Char('B')) {
            t.translate(0, (n - 1) * step);
        }
        paint.all(t);
        for (qsizetype j = 0; j < chars.size(); ++j) {
            const QString& ch = chars.at(j);
            paint.random_colours(t, random.generator());
            t.save_graphic_state();
            // Counted from the column's start and not added up: the third character at a step of
            // 10 and a factor of 0.75 lies 15 points down.
            const double dy = -static_cast<double>(j) * step * f;
            // Any letter but "C" and "R" places the characters as "L" does.
            const double dx = place == QLatin1Char('C')   ? -width_of(t, ch) / 2
                              : place == QLatin1Char('R') ? -width_of(t, ch)
                                                          : 0;
            t.translate(dx, dy);
            write_string(t, 0, 0, ch);
            t.restore_graphic_state();
        }
        t.restore_graphic_state();
        x += points(value_of(c.cell(col_max_wd)), c.unit);
    }
}

} // namespace mergix::generator
