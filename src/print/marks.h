// The printer's marks the generation run draws itself: the cross of a "Cross Hair" registration mark and
// the crop marks of a card ("Cut Marks", and the outer sides of the grid for "Outer Cut").
//
// Both draw in the current coordinate system with the current stroke colour and line width; they set
// neither.
#pragma once

#include "pdf/status.h"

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

} // namespace mergix::generator
