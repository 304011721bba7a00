/*
 * Builds printer's marks in points and paints them through the PDF engine. One group of functions
 * draws straight into the current path of the document; the other only computes segments or a
 * mark_set, which draw_marks later paints. Drawing functions pass engine statuses through a
 * first_failure, so a sequence runs to its end and returns the earliest error. Within a mark_set
 * the order of fills is the paint order, with the lines on top of them, and the builders rely on
 * this to lay white or surround shapes beneath the marks.
 */
#include "print/marks.h"

#include "pdf/document.h"

#include <cmath>

namespace mergix::generator {

namespace {

// Collects the first failure of a sequence of engine calls.
struct first_failure {
    // Relies on a default-constructed Status being ok: the first failing status replaces it, and
    // later ones are dropped because ok() is then false.
    pdf::Status status;
    void operator()(const pdf::Status& s) {
        if (status.ok() && !s.ok()) {
            status = s;
        }
    }
};

// Millimetres as points, two decimals, as the mark sizes are stored.
double mm(double v) {
    // Scaling by 100 around the round keeps two decimals: 1 mm is 2.8346 pt and becomes 2.83, 25
    // mm becomes 70.87.
    return std::round(v / 25.4 * 72 * 100) / 100;
}

// Only adds a subpath; nothing shows until the caller strokes, which lets many lines share one
// stroke.
void stroke_line(pdf::Document& d, first_failure& f, double x1, double y1, double x2, double y2) {
    f(d.move_to(x1, y1));
    f(d.line_to(x2, y2));
}

// One side-lay scale at the origin: two staggered rows of ticks, the base line and the slanted line, one
// path; then its six labels, the upper three above the ticks, the lower three below them.
void side_lay_scale(pdf::Document& d, first_failure& f, const std::array<const char*, 6>& labels) {
    const double step = mm(1);
    const double shift = mm(0.5);
    const double longer = mm(25);
    const double shorter = mm(20);
    f(d.set_line_width(0.25));
    // The scale grows to the left from the origin. Steps of the rounded 2.83 pt put the ninth
    // upper tick at -22.64.
    double x = 0;
    for (int k = 1; k <= 9; ++k) {
        // Odd k gives the long tick, so the whole even millimetres 0, 2, 4, 6 and 8 stand taller
        // than those between them.
        const double up = k % 2 == 1 ? longer : shorter;
        stroke_line(d, f, x, 0, x, up);
        // The lower row sits half a division further left, at 0.5, 1.5 up to 8.5 mm.
        stroke_line(d, f, x - shift, 0, x - shift, -up);
        x -= step;
    }
    // A width cannot change inside a path: the ticks at 0.25 pt are stroked before the lines at 0.5 pt.
    f(d.stroke_path());
    f(d.set_line_width(0.5));
    stroke_line(d, f, 0, 0, -mm(8.5), 0);
    stroke_line(d, f, -mm(8), longer, -shift, -longer);
    f(d.stroke_path());
    const double clearance = mm(25.5);
    // Same order as the labels: 0, 4 and 8 mm for the upper row, then 0.5, 4.5 and 8.5 mm for the
    // lower one.
    const double xs[6] = {0, -mm(4), -mm(8), -shift, -mm(4.5), -mm(8.5)};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto w = d.text_width(labels[i]);
        f(w.status);
        // The y given is the text's baseline, so the lower labels drop by the ascent as well to
        // keep their tops clear of the ticks.
        const double y = i < 3 ? clearance : -clearance - d.ascent();
        f(d.write_text(xs[i] - w.value / 2, y, labels[i]));
    }
}

} // namespace

pdf::Status side_lay_marks(pdf::Document& d, double sheet_width, double bottom,
                           const std::array<double, 4>& stroke, const std::string& font) {
    constexpr std::uint32_t normal_style = 0x500; // width class 5, weight 400
    first_failure f;
    f(d.save_graphic_state());
    f(d.set_stroke_color(stroke));
    // The origin lies 4 mm inside the left edge, so the 8 mm scale straddles that edge and its 4
    // mm tick falls on it.
    f(d.translate(mm(4), mm(30) + bottom));
    // Must come before the scales, which measure their labels with text_width and ascent.
    f(d.set_font(font, normal_style, 5).status);
    side_lay_scale(d, f, {"0.0", "4.0", "8.0", "0.5", "4.5", "8.5"});
    // Translations add up: this origin is sheet_width + 4 mm, outside the right edge. The labels
    // are therefore reversed, which keeps 0.0 on the sheet's side in both scales.
    f(d.translate(sheet_width, 0));
    side_lay_scale(d, f, {"8.0", "4.0", "0.0", "8.5", "4.5", "0.5"});
    f(d.restore_graphic_state());
    return f.status;
}

pdf::Status cross_hair(pdf::Document& d, double x, double y, double w, double h) {
    first_failure f;
    f(d.move_to(x - w / 2, y));
    f(d.line_to(x + w / 2, y));
    f(d.move_to(x, y - h / 2));
    f(d.line_to(x, y + h / 2));
    f(d.stroke_path());
    return f.status;
}

pdf::Status cut_marks(pdf::Document& d, double x, double y, double w, double h, double inset, double gap,
                      double length, int col, int row, double cols, double rows) {
    first_failure f;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        f(d.move_to(x1, y1));
        f(d.line_to(x2, y2));
    };
    // Stays false for a cell inside the grid, such as column 2 of 3 and row 2 of 3, so no stroke
    // is issued for an empty path.
    bool any = false;
    if (col == 1 || col == 0) {
        line(x - gap, y + inset, x - gap - length, y + inset);
        line(x - gap, y + h - inset, x - gap - length, y + h - inset);
        any = true;
    }
    if (row == 1 || row == 0) {
        line(x + inset, y - gap, x + inset, y - gap - length);
        line(x + w - inset, y - gap, x + w - inset, y - gap - length);
        any = true;
    }
    // With a single column, col 1 equals cols too, and the cell gets both its left and right
    // pairs.
    if (col == cols || col == 0) {
        line(x + w + gap, y + inset, x + w + gap + length, y + inset);
        line(x + w + gap, y + h - inset, x + w + gap + length, y + h - inset);
        any = true;
    }
    if (row == rows || row == 0) {
        line(x + inset, y + h + gap, x + inset, y + h + gap + length);
        line(x + w - inset, y + h + gap, x + w - inset, y + h + gap + length);
        any = true;
    }
    if (any) {
        f(d.stroke_path());
    }
    return f.status;
}

// Computes only, without drawing. A position p is measured from the box's lower-left corner, along
// the height for left and right and along the width for bottom and top.
std::vector<mark_segment> crop_mark_lines(double x, double y, double w, double h, double inset, double gap,
                                          double length, mark_sides sides, int side_folds, int end_folds) {
    std::vector<mark_segment> lines;
    // The positions along a side of length d: both trim lines, then the folds between them.
    const auto positions = [&](double d, int folds) {
        std::vector<double> at{inset, d - inset};
        // With d 100, inset 10 and 3 folds the step is 80 / 4 = 20, giving 10, 90, 30, 50, 70. The
        // guard also keeps folds of -1 from dividing by zero.
        const double step = folds >= 1 ? (d - 2 * inset) / (folds + 1) : 0;
        double p = inset;
        for (int k = 1; k <= folds; ++k) {
            p += step;
            at.push_back(p);
        }
        return at;
    };
    if (sides.left) {
        for (const double p : positions(h, side_folds)) {
            lines.push_back({x - gap, y + p, x - gap - length, y + p});
        }
    }
    if (sides.right) {
        for (const double p : positions(h, side_folds)) {
            lines.push_back({x + w + gap, y + p, x + w + gap + length, y + p});
        }
    }
    if (sides.bottom) {
        for (const double p : positions(w, end_folds)) {
            lines.push_back({x + p, y - gap, x + p, y - gap - length});
        }
    }
    if (sides.top) {
        for (const double p : positions(w, end_folds)) {
            lines.push_back({x + p, y + h + gap, x + p, y + h + gap + length});
        }
    }
    return lines;
}

namespace {

constexpr std::array<double, 4> black{0, 0, 0, 1};
constexpr std::array<double, 4> white{0, 0, 0, 0};

} // namespace

mark_set opa_marks(double x, double y, double d, double ring, double w, double h) {
    const double r = d / 2;
    // cx and cy are read in pairs by index: lower left, lower right, upper left, upper right.
    // Adding the radius to the inset makes the dot touch the inset line: x 5 and d 10 centre it at
    // 10.
    const double cx[4] = {x + r, w - x - r, x + r, w - x - r};
    const double cy[4] = {y + r, y + r, h - y - r, h - y - r};
    mark_set m;
    const auto discs = [&](const std::array<double, 4>& colour, double radius) {
        mark_fill f{colour, {}};
        for (int i = 0; i < 4; ++i) {
            f.shapes.push_back({true, cx[i], cy[i], radius, radius});
        }
        m.fills.push_back(std::move(f));
    };
    // The white discs are larger than the dots and go in first; added after them, they would cover
    // the black.
    if (ring > 0) {
        discs(white, r + ring);
    }
    discs(black, r);
    return m;
}

mark_set l_marks(double x, double y, double arm, double t, double w, double h) {
    const double a = mm(5);
    mark_set m;
    m.line_width = t;
    // Each L is one polyline of three points with its corner in the middle; the fourth entry is
    // the separate dash.
    m.lines = {{{x, y + arm}, {x, y}, {x + arm, y}},
               {{w - x - arm, y}, {w - x, y}, {w - x, y + arm}},
               {{x, h - y - arm}, {x, h - y}, {x + arm, h - y}},
               {{x + arm + a, h - y}, {x + arm + 2 * a, h - y}},
               {{w - x - arm, h - y}, {w - x, h - y}, {w - x, h - y - arm}}};
    return m;
}

mark_set toyo_marks(double x, double y, double arm, double t, double w, double h) {
    const double a = mm(5), b = mm(7), c = mm(12);
    mark_set m = l_marks(x, y, arm, t, w, h);
    // Each band is two rectangles that meet without overlapping, 5 x 12 mm and 7 x 5 mm, or 12 x 5
    // and 5 x 7. draw_marks paints fills before lines, so the L marks stay visible on them.
    m.fills.push_back({white,
                       {{false, x, y, a, c},
                        {false, x + a, y, b, a},
                        {false, w - x - c, y, c, a},
                        {false, w - x - a, y + a, a, b},
                        {false, x, h - y - c, a, c},
                        {false, x + a, h - y - a, b, a},
                        {false, w - x - c, h - y - a, c, a},
                        {false, w - x - a, h - y - c, a, b}}});
    return m;
}

mark_set vertex_marks(double x0, double y0, double w, double h, double g, double ring, int across, int up,
                      bool round, const std::array<double, 4>& mark, const std::array<double, 4>& surround) {
    mark_set m;
    const double o = 2 * g + 2 * ring; // a mark with its surround
    const double xr = w - x0 - o;
    const double yt = h - y0 - o;
    // Spacing between lower-left corners, not centres. With h 100, y0 10, o 8 and up 4 it is 72 /
    // 3 = 24: marks at 10, 34, 58 and 82, the last equal to yt. A count of 1 gets spacing 0,
    // avoiding a division by zero.
    const double dv = up > 1 ? (h - 2 * y0 - o) / (up - 1) : 0;
    const double dh = across > 1 ? (w - 2 * x0 - o) / (across - 1) : 0;
    // The lower-left corners of the surrounds: the columns first (corners included), then the rows.
    std::vector<std::pair<double, double>> columns, rows;
    for (int i = 0; i < up; ++i) {
        columns.push_back({x0, y0 + i * dv});
        columns.push_back({xr, y0 + i * dv});
    }
    // Skips the first and last position, which the columns already hold; across of 2 or less adds
    // nothing here.
    for (int i = 1; i + 1 < across; ++i) {
        rows.push_back({x0 + i * dh, y0});
        rows.push_back({x0 + i * dh, yt});
    }
    // Within a pass all surrounds precede the marks, so none hides a neighbour's mark. Rows come
    // in a later pass, so where shapes overlap theirs lie above those of the columns.
    const auto pass = [&](const std::vector<std::pair<double, double>>& at) {
        if (at.empty()) {
            return;
        }
        const double ro = g + ring;
        if (ring > 0) {
            mark_fill f{surround, {}};
            for (const auto& [x, y] : at) {
                // A disc is placed by its centre and a square by its lower-left corner, hence the
                // offset ro for one and none for the other.
                f.shapes.push_back(round ? mark_shape{true, x + ro, y + ro, ro, ro}
                                         : mark_shape{false, x, y, o, o});
            }
            m.fills.push_back(std::move(f));
        }
        mark_fill f{mark, {}};
        for (const auto& [x, y] : at) {
            f.shapes.push_back(round ? mark_shape{true, x + ro, y + ro, g, g}
                                     : mark_shape{false, x + ring, y + ring, 2 * g, 2 * g});
        }
        m.fills.push_back(std::move(f));
    };
    pass(columns);
    pass(rows);
    return m;
}

// Sets fill colour, and for lines also width and stroke colour, without saving the graphics state,
// so a caller that needs the earlier values must save them itself.
pdf::Status draw_marks(pdf::Document& d, const mark_set& marks) {
    first_failure f;
    for (const mark_fill& fill : marks.fills) {
        f(d.set_fill_color(fill.cmyk));
        for (const mark_shape& s : fill.shapes) {
            // A disc takes its radius from w alone; h is not read.
            f(s.round ? d.circle(s.x, s.y, s.w, pdf::fill_mode::fill)
                      : d.rectangle(s.x, s.y, s.w, s.h, pdf::fill_mode::fill));
        }
    }
    if (!marks.lines.empty()) {
        f(d.set_line_width(marks.line_width));
        f(d.set_stroke_color(black));
        for (const auto& line : marks.lines) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                f(i == 0 ? d.move_to(line[i].first, line[i].second)
                         : d.line_to(line[i].first, line[i].second));
            }
            f(d.stroke_path());
        }
    }
    return f.status;
}

} // namespace mergix::generator
