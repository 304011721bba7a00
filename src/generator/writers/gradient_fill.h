// Gradient fills of text lines and shapes: the gradient description of a colour cell and the shadings that
// paint one line or one shape's box.
//
// A description is items "key@value" joined by "%", found by position: 0 linear ("1") or radial, 3 the
// angle text ("0", "90", "180", "270") or the radius factor, 4 the stops ("c m y k*position" joined by
// "$"), 6 the stroke colour, 8 and 9 the fill and stroke opacity in percent, 10 overprint ("1").
#pragma once

#include "generator/writers/paint_colour.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace mergix::generator {

struct gradient_stop {
    cmyk colour{};
    double position = 0;
};

struct gradient_spec {
    bool linear = true;
    QString angle;            // item 3 as written
    double radius_factor = 1; // radial: the outer radius is this times half the line width
    std::vector<gradient_stop> stops;
    QString stroke = QStringLiteral("None");
    double fill_alpha = 1;
    double stroke_alpha = 1;
    bool overprint = false;
    std::size_t items = 0; // of the description, as written

    // The opacities, and overprint when `with_overprint`.
    pdf::ExtGStateSpec state(bool with_overprint) const;
};

gradient_spec parse_gradient(const QString& description);

// Whether `spec` names any colour stops. A description without them is the row's problem line, and the
// row draws nothing.
bool gradient_paints(const gradient_spec& spec, const writer_context& context);

// A stop colour packed for a shading: each fraction x 255, truncated.
std::uint32_t pack_stop(const cmyk& colour);

struct shading_segment {
    bool radial = false;
    double x1 = 0, y1 = 0, r1 = 0, x2 = 0, y2 = 0, r2 = 0;
    std::uint32_t col1 = 0, col2 = 0;
    bool extend1 = false, extend2 = false;
};

// The shadings of one line in the line's own frame: origin at the start of its baseline, x along it. A
// linear gradient of angle "0" or "180" runs along the baseline over `line_width`, "90" and "270" up the
// text from the descender line over `size`; "180" and "270" take the element's stops in reverse order.
// Any other angle gives none. A radial gradient closes in on the middle of the baseline. `descent` is the
// depth of the descender line (positive).
std::vector<shading_segment> gradient_segments(const gradient_spec& spec, double line_width, double size,
                                               double descent);

// How far the rings of a shape's radial gradient reach: the radius factor times half the box's width, the
// first ring painted on beyond both its circles; or the half diagonal of the box, no ring extended.
enum class radial_reach { half_width, half_diagonal };

// The shadings of a gradient over a w x h box in the box's own frame: origin at its lower-left corner, x
// along its width. A linear gradient of angle "0" or "180" runs along the bottom edge over the width, "90"
// and "270" up from the bottom edge at x = `axis_x` over the height; "180" and "270" take the stops in
// reverse order. Any other angle gives none. A radial gradient closes in on the middle of the box.
std::vector<shading_segment> box_gradient_segments(const gradient_spec& spec, double w, double h,
                                                   double axis_x, radial_reach reach);

// Sets the text up to clip its glyphs for the gradient: stroked in `stroke` as well (text mode 5) unless
// it is "None" (mode 7), with the description's fill and stroke opacity.
void set_gradient_text(draw_target& target, const writer_context& context, const colour_side& stroke,
                       const gradient_spec& spec);

// The shadings of the segments in the user space in force now, in order. A segment the engine refuses (no
// length, a negative radius) is left out: the segments around it still paint.
std::vector<pdf::Shading> create_shadings(draw_target& target, const std::vector<shading_segment>& segments);

} // namespace mergix::generator
