/*
 * Parses a gradient description, lays its stops out as a chain of two-colour segments and has the
 * draw target make a shading of each. parse_gradient comes first and gradient_paints reports a
 * description without stops. Then gradient_segments (text lines) or box_gradient_segments (shapes)
 * computes the geometry, and create_shadings runs last. The segments are in the frame of the line
 * or box, so that frame must be in force when create_shadings is called.
 */
#include "generator/writers/gradient_fill.h"

#include "generator/writers/writer_cells.h"
#include "job/color_cell.h"
#include "print/spot_colors.h"

#include <algorithm>
#include <cmath>

namespace mergix::generator {

namespace {

// Items go by position, and one beyond the end reads as empty text, so a short description falls
// back to the defaults in parse_gradient.
QString item_value(const std::vector<gradient_item>& items, std::size_t position) {
    return position < items.size() ? items[position].value : QString();
}

// Positions are mirrored about the last stop, not about 1, which keeps them ascending and the gaps
// intact: 0, 0.3, 1 becomes 0, 0.7, 1.
std::vector<gradient_stop> reversed(const std::vector<gradient_stop>& stops) {
    std::vector<gradient_stop> out;
    if (stops.empty()) {
        return out;
    }
    const double last = stops.back().position;
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        out.push_back({it->colour, last - it->position});
    }
    return out;
}

// One axial shading per pair of neighbouring stops, end to end from (px, py) along (dx, dy) per unit of
// position; `extend_first` paints the first one on beyond both ends.
void axial_chain(std::vector<shading_segment>& out, const std::vector<gradient_stop>& stops, double px,
                 double py, double dx, double dy, bool extend_first) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. A single
    // stop gives no segment.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // Only the distance between stops counts, not where the first one lies: stops at 0.2 and
        // 0.8 over a width of 100 paint from 0 to 60.
        const double d = stops[i + 1].position - stops[i].position;
        const double qx = px + d * dx;
        const double qy = py + d * dy;
        const bool extend = extend_first && i == 0;
        out.push_back({false, px, py, 0, qx, qy, 0, pack_stop(stops[i].colour),
                       pack_stop(stops[i + 1].colour), extend, extend});
        px = qx;
        py = qy;
    }
}

// One ring per pair of neighbouring stops about (cx, cy), closing in from `outer` by `outer` per unit of
// position.
void radial_chain(std::vector<shading_segment>& out, const std::vector<gradient_stop>& stops, double cx,
                  double cy, double outer, bool extend_first) {
    // Keeps the starting radius, since `outer` shrinks in the loop. From 50, stops at 0, 0.4 and 1
    // give the rings 50 to 30 and 30 to 0.
    const double step = outer;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const double d = stops[i + 1].position - stops[i].position;
        const double inner = outer - d * step;
        const bool extend = extend_first && i == 0;
        out.push_back({true, cx, cy, outer, cx, cy, inner, pack_stop(stops[i].colour),
                       pack_stop(stops[i + 1].colour), extend, extend});
        outer = inner;
    }
}

// Angles are compared as text, so "90.0" matches none of these tests. The callers trim the text
// first.
bool along_width(const QString& angle) {
    return angle == QStringLiteral("0") || angle == QStringLiteral("180");
}

bool across_width(const QString& angle) {
    return angle == QStringLiteral("90") || angle == QStringLiteral("270");
}

bool reversed_angle(const QString& angle) {
    return angle == QStringLiteral("180") || angle == QStringLiteral("270");
}

} // namespace

pdf::ExtGStateSpec gradient_spec::state(bool with_overprint) const {
    pdf::ExtGStateSpec spec;
    spec.fill_alpha = fill_alpha;
    spec.stroke_alpha = stroke_alpha;
    if (with_overprint && overprint) {
        spec.overprint_fill = true;
        spec.overprint_stroke = true;
        spec.overprint_mode = 1;
    }
    return spec;
}

gradient_spec parse_gradient(const QString& description) {
    const std::vector<gradient_item> items = gradient_items(description);
    gradient_spec spec;
    spec.items = items.size();
    spec.linear = item_value(items, 0) == QStringLiteral("1");
    spec.angle = item_value(items, 3);
    // Item 3 serves both kinds. A linear "90" also sets a radius factor of 90, which does no harm
    // as only the radial branches read it. Zero or less becomes 1.
    const double factor = value_of(spec.angle);
    spec.radius_factor = factor > 0 ? factor : 1;
    for (const mergix::gradient_stop& stop : parse_gradient_stops(item_value(items, 4))) {
        spec.stops.push_back({parse_cmyk(stop.color), value_of(stop.position)});
    }
    const QString stroke = item_value(items, 6);
    if (!stroke.trimmed().isEmpty()) {
        spec.stroke = stroke;
    }
    const QString fill_opacity = item_value(items, 8);
    const QString stroke_opacity = item_value(items, 9);
    // Empty text means fully opaque, which is decided here before alpha_of is asked.
    spec.fill_alpha = fill_opacity.trimmed().isEmpty() ? 1 : alpha_of(fill_opacity);
    spec.stroke_alpha = stroke_opacity.trimmed().isEmpty() ? 1 : alpha_of(stroke_opacity);
    spec.overprint = item_value(items, 10) == QStringLiteral("1");
    return spec;
}

bool gradient_paints(const gradient_spec& spec, const writer_context& context) {
    if (!spec.stops.empty()) {
        return true;
    }
    context.problem(
        QStringLiteral("Not drawn as set: a gradient needs colour stops, the colour cell has none"));
    return false;
}

std::uint32_t pack_stop(const cmyk& colour) {
    return packed_cmyk(colour);
}

std::vector<shading_segment> gradient_segments(const gradient_spec& spec, double line_width, double size,
                                               double descent) {
    std::vector<shading_segment> out;
    if (!spec.linear) {
        radial_chain(out, spec.stops, line_width / 2, 0, spec.radius_factor * line_width / 2, false);
        return out;
    }
    const QString a = spec.angle.trimmed();
    if (!along_width(a) && !across_width(a)) {
        return out;
    }
    const std::vector<gradient_stop> stops = reversed_angle(a) ? reversed(spec.stops) : spec.stops;
    if (along_width(a)) {
        // Only angle "0" extends its first segment beyond both ends; "180", "90" and "270" stop at
        // theirs.
        axial_chain(out, stops, 0, 0, line_width, 0, a == QStringLiteral("0"));
    } else {
        // Starts at the descender line below the baseline: with size 12 and descent 3 it runs from
        // y = -3 to 9.
        axial_chain(out, stops, 0, -descent, 0, size, false);
    }
    return out;
}

std::vector<shading_segment> box_gradient_segments(const gradient_spec& spec, double w, double h,
                                                   double axis_x, radial_reach reach) {
    std::vector<shading_segment> out;
    if (!spec.linear) {
        // For a 60 x 80 box the half diagonal is 50 and reaches the corners, and the radius factor
        // plays no part. By half width, a factor of 1 gives 30.
        const double outer =
            reach == radial_reach::half_width ? spec.radius_factor * w / 2 : std::hypot(w, h) / 2;
        radial_chain(out, spec.stops, w / 2, h / 2, outer, reach == radial_reach::half_width);
        return out;
    }
    const QString a = spec.angle.trimmed();
    const std::vector<gradient_stop> stops = reversed_angle(a) ? reversed(spec.stops) : spec.stops;
    if (along_width(a)) {
        axial_chain(out, stops, 0, 0, w, 0, false);
    } else if (across_width(a)) {
        axial_chain(out, stops, axis_x, 0, 0, h, false);
    }
    return out;
}

void set_gradient_text(draw_target& target, const writer_context& context, const colour_side& stroke,
                       const gradient_spec& spec) {
    if (stroke.kind == side_kind::none) {
        target.set_text_draw_mode(7);
    } else {
        apply_side(target, context, stroke, false);
        target.set_text_draw_mode(5);
    }
    // Carries the opacities only; the overprint of `spec` is not set here.
    pdf::ExtGStateSpec state;
    state.fill_alpha = spec.fill_alpha;
    state.stroke_alpha = spec.stroke_alpha;
    target.set_ext_gstate(state);
}

std::vector<pdf::Shading> create_shadings(draw_target& target, const std::vector<shading_segment>& segments) {
    std::vector<pdf::Shading> shadings;
    for (const shading_segment& s : segments) {
        // Stops spread over more than 1 drive the inner radius below zero, and such rings are
        // dropped here. The result can therefore be shorter than `segments`, so the two must not
        // be matched by index.
        if (s.radial && (s.r1 < 0 || s.r2 < 0)) {
            continue;
        }
        const pdf::Result<pdf::Shading> made =
            s.radial
                ? target.create_radial_shading(s.x1, s.y1, s.r1, s.x2, s.y2, s.r2, s.col1, s.col2, s.extend1,
                                               s.extend2)
                : target.create_axial_shading(s.x1, s.y1, s.x2, s.y2, s.col1, s.col2, s.extend1, s.extend2);
        if (made.ok()) {
            shadings.push_back(made.value);
        }
    }
    return shadings;
}

} // namespace mergix::generator
