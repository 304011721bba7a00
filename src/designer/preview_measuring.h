// The designer's measuring on its template preview: the point rows of the tab, which point the next click
// sets, and the cells of the selected element row that a click writes.
#pragma once

#include <QString>
#include <vector>

namespace mergix {

// A cell of the selected element row written by a click.
struct cell_write {
    int column = 0;
    QString text;
};

// The point rows of the tab and the choice of the point the next click sets.
struct measure_state {
    int mode = 0;         // 0 one point, 1 centre, 2 distances, 3 angle and distance
    int c_point = 0;      // 1: the next click sets point 1, otherwise point 2
    QString px[4], py[4]; // paper size, point 1, point 2, result row
    bool enter_x = false, enter_y = false, enter_a = false;
    bool enter_enabled = false; // the three row checks can be changed
    bool xy_enabled = false;    // ... except that the colour copy locks the X and Y checks
    bool copy_color = false;    // a click takes the page's colour before it measures
    QString result_label = QStringLiteral("Distance");
    QString enter_x_caption = QStringLiteral("Enter X"), enter_y_caption = QStringLiteral("Enter Y"),
            enter_a_caption = QStringLiteral("Enter Angle");

    // Empties point 1, point 2 and the result row.
    void clear_points();
    // A new measuring mode: the points cleared, point 1 next, the row checks preset for a selected row.
    void set_mode(int mode, bool row_selected);
    // The colour-copy switch: back to one point; ticked, the X and Y checks are off and locked, unticked
    // they are on and free.
    void set_copy_color(bool on, bool row_selected);
    // The labels "Point 1" and "Point 2": point 1 writes "0" into the rows and comes next; point 2 comes
    // next in the two-point modes.
    void choose_point1();
    void choose_point2();
    // A click measured at (x, y) texts: fills the rows and gives the cells of the selected row to write
    // (none without a row).
    std::vector<cell_write> click(const QString& x, const QString& y, bool row_selected);
};

} // namespace mergix
