// The designer's measuring on its preview: clicks measured in each mode fill the point rows and the cells
// of the selected element row; the point labels and "C".
#include "designer/preview_measuring.h"

#include <gtest/gtest.h>

using namespace mergix;

TEST(PreviewMeasuring, ModesFillThePointRowsAndTheRow) {
    measure_state m;
    m.set_mode(3, true);
    EXPECT_EQ(m.result_label, "Angle & Distance");
    EXPECT_TRUE(m.enter_x && m.enter_y && !m.enter_a && m.enter_enabled);
    m.enter_a = true;
    auto cells = m.click("10.00", "10.00", true);
    EXPECT_EQ(m.c_point, 2);
    EXPECT_EQ(m.px[3], "10.00");
    cells = m.click("20.00", "20.00", true);
    EXPECT_EQ(m.px[3], "045.0");
    EXPECT_EQ(m.py[3], "14.14");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].column, 1);
    EXPECT_EQ(cells[2].column, 4);
    EXPECT_EQ(cells[2].text, "045.0");
    EXPECT_EQ(cells[3].column, 5);
    EXPECT_EQ(cells[3].text, "14.14");

    m.set_mode(1, true);
    m.click("10.00", "20.00", true);
    cells = m.click("15.00", "30.00", true);
    EXPECT_EQ(m.px[3], "12.50");
    EXPECT_EQ(m.py[3], "25.00");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2].column, 5);
    EXPECT_EQ(cells[2].text, "5.00");

    // One point: every click sets point 1 and the row's X and Y; no row selected, the row stays.
    m.set_mode(0, true);
    EXPECT_TRUE(m.enter_x && !m.enter_y);
    cells = m.click("1.00", "2.00", true);
    EXPECT_EQ(m.c_point, 1);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].text, "2.00");
    EXPECT_TRUE(m.click("3.00", "4.00", false).empty());

    // The labels: "Point 2" does nothing in the one-point mode; "Point 1" writes zeros; "C" empties.
    m.choose_point2();
    EXPECT_EQ(m.c_point, 1);
    m.choose_point1();
    EXPECT_EQ(m.py[2], "0");
    m.set_mode(2, false);
    m.choose_point2();
    m.clear_points();
    EXPECT_EQ(m.c_point, 2);
    EXPECT_TRUE(m.px[1].isEmpty());
    EXPECT_FALSE(m.enter_enabled);
}
