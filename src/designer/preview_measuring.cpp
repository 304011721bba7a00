/*
 * Turns clicks on the preview into measurements and into the cell values they give the selected
 * table row. Slots 1 and 2 of px and py hold the clicked points and slot 3 the result to show.
 * Choosing a mode resets the points and decides which values are entered; each click then stores a
 * point, recomputes the result and returns the cells to write.
 */
#include "designer/preview_measuring.h"

#include "base/number_text.h"
#include "print/page_view.h"

#include <algorithm>
#include <cmath>

namespace mergix {

void measure_state::clear_points() {
    for (int i = 1; i < 4; ++i) {
        px[i].clear();
        py[i].clear();
    }
}

// Entry starts switched on only when a row is selected, as there is nowhere to write otherwise.
// enter_a always starts off, and enter_y starts off in mode 0, which needs just one point.
void measure_state::set_mode(int new_mode, bool row_selected) {
    mode = new_mode;
    clear_points();
    c_point = 1;
    enter_x = enter_y = enter_a = false;
    enter_enabled = false;
    static const char* labels[] = {"Point", "Centre Point", "Hor & Ver Dist.", "Angle & Distance"};
    result_label = QLatin1String(labels[std::clamp(mode, 0, 3)]);
    enter_x_caption = QStringLiteral("Enter X,Y");
    enter_y_caption = mode == 3 ? QStringLiteral("Enter Distance") : QStringLiteral("Enter Hor. Dist");
    enter_a_caption = mode == 3 ? QStringLiteral("Enter Angle") : QStringLiteral("Enter Ver. Dist");
    if (row_selected) {
        enter_x = true;
        enter_y = mode != 0;
        enter_enabled = true;
    }
    xy_enabled = enter_enabled;
}

void measure_state::set_copy_color(bool on, bool row_selected) {
    // set_mode resets the entry flags, so it has to run before they are overridden here.
    set_mode(0, row_selected);
    copy_color = on;
    enter_x = enter_y = !on;
    xy_enabled = !on;
}

void measure_state::choose_point1() {
    for (int i = 1; i < 4; ++i) {
        px[i] = py[i] = QStringLiteral("0");
    }
    c_point = 1;
}

void measure_state::choose_point2() {
    // Mode 0 ignores the request and keeps its current point.
    if (mode > 0) {
        c_point = 2;
    }
}

std::vector<cell_write> measure_state::click(const QString& x, const QString& y, bool row_selected) {
    std::vector<cell_write> cells;
    const bool first = c_point == 1;
    if (first) {
        px[1] = x;
        py[1] = y;
        px[3] = x;
        py[3] = y;
        if (mode == 0 && enter_x && row_selected) {
            cells.push_back({1, px[3]});
            cells.push_back({2, py[3]});
        }
        // The next click becomes the second point. From then on c_point stays 2, so further clicks
        // move the second point until choose_point1 or a mode change starts again.
        if (enter_y || mode > 0) {
            c_point = 2;
        }
    } else {
        px[2] = x;
        py[2] = y;
    }
    const double x1 = read_number(px[1]), y1 = read_number(py[1]);
    const double x2 = read_number(px[2]), y2 = read_number(py[2]);
    if (!first) {
        // For clicks at (2, 3) and (8, 5), mode 1 gives the centre (5, 4) and mode 2 the distances
        // 6 and 2. In mode 3, (0, 0) and (3, 4) give the distance 5, with the angle in px[3].
        switch (mode) {
        case 1:
            px[3] = length_text((x1 + x2) / 2);
            py[3] = length_text((y1 + y2) / 2);
            break;
        case 3:
            px[3] = point_angle_text(x1, y1, x2, y2);
            py[3] = length_text(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
            break;
        default:
            px[3] = length_text(std::abs(x2 - x1));
            py[3] = length_text(std::abs(y2 - y1));
            break;
        }
    }
    // The result in slot 3 is already updated, so measuring works without a selected row; only the
    // cell values are dropped.
    if (!row_selected) {
        return {};
    }
    switch (mode) {
    case 0:
        if (enter_y) {
            cells.push_back({5, length_text(std::abs(x1 - x2))});
        }
        if (enter_a) {
            cells.push_back({6, length_text(std::abs(y1 - y2))});
        }
        break;
    case 1:
        if (enter_x) {
            cells.push_back({1, px[3]});
            cells.push_back({2, py[3]});
        }
        if (enter_y) {
            cells.push_back({5, length_text(std::abs(x1 - x2))});
        }
        if (enter_a) {
            cells.push_back({6, length_text(std::abs(y1 - y2))});
        }
        break;
    case 2:
        if (enter_x) {
            cells.push_back({1, px[1]});
            cells.push_back({2, py[1]});
        }
        if (enter_y) {
            cells.push_back({5, px[3]});
        }
        if (enter_a) {
            cells.push_back({6, py[3]});
        }
        break;
    // The angle goes with enter_a and the distance with enter_y, matching the captions that
    // set_mode gives for mode 3.
    default:
        if (enter_x) {
            cells.push_back({1, px[1]});
            cells.push_back({2, py[1]});
        }
        if (enter_a) {
            cells.push_back({4, px[3]});
        }
        if (enter_y) {
            cells.push_back({5, py[3]});
        }
        break;
    }
    return cells;
}

} // namespace mergix
