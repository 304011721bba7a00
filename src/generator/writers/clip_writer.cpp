/*
 * Turns the cells of a "Clip" row into path pieces and replays them later as path calls on the
 * draw target. add_clip_outline picks the shape by its code and appends pieces; write_var_clip
 * hands it the run's pending outline and paints nothing. build_path then walks the pieces in the
 * order they were added. That order matters, because a line or curve starts where the piece before
 * it ended.
 */
#include "generator/writers/clip_writer.h"

#include "base/text_helpers.h"
#include "generator/writers/writer_cells.h"

#include <QStringList>
#include <cmath>

namespace mergix::generator {

namespace {

// More sides than any clip needs would keep the run drawing.
constexpr int max_sides = 1000;

// `values` must hold at most six numbers, as the index into `v` is not checked. Slots that are not
// given stay 0. The order of the numbers is the one build_path reads back for the same kind.
void add(clip_outline& o, path_piece::kind k, std::initializer_list<double> values) {
    path_piece p;
    p.k = k;
    std::size_t i = 0;
    for (double v : values) {
        p.v[i++] = v;
    }
    o.pieces.push_back(p);
}

// Walks the items with a pen (cx, cy) that starts at 0,0 and that the relative commands move on
// from. With points as the unit, "M 10 10,RL 5 0,AL 0 20" gives (10,10), (15,10) and (35,10). A
// missing field is read as empty text, and an unknown command adds nothing.
void free_path(const QString& cell, const QString& unit, clip_outline& o) {
    double cx = 0, cy = 0;
    for (const QString& item : cell.split(QLatin1Char(','))) {
        const QStringList f = item.split(QLatin1Char(' '));
        const auto at = [&](int i) { return points(value_of(i < f.size() ? f.at(i) : QString()), unit); };
        const QString command = f.value(0);
        const double a = at(1), b = at(2);
        if (same_text(command, QStringLiteral("M"))) {
            cx = a;
            cy = b;
            add(o, path_piece::kind::move, {cx, cy});
        } else if (same_text(command, QStringLiteral("L"))) {
            cx = a;
            cy = b;
            add(o, path_piece::kind::line, {cx, cy});
        } else if (same_text(command, QStringLiteral("RM"))) {
            cx += a;
            cy += b;
            add(o, path_piece::kind::move, {cx, cy});
        } else if (same_text(command, QStringLiteral("RL"))) {
            cx += a;
            cy += b;
            add(o, path_piece::kind::line, {cx, cy});
        } else if (same_text(command, QStringLiteral("AL"))) {
            // The first number of AL is an angle, so it is read again without the unit conversion
            // that `a` has been through.
            const double angle = value_of(f.value(1));
            cx += cos_deg(angle) * b;
            cy += sin_deg(angle) * b;
            add(o, path_piece::kind::line, {cx, cy});
        } else if (same_text(command, QStringLiteral("B1"))) {
            // The three curve commands leave cx, cy as they are: a relative item after a curve
            // counts from the last point set by M, L, RM, RL or AL.
            add(o, path_piece::kind::curve_first, {a, b, at(3), at(4)});
        } else if (same_text(command, QStringLiteral("B2"))) {
            add(o, path_piece::kind::curve_second, {a, b, at(3), at(4)});
        } else if (same_text(command, QStringLiteral("B3"))) {
            add(o, path_piece::kind::curve, {a, b, at(3), at(4), at(5), at(6)});
        }
    }
}

} // namespace

void add_clip_outline(const writer_context& c, clip_outline& o) {
    const QString& unit = c.unit;
    const double w = abs_points(value_of(c.cell(col_max_wd)), unit);
    const double h = abs_points(value_of(c.cell(col_leading)), unit);
    double x = reference_x(c.cell(col_x), c.page_width, unit, true);
    double y = reference_y(c.cell(col_y), c.page_height, unit, true);
    const QString code = c.cell(col_size);
    const QString align = c.cell(col_align);
    const QString first = align.left(1);
    const QString last = align.right(1);
    const bool centred = same_text(code, QStringLiteral("C"));
    // Only these three shapes are aligned. A polygon starts at the reference point itself, and a
    // free path takes its coordinates from its items alone.
    if (same_text(code, QStringLiteral("R")) || same_text(code, QStringLiteral("T")) || centred) {
        const auto is = [](const QString& letter, const char* l) {
            return same_text(letter, QLatin1String(l));
        };
        // An ellipse is placed by its centre, the other two by their lower-left corner, so the
        // same letter shifts them differently. With x = 50 and w = 100, "L" puts the ellipse's
        // centre at 100 but leaves the rectangle's corner at 50.
        if (centred) {
            x += is(first, "L") ? w / 2 : is(first, "R") ? -w / 2 : 0;
            y += is(last, "B") ? h / 2 : is(last, "T") ? -h / 2 : 0;
        } else {
            x += is(first, "C") ? -w / 2 : is(first, "R") ? -w : 0;
            y += is(last, "C") ? -h / 2 : is(last, "T") ? -h : 0;
        }
    }
    if (centred) {
        // The cell is split before its items are resolved, so a "|" inside a resolved value starts
        // no new item.
        for (const QString& item : c.cell(col_text).split(QLatin1Char('|'))) {
            const QString text = c.resolved(item);
            const double a = value_of(field(text, QStringLiteral(","), 1));
            const double b = value_of(field(text, QStringLiteral(","), 2));
            // A second angle of 0 makes the first one the end: "90" runs from 0 to 90, "30,120"
            // from 30 to 120.
            const double start = b == 0 ? 0 : a;
            const double end = b == 0 ? a : b;
            // A full turn starts on the ellipse's rightmost point. A sector starts at the centre
            // and returns there, which gives it its two straight edges.
            if (start == 0 && end == 360) {
                add(o, path_piece::kind::move, {x + w / 2, y});
                add(o, path_piece::kind::arc, {x, y, w, h, 0, 360});
            } else {
                add(o, path_piece::kind::move, {x, y});
                add(o, path_piece::kind::arc, {x, y, w, h, start, end});
                add(o, path_piece::kind::line, {x, y});
            }
        }
    } else if (same_text(code, QStringLiteral("R"))) {
        const double r = abs_points(value_of(c.cell(col_angle)), unit);
        add(o, r == 0 ? path_piece::kind::rectangle : path_piece::kind::round_rect, {x, y, w, h, r});
    } else if (same_text(code, QStringLiteral("T"))) {
        add(o, path_piece::kind::move, {x, y});
        add(o, path_piece::kind::line, {x + w, y});
        add(o, path_piece::kind::line, {x + w / 2, y + h});
        add(o, path_piece::kind::line, {x, y});
    } else if (same_text(code, QStringLiteral("P"))) {
        // For a polygon the width cell is a count, so it is read again without the unit.
        const double n = value_of(c.cell(col_max_wd));
        const double side = points(value_of(c.cell(col_leading)), unit);
        add(o, path_piece::kind::move, {x, y});
        // Below one side the loop does not run, so 360 / n never divides by zero. Four sides of 10
        // visit (x+10, y), (x+10, y+10), (x, y+10) and then the start again.
        const int sides = n >= 1 ? std::min(max_sides, static_cast<int>(n)) : 0;
        double heading = 0;
        for (int i = 0; i < sides; ++i) {
            x += cos_deg(heading) * side;
            y += sin_deg(heading) * side;
            add(o, path_piece::kind::line, {x, y});
            heading += 360 / n;
        }
    } else if (same_text(code, QStringLiteral("D"))) {
        free_path(c.cell(col_text), unit, o);
    }
}

void write_var_clip(draw_target&, const writer_context& context) {
    if (context.pending_clip) {
        add_clip_outline(context, *context.pending_clip);
    }
}

void build_path(draw_target& t, const clip_outline& outline) {
    for (const path_piece& p : outline.pieces) {
        const auto& v = p.v;
        switch (p.k) {
        case path_piece::kind::move:
            t.move_to(v[0], v[1]);
            break;
        case path_piece::kind::line:
            t.line_to(v[0], v[1]);
            break;
        case path_piece::kind::curve:
            t.curve_to(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case path_piece::kind::curve_first:
            t.curve_to_first(v[0], v[1], v[2], v[3]);
            break;
        case path_piece::kind::curve_second:
            t.curve_to_second(v[0], v[1], v[2], v[3]);
            break;
        case path_piece::kind::arc:
            t.arc(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case path_piece::kind::rectangle:
            t.rectangle(v[0], v[1], v[2], v[3], pdf::fill_mode::none);
            break;
        case path_piece::kind::round_rect:
            t.round_rect(v[0], v[1], v[2], v[3], v[4], pdf::fill_mode::none);
            break;
        }
    }
}

} // namespace mergix::generator
