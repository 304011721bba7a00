// Drawing helpers that the imposition tools and the generation run share: the colour control strip and the
// turn of a page's coordinates.
#pragma once

namespace pdf {
class Document;
}

namespace mergix {

// The colour control strip on the current page of `doc`, centred at (x, y) in points: a registration
// target (a circle of 4.25 pt radius and a cross of 5.67 pt arms, stroked 0.25 pt in all four inks) and,
// on either side, a row of 11.34 pt CMYK patches from 5 mm off the centre outwards. The twelve control
// colours repeat, from cyan on both sides, for as long as a patch's outer edge stays within x - margin of
// the centre. `angle` turns the strip about its centre (degrees, counter-clockwise). The graphics state and
// colour space are left as they were.
void draw_color_bar(pdf::Document& doc, double x, double y, double angle, double margin);

// Turns the coordinates of the current page for a page of `width` x `height` points placed turned by 90,
// 180 or 270 degrees, so that it lands in the page's area; any other angle changes nothing. The turn stays in
// force.
void rotate_page_coords(pdf::Document& doc, int angle, double width, double height);

} // namespace mergix
