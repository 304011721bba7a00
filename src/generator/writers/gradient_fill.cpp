#include "generator/writers/gradient_fill.h"

#include "generator/writers/writer_cells.h"
#include "job/color_cell.h"
#include "print/spot_colors.h"

#include <algorithm>
#include <cmath>

namespace mergix::generator {

namespace {

QString item_value(const std::vector<gradient_item>& items, std::size_t position) {
    return position < items.size() ? items[position].value : QString();
}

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

} // namespace

gradient_spec parse_gradient(const QString& description) {
    const std::vector<gradient_item> items = gradient_items(description);
    gradient_spec spec;
    spec.linear = item_value(items, 0) == QStringLiteral("1");
    spec.angle = item_value(items, 3);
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
    spec.fill_alpha = fill_opacity.trimmed().isEmpty() ? 1 : alpha_of(fill_opacity);
    spec.stroke_alpha = stroke_opacity.trimmed().isEmpty() ? 1 : alpha_of(stroke_opacity);
    return spec;
}

std::uint32_t pack_stop(const cmyk& colour) {
    return packed_cmyk(colour);
}

std::vector<shading_segment> gradient_segments(const gradient_spec& spec, double line_width, double size,
                                               double descent) {
    std::vector<shading_segment> out;
    if (!spec.linear) {
        const double cx = line_width / 2;
        double outer = spec.radius_factor * line_width / 2;
        const double step = outer;
        for (std::size_t i = 0; i + 1 < spec.stops.size(); ++i) {
            const double d = spec.stops[i + 1].position - spec.stops[i].position;
            const double inner = outer - d * step;
            out.push_back({true, cx, 0, outer, cx, 0, inner, pack_stop(spec.stops[i].colour),
                           pack_stop(spec.stops[i + 1].colour), false, false});
            outer = inner;
        }
        return out;
    }
    const QString a = spec.angle.trimmed();
    const bool along = a == QStringLiteral("0") || a == QStringLiteral("180");
    const bool across = a == QStringLiteral("90") || a == QStringLiteral("270");
    if (!along && !across) {
        return out;
    }
    const bool reverse = a == QStringLiteral("180") || a == QStringLiteral("270");
    const std::vector<gradient_stop> stops = reverse ? reversed(spec.stops) : spec.stops;
    double px = 0;
    double py = along ? 0 : -descent;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const double d = stops[i + 1].position - stops[i].position;
        const double qx = along ? px + d * line_width : px;
        const double qy = along ? py : py + d * size;
        const bool extend = a == QStringLiteral("0") && i == 0;
        out.push_back({false, px, py, 0, qx, qy, 0, pack_stop(stops[i].colour),
                       pack_stop(stops[i + 1].colour), extend, extend});
        px = qx;
        py = qy;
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
    pdf::ExtGStateSpec state;
    state.fill_alpha = spec.fill_alpha;
    state.stroke_alpha = spec.stroke_alpha;
    target.set_ext_gstate(state);
}

std::vector<pdf::Shading> create_shadings(draw_target& target, const std::vector<shading_segment>& segments) {
    std::vector<pdf::Shading> shadings;
    for (const shading_segment& s : segments) {
        const pdf::Result<pdf::Shading> made =
            s.radial
                ? target.create_radial_shading(s.x1, s.y1, s.r1, s.x2, s.y2, s.r2, s.col1, s.col2)
                : target.create_axial_shading(s.x1, s.y1, s.x2, s.y2, s.col1, s.col2, s.extend1, s.extend2);
        if (made.ok()) {
            shadings.push_back(made.value);
        }
    }
    return shadings;
}

} // namespace mergix::generator
