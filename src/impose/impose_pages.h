// The pages of an input as both imposition tools lay them out: each page's shown size and turn, read once
// from the open import file before anything is laid out.
#pragma once

#include "base/result.h"
#include "impose/impose_fields.h"
#include "pdf/geometry.h"

#include <QString>
#include <cmath>
#include <functional>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix {

// A page as it is shown: its size after its rotation (a quarter turn exchanges width and height), and that
// rotation normalised to 0, 90, 180 or 270.
struct shown_page {
    double w = 0;
    double h = 0;
    int rotation = 0;
};

// Whether two page lengths are the same: a length is the difference of a box's corners, which can leave a
// hair of binary rounding (419.61 - 0.08 is not 419.53 in binary), so lengths closer than a millionth of a
// point are equal; 0.01 pt apart they are pages of different sizes.
inline bool same_length(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

// The turn of a copy on the side it lies on: a front's own, or on a duplex back (the sheet turned over side
// to side, its columns mirrored) the turn that reads the same way up as the front behind it, which is the
// front's turn the other way round; Flip Back turns a back a half turn more.
inline int side_turn(int front_turn, bool back, bool flip_back) {
    if (!back) {
        return front_turn % 360;
    }
    return ((360 - front_turn % 360) + (flip_back ? 180 : 0)) % 360;
}

// Rounding of the lengths read leaves a grid that exactly fills the sheet a hair over it.
constexpr double sheet_tolerance = 0.01;

// Whether a box from `low` to `low + size` lies on a side of the sheet `room` long.
inline bool on_sheet(double low, double size, double room) {
    return low >= -sheet_tolerance && low + size <= room + sheet_tolerance;
}

// The refusal of copies that do not all lie on the sheet: `grids` are the rectangles the copies fill on each
// side (or block) of the sheet, with cut marks reaching `reach` beyond their edges. "Sheet size is small."
// when the sheet cannot hold the copies of one of them wherever they stand, otherwise the words for copies
// that margins or gutters put off the sheet, or for cut marks that do not fit it.
result<void> check_on_sheet(const std::vector<pdf::Rect>& grids, double reach, double osx, double osy);

// The refusal of OPA dots (with their white rings) or L marks that would lie over the copies of `grids` at
// the corners of a sheet osx x osy, as a sheet too small for them leaves them.
result<void> check_corner_marks(const corner_marks& marks, const std::vector<pdf::Rect>& grids, double osx,
                                double osy);

// The shown pages 1 to `pages` of the current import file of `doc`. `next(k)` is asked before page k;
// false stops the reading as a stopped job. A page without a media box (or with one of no size) has no
// size that could be laid out: it is refused by number, with the file's `name`, as is a page the engine
// cannot read.
result<std::vector<shown_page>> read_shown_pages(pdf::Document& doc, int pages, const QString& name,
                                                 const std::function<bool(int)>& next = {});

} // namespace mergix
