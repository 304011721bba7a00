// The PDF viewer's measuring: the point rows, which point the next click sets, the measuring modes and the
// origin corner, and the margin box dragged over the page.
//
// Clicks arrive as the distances of the clicked page point from the four page edges (page_edges of
// print/page_view.h), already in the unit; the rows keep texts, as the window shows them.
#pragma once

#include "print/page_view.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

namespace mergix {

enum class viewer_mode { one_point = 0, distance = 1, centre = 2, margins = 3 };
enum class viewer_anchor { top_left = 0, top_right = 1, bottom_left = 2, bottom_right = 3 };

struct viewer_points {
    viewer_mode mode = viewer_mode::one_point;
    viewer_anchor anchor = viewer_anchor::top_left;
    int c_point = 0;      // 1: the next click sets point 1, otherwise point 2
    QString px[4], py[4]; // paper size, point 1, point 2, the third row
    bool successive = false;
    bool successive_enabled = true;
    bool anchor_enabled = true;
    bool save_enabled = false;
    QString p1_caption = QStringLiteral("Point 1"), p2_caption = QStringLiteral("Point 2");

    // Empties point 1, point 2 and the third row.
    void clear_points();
    // A new mode: points cleared, point 1 next, "Successive" off, the origin "Bottom Left" (margins: "Top
    // Left", fixed), the captions and "Save Margins" as the mode has them.
    void set_mode(viewer_mode mode);
    // A new origin: points cleared, point 1 next.
    void set_anchor(viewer_anchor anchor);
    // "Successive" ticked: point 1 at 0, point 2 next; unticked: points cleared, point 1 next.
    void set_successive(bool on);
    // The labels "Point 1" and "Point 2" pressed.
    void choose_point1();
    void choose_point2();
    // A click on the page at the point `at`.
    void click(const page_edges& at);
    // A margin box released: its top-left corner gives the left and top margins, its bottom-right corner
    // the right and bottom margins.
    void margin_box(const page_edges& top_left, const page_edges& bottom_right);

private:
    void fill_third_row();
};

// The box dragged over the canvas in the margins mode, in window coordinates; the canvas rectangle
// includes its far edges.
struct margin_drag {
    QRect canvas;
    int o_x = 0, o_y = 0, prev_x = 0, prev_y = 0, drect_width = 0, drect_height = 0;
    bool active = false;

    // A press at (x, y): starts a box when it lies on the canvas.
    bool press(int x, int y, const QRect& canvas_rect);
    void drag(int x, int y);
    // Ends the box: its corners, top-left and bottom-right, in window coordinates.
    std::pair<QPoint, QPoint> release(int x, int y);
    // The four sides: the one through the press across, the one through the drag position down, back
    // across, and the one through the press down.
    std::array<QLine, 4> lines() const;

private:
    QPoint clamped(int x, int y) const;
};

} // namespace mergix
