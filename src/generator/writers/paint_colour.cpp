/*
 * Turns the text of a colour cell into a colour_cell and sets its sides on a draw target. Parsing
 * fills blank fields from the defaults and clamps the numbers; painting then goes by each side's
 * kind. Spot colours are looked up through the context, so whether one can be used is known only
 * when painting or in check_spot.
 */
#include "generator/writers/paint_colour.h"

#include "base/color_text.h"
#include "base/number_text.h"
#include "base/text_helpers.h"
#include "generator/writers/writer_cells.h"
#include "job/color_cell.h"

#include <algorithm>

namespace mergix::generator {

namespace {

// Returns one of its arguments by reference, so both must outlive the use of the result. A field
// that is not blank comes back untrimmed.
const QString& or_default(const QString& field, const QString& fallback) {
    return field.trimmed().isEmpty() ? fallback : field;
}

} // namespace

cmyk parse_cmyk(const QString& text) {
    cmyk v = cmyk_fractions_of(text);
    for (double& f : v) {
        f = clamp01(f);
    }
    return v;
}

// Whatever matches no earlier form ends as a process colour, a gradient description too; callers
// therefore ask gradient() before they use the fill side.
colour_side parse_side(const QString& text) {
    colour_side side;
    if (same_text(text, QStringLiteral("None"))) {
        side.kind = side_kind::none;
    } else if (same_text(text, QStringLiteral("Random"))) {
        side.kind = side_kind::random;
    } else if (starts_with_text(text, QLatin1String("S-"))) {
        side.kind = side_kind::spot;
        side.spot_name = text.mid(2);
    } else {
        side.kind = side_kind::process;
        side.values = parse_cmyk(text);
    }
    return side;
}

double alpha_of(const QString& percent) {
    // "50" gives 0.5 and "150" gives 1.
    return clamp01(value_of(percent) / 100);
}

bool colour_cell::gradient() const {
    return is_gradient_cell(fill_text);
}

pdf::ExtGStateSpec colour_cell::state() const {
    pdf::ExtGStateSpec spec;
    spec.fill_alpha = fill_alpha;
    spec.stroke_alpha = stroke_alpha;
    spec.overprint_fill = overprint;
    spec.overprint_stroke = overprint;
    // In mode 1 a CMYK component of 0 leaves the ink beneath it unchanged; it matters only while
    // overprint is on.
    spec.overprint_mode = overprint ? 1 : 0;
    return spec;
}

colour_cell parse_colour_cell(const QString& cell, const colour_defaults& defaults) {
    const color_cell_fields f = split_color_cell(cell);
    colour_cell c;
    c.fill_text = or_default(f.fill, defaults.fill);
    c.fill = parse_side(c.fill_text);
    c.stroke = parse_side(or_default(f.stroke, defaults.stroke));
    c.line_width = std::max(0.0, value_of(or_default(f.line_width, defaults.line_width)));
    c.fill_alpha = alpha_of(or_default(f.fill_opacity, defaults.fill_opacity));
    c.stroke_alpha = alpha_of(or_default(f.stroke_opacity, defaults.stroke_opacity));
    // Compared as text, not as a number: "01" leaves overprint off.
    c.overprint = or_default(f.over_print, defaults.overprint) == QStringLiteral("1");
    return c;
}

bool apply_side(draw_target& target, const writer_context& context, const colour_side& side, bool fill) {
    switch (side.kind) {
    case side_kind::none:
    case side_kind::random:
        // True although nothing was set: the target keeps its previous colour, so the caller must
        // skip painting a "None" side itself.
        return true;
    case side_kind::process:
        if (fill) {
            target.set_fill_color(side.values);
        } else {
            target.set_stroke_color(side.values);
        }
        return true;
    case side_kind::spot:
        break;
    }
    const std::optional<pdf::ColorSpace> space =
        context.spot_color ? context.spot_color(side.spot_name) : std::nullopt;
    if (!space) {
        context.problem(QStringLiteral("spot colour %1 not registered").arg(side.spot_name));
        return false;
    }
    static constexpr std::array<std::uint8_t, 1> full_tint{255};
    // The colour space is selected first, because the tint that follows is a value within it.
    target.set_ext_color_space(*space);
    if (fill) {
        target.set_fill_color_ex(full_tint);
    } else {
        target.set_stroke_color_ex(full_tint);
    }
    return true;
}

void paint_side(draw_target& target, const writer_context& context, const colour_side& side, bool fill,
                std::mt19937_64& random) {
    if (side.kind != side_kind::random) {
        // The result is dropped, so an unregistered spot colour would be reported at each call.
        // Running check_spot once beforehand turns that side into "None" and leaves a single
        // problem line.
        apply_side(target, context, side, fill);
        return;
    }
    const cmyk values = random_cmyk(random);
    if (fill) {
        target.set_fill_color(values);
    } else {
        target.set_stroke_color(values);
    }
}

void check_spot(colour_side& side, const writer_context& context) {
    // A context without a spot_color lookup counts as having no spot colours registered.
    if (side.kind == side_kind::spot && !(context.spot_color && context.spot_color(side.spot_name))) {
        context.problem(QStringLiteral("spot colour %1 not registered").arg(side.spot_name));
        side.kind = side_kind::none;
    }
}

cmyk random_cmyk(std::mt19937_64& random) {
    std::uniform_int_distribution<int> tenth(0, 10);
    std::uniform_int_distribution<int> black(0, 3);
    cmyk v{};
    // Separate statements fix the order of the draws; reordering them would change the colours a
    // given seed produces. A draw of 7 becomes 0.7.
    v[0] = tenth(random) / 10.0;
    v[1] = tenth(random) / 10.0;
    v[2] = tenth(random) / 10.0;
    v[3] = black(random) / 10.0;
    return v;
}

} // namespace mergix::generator
