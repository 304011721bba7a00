/*
 * Turns clicks on a page into the text rows of a measuring window, and follows a box dragged over
 * that page. A click writes point 1 or point 2, as c_point says, and the third row is then worked
 * out again from the texts of both. A change of mode or origin empties the rows first, since
 * distances from different corners cannot be combined. The drag works apart from the rows, in
 * window coordinates: press has to come first, because it stores the canvas that drag and release
 * clamp to.
 */
#include "viewer/viewer_measuring.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mergix {

// Starts at 1 because row 0 holds the paper size, which stays valid when the points go.
void viewer_points::clear_points() {
    for (int i = 1; i < 4; ++i) {
        px[i].clear();
        py[i].clear();
    }
}

void viewer_points::set_mode(viewer_mode m) {
    mode = m;
    clear_points();
    c_point = 1;
    successive = false;
    // Only these two modes work out a result from two points measured from the same corner.
    successive_enabled = m == viewer_mode::distance || m == viewer_mode::centre;
    p1_caption = QStringLiteral("Point 1");
    p2_caption = QStringLiteral("Point 2");
    anchor_enabled = true;
    anchor = viewer_anchor::bottom_left;
    save_enabled = false;
    if (m == viewer_mode::margins) {
        p1_caption = QStringLiteral("Left Top");
        p2_caption = QStringLiteral("Right Bottom");
        // click reads point 1 through this anchor, so the first margin click gives left and top;
        // point 2 then ignores the anchor and takes right and bottom.
        anchor = viewer_anchor::top_left;
        anchor_enabled = false;
        save_enabled = true;
    }
}

void viewer_points::set_anchor(viewer_anchor a) {
    anchor = a;
    clear_points();
    c_point = 1;
}

void viewer_points::set_successive(bool on) {
    successive = on;
    if (on) {
        px[1] = py[1] = QStringLiteral("0");
        c_point = 2;
    } else {
        clear_points();
        c_point = 1;
    }
}

void viewer_points::choose_point1() {
    clear_points();
    if (successive) {
        // Row 2 is zeroed as well, because the next click moves it into point 1 before it writes
        // the new point; the first distance is thus measured from 0.
        for (int i = 1; i < 4; ++i) {
            px[i] = py[i] = QStringLiteral("0");
        }
        c_point = 2;
    } else {
        c_point = 1;
    }
}

void viewer_points::choose_point2() {
    if (mode != viewer_mode::one_point) {
        c_point = 2;
    }
}

void viewer_points::click(const page_edges& at) {
    const bool from_left = anchor == viewer_anchor::top_left || anchor == viewer_anchor::bottom_left;
    const bool from_top = anchor == viewer_anchor::top_left || anchor == viewer_anchor::top_right;
    if (c_point == 1) {
        px[1] = from_left ? at.left : at.right;
        py[1] = from_top ? at.top : at.bottom;
        if (mode != viewer_mode::one_point) {
            // c_point then stays at 2, so further clicks replace point 2 until point 1 is chosen
            // again.
            c_point = 2;
        }
    } else {
        // The old point 2 has to move before it is overwritten. After choose_point1, clicks at 10
        // and 25 give the distances 10 (from 0) and 15 (from 10).
        if (successive) {
            px[1] = px[2];
            py[1] = py[2];
        }
        if (mode == viewer_mode::margins) {
            px[2] = at.right;
            py[2] = at.bottom;
        } else {
            px[2] = from_left ? at.left : at.right;
            py[2] = from_top ? at.top : at.bottom;
        }
    }
    fill_third_row();
}

void viewer_points::margin_box(const page_edges& top_left, const page_edges& bottom_right) {
    c_point = 2;
    px[1] = top_left.left;
    py[1] = top_left.top;
    px[2] = bottom_right.right;
    py[2] = bottom_right.bottom;
}

// Each axis is worked out by itself, with no diagonal: x at 30 and 100 gives 70 as distance and 65
// as centre. Margins have no third row.
void viewer_points::fill_third_row() {
    const double x1 = read_number(px[1]), y1 = read_number(py[1]);
    const double x2 = read_number(px[2]), y2 = read_number(py[2]);
    switch (mode) {
    case viewer_mode::one_point:
        px[3] = px[1];
        py[3] = py[1];
        break;
    case viewer_mode::distance:
        px[3] = length_text(std::abs(x1 - x2));
        py[3] = length_text(std::abs(y1 - y2));
        break;
    case viewer_mode::centre:
        px[3] = length_text((x2 + x1) / 2);
        py[3] = length_text((y2 + y1) / 2);
        break;
    case viewer_mode::margins:
        break;
    }
}

// ---------------------------------------------------------------- margin box

bool margin_drag::press(int x, int y, const QRect& canvas_rect) {
    canvas = canvas_rect;
    // QRect::right() is left + width - 1, so the far edge is added up by hand: with left 10 and
    // width 100, x = 110 still counts.
    const bool on_canvas = x >= canvas.left() && x <= canvas.left() + canvas.width() && y >= canvas.top() &&
                           y <= canvas.top() + canvas.height();
    if (!on_canvas) {
        return false;
    }
    o_x = prev_x = x;
    o_y = prev_y = y;
    drect_width = drect_height = 0;
    active = true;
    return true;
}

QPoint margin_drag::clamped(int x, int y) const {
    return {std::clamp(x, canvas.left(), canvas.left() + canvas.width()),
            std::clamp(y, canvas.top(), canvas.top() + canvas.height())};
}

// Adds up the steps between clamped positions, so the size stays the signed offset from the press:
// pressed at 50, dragged to 80 and then 40, the width goes 30, then -10.
void margin_drag::drag(int x, int y) {
    const QPoint at = clamped(x, y);
    drect_width += at.x() - prev_x;
    drect_height += at.y() - prev_y;
    prev_x = at.x();
    prev_y = at.y();
}

// The corners come from the clamped release position and not from the summed size, so a release
// without a drag before it works too. Pressed at x = 80 and released at 30, the box runs from 30
// to 80.
std::pair<QPoint, QPoint> margin_drag::release(int x, int y) {
    QPoint at = clamped(x, y);
    active = false;
    int left = o_x, top = o_y;
    int right = at.x(), bottom = at.y();
    if (right < left) {
        std::swap(right, left);
    }
    if (bottom < top) {
        std::swap(bottom, top);
    }
    o_x = left;
    o_y = top;
    return {QPoint(left, top), QPoint(right, bottom)};
}

std::array<QLine, 4> margin_drag::lines() const {
    const int w = drect_width, h = drect_height;
    return {QLine(o_x, o_y, o_x + w, o_y), QLine(o_x + w, o_y, o_x + w, o_y + h),
            QLine(o_x + w, o_y + h, o_x, o_y + h), QLine(o_x, o_y, o_x, o_y + h)};
}

} // namespace mergix
