// Printer's marks: the cross of a "Cross Hair" registration mark and the crop marks of a card ("Cut
// Marks", and the outer sides of the grid for "Outer Cut"), which draw in the current coordinate system
// with the current stroke colour and line width and set neither; and the corner marks and mark frames of
// an area ("OPA", "L MARK", "TOYO", "VERTEX"), given as shapes that any drawing surface paints.
#pragma once

#include "pdf/status.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix::generator {

// A cross centred on (x, y): a horizontal arm w long and a vertical arm h long, one stroke.
pdf::Status cross_hair(pdf::Document& d, double x, double y, double w, double h);

// Crop marks of the rectangle with lower-left corner (x, y) and size w x h, on its trim lines `inset`
// inside the edges, each `length` long and starting `gap` outside the edge. The left side gets its pair when
// col is 1, the right side when col is `cols`, the bottom when row is 1, the top when row is `rows`; col and
// row 0 mark every side. One stroke for all.
pdf::Status cut_marks(pdf::Document& d, double x, double y, double w, double h, double inset, double gap,
                      double length, int col, int row, double cols, double rows);

// Which sides of a box get crop marks.
struct mark_sides {
    bool left = false, right = false, bottom = false, top = false;
    bool any() const { return left || right || bottom || top; }
};

// One straight stroke from (x1, y1) to (x2, y2).
struct mark_segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const mark_segment&) const = default;
};

// Crop and fold marks of the w x h box with lower-left corner (x, y), sides in the order left, right, bottom,
// top: on each side asked for, a mark on each trim line `inset` inside the box's ends, then the fold marks
// that divide the trimmed side into equal parts (`side_folds` on the left and right, `end_folds` on the
// bottom and top; none below 1). Each mark starts `gap` outside the edge (inside for a negative gap) and
// runs `length` away from the box.
std::vector<mark_segment> crop_mark_lines(double x, double y, double w, double h, double inset, double gap,
                                          double length, mark_sides sides, int side_folds, int end_folds);

// A filled shape of a mark: a disc centred on (x, y) of radius w, or the rectangle with lower-left corner
// (x, y) and size w x h.
struct mark_shape {
    bool round = false;
    double x = 0, y = 0, w = 0, h = 0;
};

// Shapes filled in one CMYK colour, without outline.
struct mark_fill {
    std::array<double, 4> cmyk{};
    std::vector<mark_shape> shapes;
};

// The marks of an area: the fills in order, then the open polylines, each stroked on its own in black at
// `line_width`.
struct mark_set {
    std::vector<mark_fill> fills;
    double line_width = 0;
    std::vector<std::vector<std::pair<double, double>>> lines;
};

// Corner marks of a w x h area, inset by x from the left and right and y from the bottom and top edges.
// "OPA": black dots of diameter d touching the inset lines, in white rings of width `ring` when above 0.
mark_set opa_marks(double x, double y, double d, double ring, double w, double h);
// "L MARK": L shapes of arm length `arm` and line width t on the inset lines, with one dash beside the
// upper-left L (5 mm after its arm, 5 mm long) that shows which corner is up.
mark_set l_marks(double x, double y, double arm, double t, double w, double h);
// "TOYO": the L marks over white L-shaped bands 12 mm long and 5 mm wide.
mark_set toyo_marks(double x, double y, double arm, double t, double w, double h);

// A frame of registration marks on the rectangle (x0, y0) to (w - x0, h - y0): `across` marks along the
// bottom and top edges and `up` marks along the left and right edges, corners included, each a square of
// side 2g (or a disc of radius g) in `mark`, set in a surround of width `ring` in `surround` when above 0.
mark_set vertex_marks(double x0, double y0, double w, double h, double g, double ring, int across, int up,
                      bool round, const std::array<double, 4>& mark, const std::array<double, 4>& surround);

// Paints the marks on the current page.
pdf::Status draw_marks(pdf::Document& d, const mark_set& marks);

// The side-lay marks of a press sheet `sheet_width` wide whose grid stands `bottom` above the sheet's
// lower edge (the origin): a scale of 1 mm divisions across the left edge and one across the right edge,
// 30 mm above the grid's bottom, their lines stroked in `stroke`, their labels in 5 pt `font` in the fill
// colour in force. The graphics state is left as it was found.
pdf::Status side_lay_marks(pdf::Document& d, double sheet_width, double bottom,
                           const std::array<double, 4>& stroke, const std::string& font);

} // namespace mergix::generator
