// The pages of an input as both imposition tools lay them out: each page's shown size and turn, read once
// from the open import file before anything is laid out.
#pragma once

#include "base/result.h"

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

// The shown pages 1 to `pages` of the current import file of `doc`. `next(k)` is asked before page k;
// false stops the reading as a stopped job. A page without a media box (or with one of no size) has no
// size that could be laid out: it is refused by number, with the file's `name`, as is a page the engine
// cannot read.
result<std::vector<shown_page>> read_shown_pages(pdf::Document& doc, int pages, const QString& name,
                                                 const std::function<bool(int)>& next = {});

} // namespace mergix
