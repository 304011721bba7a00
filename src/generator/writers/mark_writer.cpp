/*
 * Reads a mark row's cells as points, has the functions of print/marks.h lay the marks out as a
 * mark_set, and paints that set on the target. The three corner kinds differ only in the layout
 * function they call. The frame of registration marks also picks its area, its counts and its
 * colours before it joins the same painting step.
 */
#include "generator/writers/mark_writer.h"

#include "base/number_text.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/writer_cells.h"
#include "print/marks.h"

#include <algorithm>

namespace mergix::generator {

namespace {

double length(const writer_context& c, int column) {
    return abs_points(value_of(c.cell(column)), c.unit);
}

// Fills go down in list order and the lines last, so a later shape covers an earlier one and the
// lines lie on top. For a round shape x and y are the centre and w the radius; h is not used.
void draw(draw_target& t, const mark_set& marks) {
    t.save_graphic_state();
    for (const mark_fill& fill : marks.fills) {
        t.set_fill_color(fill.cmyk);
        for (const mark_shape& s : fill.shapes) {
            if (s.round) {
                t.circle(s.x, s.y, s.w, pdf::fill_mode::fill);
            } else {
                t.rectangle(s.x, s.y, s.w, s.h, pdf::fill_mode::fill);
            }
        }
    }
    if (!marks.lines.empty()) {
        static constexpr std::array<double, 4> black{0, 0, 0, 1};
        t.set_line_width(marks.line_width);
        t.set_stroke_color(black);
        for (const auto& line : marks.lines) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (i == 0) {
                    t.move_to(line[i].first, line[i].second);
                } else {
                    t.line_to(line[i].first, line[i].second);
                }
            }
            t.stroke_path();
        }
    }
    t.restore_graphic_state();
}

} // namespace

void draw_opa(draw_target& t, const writer_context& c) {
    draw(t, opa_marks(length(c, col_x), length(c, col_y), length(c, col_max_wd), length(c, col_leading),
                      c.page_width, c.page_height));
}

void draw_lmark(draw_target& t, const writer_context& c) {
    draw(t, l_marks(length(c, col_x), length(c, col_y), length(c, col_max_wd), length(c, col_leading),
                    c.page_width, c.page_height));
}

void draw_toyo(draw_target& t, const writer_context& c) {
    draw(t, toyo_marks(length(c, col_x), length(c, col_y), length(c, col_max_wd), length(c, col_leading),
                       c.page_width, c.page_height));
}

void draw_vertex(draw_target& t, const writer_context& c) {
    const QString shape = c.cell(col_size);
    const bool round = same_text(shape, QStringLiteral("C"));
    // Any other shape code, a blank one included, draws nothing and writes no problem line.
    if (!round && !same_text(shape, QStringLiteral("R"))) {
        return;
    }
    double w = c.page_width, h = c.page_height, x0 = length(c, col_x), y0 = length(c, col_y);
    // With a card layout the frame surrounds the print area centred on the sheet, and the X and Y
    // cells are ignored: a sheet 900 wide with a print width of 800 gives x0 = 50.
    if (c.card_layout) {
        w = c.sheet_width;
        h = c.sheet_height;
        x0 = (w - c.print_width) / 2;
        y0 = (h - c.print_height) / 2;
    }
    const double g = abs_points(value_of(c.cell(col_max_wd)) / 2, c.unit);
    const double ring = length(c, col_leading);
    const QString grid = c.cell(col_text);
    // Counts beyond any sheet's worth would keep the run drawing.
    constexpr int max_marks = 1000;
    const auto count = [&](int n) {
        // "5x4" gives 5 and 4; a negative count becomes 0.
        return std::clamp(whole_int(value_of(field(grid, QStringLiteral("x"), n))), 0, max_marks);
    };
    const QString cell = c.cell(col_color);
    // Both colours are read as plain fractions, so "None" here means 0 0 0 0, not an unpainted
    // side.
    draw(t, vertex_marks(x0, y0, w, h, g, ring, count(1), count(2), round,
                         parse_cmyk(field(cell, QStringLiteral(","), 1)),
                         parse_cmyk(field(cell, QStringLiteral(","), 2))));
}

} // namespace mergix::generator
