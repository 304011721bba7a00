// Drawing helpers that the imposition tools and the generation run share: the colour control strip, the turn
// of a page's coordinates, the device colour space of a picture file and the tint function of spot colours.
#pragma once

#include "pdf/status.h"

#include <QString>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix {

// The colour control strip on the current page of `doc`, centred at (x, y) in points: a registration
// target (a ring of 4.25 pt radius and a cross of 5.67 pt arms, stroked 0.25 pt in all four inks; nothing
// of it is filled, so no fill colour left by earlier drawing shows) and, on either side, a row of 11.34 pt
// CMYK patches from 5 mm off the centre outwards. The twelve control colours repeat, from cyan on both
// sides, for as long as a patch's outer edge stays within x - margin of the centre. `angle` turns the strip
// about its centre (degrees, counter-clockwise). The graphics state and colour space are left as they were.
// A failing engine call does not stop the strip; the first failure is returned.
pdf::Status draw_color_bar(pdf::Document& doc, double x, double y, double angle, double margin);

// Turns the coordinates of the current page for a page of `width` x `height` points placed turned by 90,
// 180 or 270 degrees, so that it lands in the page's area; any other angle changes nothing. The turn stays in
// force.
pdf::Status rotate_page_coords(pdf::Document& doc, int angle, double width, double height);

// The code image_color_type gives for a picture whose colour component count is not 1, 3 or 4.
constexpr int other_color_type = 4;

// The device colour-space code for a JPEG (".jpg", ".jpeg") or TIFF (".tif", ".tiff", case ignored) file,
// from its header: 2 gray for one colour component, 0 RGB for three, 1 CMYK for four, `other_color_type` for
// any other count. An alpha channel is not a colour component (a gray TIFF with alpha is gray). Any other
// file type gives 0. A JPEG or TIFF file that is missing or cannot be read gives 0 with the engine's status
// (`file_not_found`, `image_unreadable`, ...; its detail names the file), so that callers can report it.
pdf::Result<int> image_color_type(const QString& path);

// Appends the term of one colorant to a tint function: "0 " for the value 0, "i index " for 1 (the tint
// itself) and "i index v mul " otherwise, where i is the colorant's stack index.
void tint_function_term(QString& text, double value, int index);

// The body of the PostScript calculator function that maps the tints of n colorants to CMYK. `values` holds
// four fractions (cyan, magenta, yellow, black) for each colorant, colorant after colorant; left-over values
// short of four are ignored. One colorant 0, 0.35, 1, 0 gives {0 1 index 0.35 mul 2 index 0 5 4 roll pop};
// no values give {4 4 roll}.
QString tint_function(const std::vector<double>& values);

} // namespace mergix
