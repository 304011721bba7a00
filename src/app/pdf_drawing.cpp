/*
 * Draws the colour control strip and turns page coordinates, both through calls on the document's
 * current page. The strip moves the origin to its own centre first, so the target and both rows of
 * patches are laid out around 0, 0. The graphics state is saved before and restored after; the
 * page turn leaves its change in force.
 */
#include "app/pdf_drawing.h"

#include "app/number_text.h"
#include "app/units.h"
#include "pdf/document.h"

#include <array>
#include <cmath>

namespace mergix {

namespace {

using cmyk = std::array<double, 4>;

constexpr std::array<cmyk, 12> control_colors = {{
    {1, 0, 0, 0},
    {0, 1, 0, 0},
    {.65, .57, .5, 0},
    {0, 0, 0, .7},
    {0, 0, 1, 0},
    {0, 0, 0, 1},
    {.5, 0, 0, 0},
    {0, .5, 0, 0},
    {.27, .20, .18, 0},
    {0, 0, 0, .3},
    {0, 0, .5, 0},
    {0, 0, 0, .5},
}};

constexpr cmyk registration = {1, 1, 1, 1};

// The length goes through its text form and back, so it carries the rounding of that text.
double mm(double millimetres) {
    return read_number(mm_to_points_text(millimetres));
}

} // namespace

void draw_color_bar(pdf::Document& doc, double x, double y, double angle, double margin) {
    // When this is below 9 mm neither loop draws a patch, and only the target appears.
    const double reach = x - margin;
    const double radius = mm(1.5);
    const double arm = mm(2);
    const double patch = mm(4);
    const double patch_bottom = -mm(2);

    doc.save_graphic_state();
    doc.translate(x, y);
    // Turned after the move, so that the turn is about the strip's centre.
    if (angle != 0) {
        doc.rotate(angle);
    }
    const int space = doc.color_space();
    if (space != pdf::device_space::cmyk) {
        doc.set_color_space(pdf::device_space::cmyk);
    }

    // Stroked only: a filled target would take whatever fill colour was last in force.
    doc.set_stroke_color(registration);
    doc.set_line_width(0.25);
    doc.circle(0, 0, radius, pdf::fill_mode::stroke);
    doc.move_to(-arm, 0);
    doc.line_to(arm, 0);
    doc.move_to(0, -arm);
    doc.line_to(0, arm);
    doc.stroke_path();

    size_t k = 0;
    // Here left is the patch's outer edge: the first patch runs from -9 mm to -5 mm. On the other
    // side the outer edge is left + patch, 5 + 4 = 9 mm, so both rows end at the same distance.
    for (double left = -mm(9); std::abs(left) <= reach; left -= patch) {
        doc.set_fill_color(control_colors.at(k));
        doc.rectangle(left, patch_bottom, patch, patch, pdf::fill_mode::fill_even_odd);
        k = (k + 1) % control_colors.size();
    }
    k = 0;
    for (double left = mm(5); std::abs(left + patch) <= reach; left += patch) {
        doc.set_fill_color(control_colors.at(k));
        doc.rectangle(left, patch_bottom, patch, patch, pdf::fill_mode::fill_even_odd);
        k = (k + 1) % control_colors.size();
    }

    doc.set_color_space(space);
    doc.restore_graphic_state();
}

void rotate_page_coords(pdf::Document& doc, int angle, double width, double height) {
    switch (angle) {
    case 90:
        doc.rotate(90, height, 0);
        break;
    case 180:
        doc.rotate(180, width, height);
        break;
    case 270:
        doc.rotate(270, 0, width);
        break;
    default:
        break;
    }
}

} // namespace mergix
