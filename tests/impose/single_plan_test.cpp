// The single-copy plan against the worked layouts: page orders, geometry, margins and gutters, the places
// and turns of the cells, stacks and the description placeholders. No PDF is involved.
#include "impose/single_fixtures.h"
#include "impose/single_plan.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using mergix::single_form;
using mergix::single_geometry;
using mergix::single_page;

// Sets just the row and column counts and leaves the rest of the geometry at its defaults, so the
// order tests can fix a grid without working one out from sheet and page sizes.
single_geometry grid(int rows, int cols) {
    single_geometry g;
    g.orow = rows;
    g.ocol = cols;
    return g;
}

// "1 2 3 4 / 5 6 7 8": the sides of a sequence as the tables write them.
std::string sides_text(const std::vector<mergix::single_side_pages>& order) {
    // A blank cell prints as 0, because page numbers count from 1. Three pages on a 2 x 2 grid
    // read "1 2 3 0".
    std::string out;
    for (const auto& side : order) {
        // Testing the text built so far puts the separator between sides and not before the first.
        // A first side without cells would add no text, so the next side would get no separator
        // either.
        if (!out.empty()) {
            out += " / ";
        }
        for (std::size_t i = 0; i < side.pages.size(); ++i) {
            out += (i ? " " : "") + std::to_string(side.pages[i]);
        }
    }
    return out;
}

// One row of the order table: the form's choices, the input's page count, the grid, and the sides
// they must give.
struct order_case {
    const char* repeat;
    int pages, rows, cols;
    bool duplex, cut_stack;
    // Passed on as typed text, so a row can tell an empty field from "0". For 16 pages on 2 x 2
    // both give one stack running through all the pages.
    const char* per_stack;
    const char* expected; // or the failure message after "!"
};

// Names the case in the test's name, so that a run's list says which case failed.
void PrintTo(const order_case& c, std::ostream* os) {
    *os << c.repeat << ", " << c.pages << " pages on " << c.rows << "x" << c.cols
        << (c.duplex ? ", duplex" : "") << (c.cut_stack ? ", cut stack of " : "")
        << (c.cut_stack ? c.per_stack : "");
}

// The fixture holds no state and just carries the parameter. Its instantiated tests run under the
// prefix "worked/", which keeps them apart from the plain TESTs that use the same suite name
// further down.
class single_order : public ::testing::TestWithParam<order_case> {};

// Runs one table row through single_sequence with a hand-made grid, so a failure here points to
// the page order and not to the layout arithmetic.
TEST_P(single_order, gives_the_sides_of_the_worked_tables) {
    const order_case& c = GetParam();
    single_form s;
    s.repeat = QString::fromLatin1(c.repeat);
    s.duplex = c.duplex;
    s.cut_stack = c.cut_stack;
    s.pages_per_stack = QString::fromLatin1(c.per_stack);
    // The callback agrees to every question, so Repeat Off rows with a part-filled last sheet go
    // on to blanks: 10 pages on four cells end in "9 10 0 0".
    const auto order = mergix::single_sequence(single_test::typed(s), grid(c.rows, c.cols), c.pages,
                                               [](const QString&) { return true; });
    // The "!" is a marker of the table and not part of the message, so the comparison starts one
    // character later. The early return keeps a failed result from being dereferenced below.
    if (c.expected[0] == '!') {
        ASSERT_FALSE(order.ok());
        EXPECT_EQ(order.message().toStdString(), std::string(c.expected + 1));
        return;
    }
    // This has to be the fatal form, as the lines after it dereference the result.
    ASSERT_TRUE(order.ok()) << order.message().toStdString();
    EXPECT_EQ(sides_text(*order), c.expected);
    // With duplex on, sides come in pairs, front then back, so the odd indexes must be backs. With
    // duplex off no side may carry the flag.
    for (std::size_t i = 0; i < order->size(); ++i) {
        EXPECT_EQ((*order)[i].back, c.duplex && i % 2 == 1) << "side " << i + 1;
    }
}

// In the duplex rows each row of a back runs right to left, so that page 2 lies behind page 1 once
// the sheet is turned: front "1 3 5 7" on 2 x 2 has the back "4 2 8 6". Row Wise repeats one page
// along a row, so its backs look unmirrored until a row holds different pages. Cut stacks of 3 on
// four cells take 12 pages, cell one getting 1, 2, 3 and cell two 4, 5, 6; the last four of 16
// pages then fill a single side.
INSTANTIATE_TEST_SUITE_P(
    worked, single_order,
    ::testing::Values(
        // 10 pages on 2 x 2, sheet by sheet.
        order_case{"Repeat Off", 10, 2, 2, false, false, "", "1 2 3 4 / 5 6 7 8 / 9 10 0 0"},
        order_case{"Repeat Off", 10, 2, 2, true, false, "", "1 3 5 7 / 4 2 8 6 / 9 0 0 0 / 0 10 0 0"},
        order_case{"Repeat On", 10, 2, 2, false, false, "", "1 2 3 4 / 5 6 7 8 / 9 10 1 2"},
        order_case{"Repeat On", 10, 2, 2, true, false, "", "1 3 5 7 / 4 2 8 6 / 9 1 3 5 / 2 10 6 4"},
        // An odd page count: a blank behind the last page, then whole pairs from the first.
        order_case{"Repeat On", 17, 2, 2, true, false, "",
                   "1 3 5 7 / 4 2 8 6 / 9 11 13 15 / 12 10 16 14 / 17 1 3 5 / 2 0 6 4"},
        order_case{"Repeat On", 3, 2, 2, true, false, "", "1 3 1 3 / 0 2 0 2"},
        order_case{"Page Wise", 10, 2, 2, false, false, "", "!Invalid Repeat option"},
        order_case{"Page Wise", 10, 2, 2, true, false, "", "!Invalid Repeat option"},
        order_case{"Column Wise", 10, 2, 2, false, false, "",
                   "1 2 1 2 / 3 4 3 4 / 5 6 5 6 / 7 8 7 8 / 9 10 9 10"},
        order_case{
            "Column Wise", 10, 2, 2, true, false, "",
            "1 3 1 3 / 4 2 4 2 / 5 7 5 7 / 8 6 8 6 / 9 1 9 1 / 2 10 2 10 / 3 5 3 5 / 6 4 6 4 / 7 9 7 9 / "
            "10 8 10 8"},
        order_case{"Row Wise", 10, 2, 2, false, false, "",
                   "1 1 2 2 / 3 3 4 4 / 5 5 6 6 / 7 7 8 8 / 9 9 10 10"},
        order_case{
            "Row Wise", 10, 2, 2, true, false, "",
            "1 1 3 3 / 2 2 4 4 / 5 5 7 7 / 6 6 8 8 / 9 9 1 1 / 10 10 2 2 / 3 3 5 5 / 4 4 6 6 / 7 7 9 9 / "
            "8 8 10 10"},
        // Page Wise.
        order_case{"Page Wise", 3, 2, 2, false, false, "", "1 2 3 3"},
        order_case{"Page Wise", 3, 2, 4, false, false, "", "1 1 2 2 3 3 3 3"},
        order_case{"Page Wise", 8, 2, 2, false, false, "", "1 2 3 4 / 5 6 7 8"},
        order_case{"Page Wise", 5, 2, 2, false, false, "", "!Invalid Repeat option"},
        order_case{"Page Wise", 2, 2, 2, true, false, "", "1 1 1 1 / 2 2 2 2"},
        order_case{"Page Wise", 4, 2, 2, true, false, "", "1 1 3 3 / 2 2 4 4"},
        // An odd last page has a blank back, not a page the input lacks.
        order_case{"Page Wise", 5, 2, 2, true, false, "", "1 3 5 5 / 4 2 0 0"},
        // Cut and stack.
        order_case{"Repeat Off", 16, 2, 2, false, true, "", "1 5 9 13 / 2 6 10 14 / 3 7 11 15 / 4 8 12 16"},
        order_case{"Repeat Off", 16, 2, 2, false, true, "0", "1 5 9 13 / 2 6 10 14 / 3 7 11 15 / 4 8 12 16"},
        order_case{"Repeat Off", 16, 2, 2, false, true, "2", "1 3 5 7 / 2 4 6 8 / 9 11 13 15 / 10 12 14 16"},
        order_case{"Repeat Off", 16, 2, 2, false, true, "3", "1 4 7 10 / 2 5 8 11 / 3 6 9 12 / 13 14 15 16"},
        // Column and row orders.
        order_case{"Column Wise", 3, 2, 2, false, false, "", "1 2 1 2 / 3 1 3 1 / 2 3 2 3"},
        order_case{"Row Wise", 3, 3, 2, false, false, "", "1 1 2 2 3 3"},
        // An odd duplex page count keeps every front with its own back: a blank behind the last page,
        // then the pairs again from the first.
        order_case{"Column Wise", 3, 2, 3, true, false, "", "1 3 1 1 3 1 / 2 0 2 2 0 2"},
        order_case{"Row Wise", 3, 3, 2, true, false, "", "1 1 3 3 1 1 / 2 2 0 0 2 2"},
        order_case{"Column Wise", 17, 1, 3, true, false, "",
                   "1 3 5 / 6 4 2 / 7 9 11 / 12 10 8 / 13 15 17 / 0 16 14"},
        // An odd page count whose half the columns divide keeps its last page, with a blank behind it,
        // and fills its last sheet with the pairs from the first.
        order_case{"Column Wise", 3, 1, 1, true, false, "", "1 / 2 / 3 / 0"},
        order_case{"Row Wise", 1, 2, 2, true, false, "", "1 1 1 1 / 0 0 0 0"},
        order_case{"Column Wise", 17, 2, 2, true, false, "",
                   "1 3 1 3 / 4 2 4 2 / 5 7 5 7 / 8 6 8 6 / 9 11 9 11 / 12 10 12 10 / 13 15 13 15 / "
                   "16 14 16 14 / 17 1 17 1 / 2 0 2 0"}));

// Column and row orders of an odd duplex input: every page shows, and no sheet but the last holds a blank
// cell (17 A5 pages 2 x 2 on A3 once gave nine blank sides of eighteen, 1,999 pages 1 x 3 a third of
// their sides blank).
TEST(single_order_odd_duplex, leaves_blank_cells_on_the_last_sheet_at_most) {
    // Checks long inputs by their properties, as 1,999 pages are too many to write out as a table
    // of sides.
    struct odd_case {
        const char* repeat;
        int pages, rows, cols;
        // The sides come from counting pairs: 17 pages plus a blank make 9 pairs, and two
        // different pairs to a sheet need 5 sheets, or 10 sides. With 1,999 pages there are 1,000
        // pairs, so three to a sheet give 334 sheets and 668 sides.
        std::size_t sides;
    };
    // In the last case Row Wise has one row to fill, so each sheet shows a single pair three times
    // over: 1,000 pairs take 1,000 sheets and 2,000 sides.
    const odd_case cases[] = {{"Column Wise", 17, 2, 2, 10},
                              {"Row Wise", 17, 2, 2, 10},
                              {"Column Wise", 1999, 1, 3, 668},
                              {"Row Wise", 1999, 3, 1, 668},
                              {"Row Wise", 1999, 1, 3, 2000}};
    for (const odd_case& c : cases) {
        single_form s;
        s.repeat = QString::fromLatin1(c.repeat);
        s.duplex = true;
        s.cut_stack = false;
        // An empty callback will do here, since these orders are expected to succeed without
        // asking whether blanks may be added.
        const auto order = mergix::single_sequence(single_test::typed(s), grid(c.rows, c.cols), c.pages, {});
        ASSERT_TRUE(order.ok()) << c.repeat;
        EXPECT_EQ(order->size(), c.sides) << c.repeat << " " << c.pages;
        // One slot more than there are pages, so a page number indexes its own slot and slot 0
        // takes the blanks.
        std::vector<bool> seen(static_cast<std::size_t>(c.pages) + 1, false);
        for (std::size_t i = 0; i < order->size(); ++i) {
            for (int page : (*order)[i].pages) {
                seen[static_cast<std::size_t>(page)] = true;
                // The last sheet is the last two sides, its front and its back. Adding 2 to the
                // index, instead of taking 2 from the size, avoids unsigned wrap-around on a list
                // of fewer than two sides.
                EXPECT_TRUE(page != 0 || i + 2 >= order->size()) << c.repeat << " side " << i + 1;
            }
        }
        // Counting starts after slot 0, because an input without blanks leaves that slot unset and
        // would otherwise seem to miss a page.
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), false), 0) << c.repeat << " " << c.pages;
    }
}

// A plain test without a parameter. With 16 pages in four cells each pile runs through four pages,
// 1 to 4 in the first, and the second side swaps the columns so that 2 backs 1 and 6 backs 5.
TEST(single_order, cut_and_stack_backs_alternate_within_every_stack) {
    single_form s;
    s.cut_stack = true;
    s.duplex = true;
    const auto whole = mergix::single_sequence(single_test::typed(s), grid(2, 2), 16, {});
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(sides_text(*whole), "1 5 9 13 / 6 2 14 10 / 3 7 11 15 / 8 4 16 12");
    // Stacks of whole sheets: every stack opens with a front, which its own back follows.
    s.pages_per_stack = QStringLiteral("4");
    // Two cells times four sides make stacks of 8 pages. The first stack takes pages 1 to 8, and
    // the 4 pages left form a shorter stack of two sides, "9 11 / 12 10", dealt afresh over both
    // cells.
    const auto stacked = mergix::single_sequence(single_test::typed(s), grid(1, 2), 12, {});
    ASSERT_TRUE(stacked.ok());
    EXPECT_EQ(sides_text(*stacked), "1 5 / 6 2 / 3 7 / 8 4 / 9 11 / 12 10");
    std::vector<bool> backs;
    for (const auto& side : *stacked) {
        backs.push_back(side.back);
    }
    // The flags alternate across the stack border too: an even number of sides in the first stack
    // makes side 5 a front again.
    EXPECT_EQ(backs, (std::vector<bool>{false, true, false, true, false, true}));
    // An odd count of sides per stack would part a front from its back.
    s.pages_per_stack = QStringLiteral("3");
    // The refusal comes from reading the settings, before any grid or order exists.
    EXPECT_FALSE(mergix::read_single_settings(s).ok());
}

// Covers both answers to the question and the case where it must not be asked.
TEST(single_order, repeat_off_asks_before_adding_blank_cells) {
    single_form s;
    s.duplex = false;
    s.cut_stack = false;
    // Records the questions, so the test can check the wording and that there was exactly one.
    QStringList asked;
    // Three pages on four cells leave one cell empty, hence the "1" in the expected question.
    const auto no = mergix::single_sequence(single_test::typed(s), grid(2, 2), 3, [&](const QString& q) {
        asked << q;
        return false;
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Add 1 pages at end and proceed ?")});
    ASSERT_FALSE(no.ok());
    // An answer of no fails with an empty message, which lets a caller tell the user's own choice
    // from an error that needs showing.
    EXPECT_TRUE(no.message().isEmpty());
    const auto yes =
        mergix::single_sequence(single_test::typed(s), grid(2, 2), 3, [](const QString&) { return true; });
    ASSERT_TRUE(yes.ok());
    EXPECT_EQ(sides_text(*yes), "1 2 3 0");
    // Whole sheets need no question.
    asked.clear();
    // The callback would answer no, so success by itself shows that it had no say; the list is
    // checked as well. Eight pages fill two sides of four.
    ASSERT_TRUE(mergix::single_sequence(single_test::typed(s), grid(2, 2), 8, [&](const QString& q) {
                    asked << q;
                    return false;
                }).ok());
    EXPECT_TRUE(asked.isEmpty());
}

// ---- Geometry -------------------------------------------------------------------------------------------

single_form plain(const char* unit = "mm") {
    // The common starting form for the geometry and place tests. Marks, duplex and cut stacks are
    // off, so each test switches on what it measures. With "pt" the lengths typed into the form
    // appear unconverted in the expected values, while with "mm" they turn into points rounded to
    // two decimals.
    single_form s;
    s.unit = QString::fromLatin1(unit);
    s.cut_marks = false;
    s.duplex = false;
    s.cut_stack = false;
    return s;
}

// Makes equal pages, sized in points whatever the form's unit is. The layout refuses mixed sizes,
// so a test of that has to alter one of them afterwards.
std::vector<single_page> pages(int n, double w, double h) {
    return std::vector<single_page>(static_cast<std::size_t>(n), single_page{w, h, 0});
}

// 3 mm is 8.504 points, kept as 8.5. It comes off both edges, so 612 becomes 612 - 17 = 595 and
// 792 becomes 775.
TEST(single_geometry, ext_bleed_takes_the_bleed_off_the_placed_size) {
    single_form s = plain();
    s.cut_marks = true;
    s.ext_bleed = true;
    s.bleed = QStringLiteral("3");
    s.bleed_length = QStringLiteral("0");
    const auto g = mergix::single_layout(single_test::typed(s), pages(2, 612, 792));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->bl, 8.5);
    EXPECT_DOUBLE_EQ(g->place_w, 595);
    EXPECT_DOUBLE_EQ(g->place_h, 775);
}

// Here the sheet follows from the grid instead of limiting it. Two columns have one gap of 10 mm
// (28.35 points) and three rows have two gaps of 5 mm (14.17 each), giving 428.35 by 928.34.
TEST(single_geometry, an_auto_sheet_grows_from_the_grid) {
    single_form s = plain();
    s.auto_sheet = true;
    s.columns = QStringLiteral("2");
    s.rows = QStringLiteral("3");
    s.xg = QStringLiteral("10");
    s.yg = QStringLiteral("5");
    s.auto_rotate_caption = QStringLiteral("Rotate");
    s.auto_rotate = false;
    const auto g = mergix::single_layout(single_test::typed(s), pages(6, 200, 300));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->osx, 2 * 200 + 28.35);
    EXPECT_DOUBLE_EQ(g->osy, 3 * 300 + 2 * 14.17);
    // An automatic sheet has no unprinted border: its print area equals the sheet.
    EXPECT_DOUBLE_EQ(g->opx, g->osx);
    EXPECT_DOUBLE_EQ(g->opy, g->osy);
    EXPECT_EQ(g->ocol, 2);
    EXPECT_EQ(g->orow, 3);
}

// On 300 x 400, pages of 100 x 150 fit 3 x 2 = 6 upright but 2 x 4 = 8 turned, so the turned grid
// is taken and the cell's sides are swapped. On 400 x 300 the counts change places and the pages
// stay upright.
TEST(single_geometry, the_turned_grid_wins_only_when_it_holds_more) {
    single_form s = plain("pt");
    s.sh_wd = s.prt_wd = QStringLiteral("300");
    s.sh_ht = s.prt_ht = QStringLiteral("400");
    const auto turned = mergix::single_layout(single_test::typed(s), pages(1, 100, 150));
    ASSERT_TRUE(turned.ok());
    EXPECT_TRUE(turned->turned);
    EXPECT_EQ(turned->ocol, 2);
    EXPECT_EQ(turned->orow, 4);
    EXPECT_DOUBLE_EQ(turned->cw, 150);
    EXPECT_DOUBLE_EQ(turned->ch, 100);
    s.sh_wd = s.prt_wd = QStringLiteral("400");
    s.sh_ht = s.prt_ht = QStringLiteral("300");
    const auto upright = mergix::single_layout(single_test::typed(s), pages(1, 100, 150));
    ASSERT_TRUE(upright.ok());
    EXPECT_FALSE(upright->turned);
    EXPECT_EQ(upright->ocol * upright->orow, 8);
}

// One form is changed step by step, so the order of the blocks matters: each builds on the fields
// left by the one before, and a new case in between has to restore what it sets.
TEST(single_geometry, refusals) {
    single_form s = plain();
    auto mixed = pages(2, 595, 842);
    // A difference of a hundredth of a point already counts as another page size.
    mixed[1].w += 0.01;
    EXPECT_EQ(
        mergix::single_layout(single_test::typed(s), mixed).message(),
        "Cannot voroza pages with different page sizes. Please use Scale of Resize module to set it right.");
    s.columns = QStringLiteral("0");
    s.auto_rotate = false; // as the window leaves it once columns are typed
    s.auto_rotate_caption = QStringLiteral("Rotate");
    EXPECT_EQ(mergix::single_layout(single_test::typed(s), pages(1, 100, 100)).message(),
              "Sheet size is small.");
    // The product is 10,000,000,000 cells, more than a 32-bit int holds, so the limit cannot be
    // tested by a plain int multiplication.
    s.columns = s.rows = QStringLiteral("100000");
    EXPECT_EQ(mergix::single_layout(single_test::typed(s), pages(1, 100, 100)).message(),
              "Please enter fewer rows and columns: a sheet holds 10000 pages at most.");
    // With both fields empty the layout works out the grid itself. A page of 2000 points fits the
    // default sheet neither way round, which ends in the same message as zero columns.
    s.columns.clear();
    s.rows.clear();
    EXPECT_EQ(mergix::single_layout(single_test::typed(s), pages(1, 2000, 2000)).message(),
              "Sheet size is small.");
    // A scale that leaves no size, or so small a page that no sheet holds the grid, names the scale.
    s.percent = true;
    s.scale_x = QStringLiteral("0");
    EXPECT_EQ(mergix::single_layout(single_test::typed(s), pages(1, 100, 100)).message(),
              "The scaled page has no size: please check Scale X and Scale Y.");
    // 0.01 percent of 100 points is a page of 0.01 points. The gutters are set to zero so that
    // nothing but the page size limits the count.
    s.scale_x = QStringLiteral("0.01");
    s.xg = s.yg = QStringLiteral("0");
    EXPECT_EQ(mergix::single_layout(single_test::typed(s), pages(1, 100, 100)).message(),
              "The scaled page is so small that more than 10000 copies would fit on the sheet: please check "
              "Scale X and Scale Y.");
    // The tiny scale has to go before the next check, which is about a missing grid. Fit to page
    // needs at least one count to work from, and this is refused while the settings are read.
    s.scale_x.clear();
    s.fit_to_page = true;
    EXPECT_EQ(mergix::read_single_settings(s).message(), "Please enter the number of rows and/or columns");
}

TEST(single_geometry, scale_and_fit) {
    single_form s = plain();
    // Scale X alone is given and the height follows in proportion, so 200 x 300 becomes 100 x 150.
    s.scale_x = QStringLiteral("50");
    s.percent = true;
    auto g = mergix::single_layout(single_test::typed(s), pages(1, 200, 300));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->place_w, 100);
    EXPECT_DOUBLE_EQ(g->place_h, 150);
    // The same field now means a length: 100 mm is 283.46 points wide, and the height keeps the
    // ratio of 1.5. The height is compared with a tolerance because it is derived from the rounded
    // width.
    s.percent = false;
    s.scale_x = QStringLiteral("100");
    g = mergix::single_layout(single_test::typed(s), pages(1, 200, 300));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->place_w, 283.46);
    EXPECT_NEAR(g->place_h, 425.19, 0.01);
    // Fit 20 pages to one sheet: the grid grows until it holds them all.
    s.scale_x.clear();
    // This is a different switch from fit_to_page: it starts from a number of sheets, given in
    // no_pg, and finds the grid and the scale for it.
    s.fit_page = true;
    s.no_pg = QStringLiteral("1");
    g = mergix::single_layout(single_test::typed(s), pages(20, 595.28, 841.89));
    ASSERT_TRUE(g.ok());
    EXPECT_GE(g->ocol * g->orow, 20);
    EXPECT_GT(g->fit_percent, 0);
    // One page that fits already is scaled to fill the print area, never to nothing.
    g = mergix::single_layout(single_test::typed(s), pages(1, 100, 100));
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g->ocol * g->orow, 1);
    EXPECT_NEAR(g->place_w, 893, 1); // 315 mm across
}

// Fit to page: the given columns with their gutters span the print area exactly, and the given rows when
// they are the tighter fit.
TEST(single_geometry, fit_to_page_spans_the_print_area_with_its_gutters) {
    // The sheet is made wider than the print area on purpose. A layout that measured the wrong one
    // would get 227.5 for the page width instead of 217.5.
    single_form s = plain("pt");
    s.sh_wd = QStringLiteral("950");
    s.prt_wd = QStringLiteral("900");
    s.sh_ht = s.prt_ht = QStringLiteral("1000");
    s.fit_to_page = true;
    s.auto_rotate = false;
    s.columns = QStringLiteral("4");
    s.xg = QStringLiteral("10");
    auto g = mergix::single_layout(single_test::typed(s), pages(4, 200, 300));
    ASSERT_TRUE(g.ok()) << g->place_w;
    // Three gaps of 10 leave 870 of the 900 points, and a quarter of that is 217.5.
    EXPECT_DOUBLE_EQ(g->place_w, 217.5);
    EXPECT_DOUBLE_EQ(g->ocol * g->place_w + 3 * g->ogx, 900);
    // Now the height decides. At 217.5 wide the pages would be 326.25 high, and three of them with
    // two gaps of 20 need 1018.75 of the 1000 points. So the height becomes 960 / 3 = 320 and the
    // width 320 / 1.5, about 213.33.
    s.rows = QStringLiteral("3");
    s.yg = QStringLiteral("20");
    g = mergix::single_layout(single_test::typed(s), pages(4, 200, 300));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->orow * g->place_h + 2 * g->ogy, 1000);
    EXPECT_DOUBLE_EQ(g->place_w, 960.0 / 3 / 1.5);
}

TEST(single_geometry, gutter_lists_and_margins) {
    single_form s = plain();
    s.columns = QStringLiteral("4");
    s.rows = QStringLiteral("1");
    s.auto_rotate = false;
    s.auto_rotate_caption = QStringLiteral("Rotate");
    s.xg = QStringLiteral("5,10");
    auto g = mergix::single_layout(single_test::typed(s), pages(4, 100, 100));
    ASSERT_TRUE(g.ok());
    // Four columns have three gaps but the list names two, so its last value repeats: 5, 10, 10
    // mm.
    EXPECT_EQ(g->gax, (std::vector<double>{14.17, 28.35, 28.35}));
    // Without a typed left margin the grid is centred: the sheet's width less the pages and the
    // 70.87 points of gaps, split in half.
    EXPECT_NEAR(g->plm, (g->osx - 400 - 70.87) / 2, 1e-9);
    // Duplex: the back grid starts where the front's right margin begins.
    s.duplex = true;
    s.columns = QStringLiteral("3");
    s.left_margin = QStringLiteral("10");
    g = mergix::single_layout(single_test::typed(s), pages(4, 100, 100));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->plm, 28.35);
    // Three columns leave two gaps, 14.17 + 28.35 = 42.52. What remains to the right of the front
    // grid becomes the left margin of the back, so the two grids coincide when the sheet is
    // turned.
    EXPECT_NEAR(g->plmb, g->osx - 300 - 42.52 - 28.35, 1e-9);
    // The sign of a margin is dropped.
    s.left_margin = QStringLiteral("-10");
    EXPECT_DOUBLE_EQ(mergix::single_layout(single_test::typed(s), pages(4, 100, 100))->plm, 28.35);
    // A plate's gripper keeps the grid off the plate's edge.
    s.cut_marks = true;
    s.bleed_length = QStringLiteral("3");
    s.plate = true;
    s.pl_g = 10;
    s.bottom_margin = QStringLiteral("20");
    // 20 mm already clears the gripper, so the typed margin stands unchanged.
    EXPECT_DOUBLE_EQ(mergix::single_layout(single_test::typed(s), pages(4, 100, 100))->pbm, 56.69);
    s.bottom_margin = QStringLiteral("10");
    // 10 mm does not clear it. The margin rises to the 10 mm gripper plus the 3 mm bleed length,
    // 28.35 + 8.5 = 36.85 points.
    EXPECT_NEAR(mergix::single_layout(single_test::typed(s), pages(4, 100, 100))->pbm, 36.85, 1e-9);
}

// The number of columns comes from the print width, while the room to share comes from the sheet
// width. At 300 for both, three pages fill everything and no gap is left.
TEST(single_geometry, centring_boxes_share_the_free_room) {
    single_form s = plain("pt");
    s.sh_wd = s.prt_wd = QStringLiteral("300");
    s.sh_ht = s.prt_ht = QStringLiteral("300");
    s.auto_rotate = false;
    s.centre_page = true;
    auto g = mergix::single_layout(single_test::typed(s), pages(1, 100, 100));
    ASSERT_TRUE(g.ok());
    EXPECT_DOUBLE_EQ(g->ogx, 0);
    s.sh_wd = QStringLiteral("400");
    g = mergix::single_layout(single_test::typed(s), pages(1, 100, 100));
    // The sheet is now 100 points wider than the three columns. centre_page gives every page an
    // equal share, half on each side, so a gap is 33.33 and an outer margin half of that.
    EXPECT_DOUBLE_EQ(g->ogx, 100.0 / 3);
    EXPECT_DOUBLE_EQ(g->plm, 50.0 / 3);
    s.centre_page = false;
    s.equal_margins = true;
    g = mergix::single_layout(single_test::typed(s), pages(1, 100, 100));
    // equal_margins makes gaps and outer margins the same size: two gaps and two margins share 100
    // points, 25 each.
    EXPECT_DOUBLE_EQ(g->ogx, 25);
    EXPECT_DOUBLE_EQ(g->plm, 25);
}

// ---- Places, turns and clips
// -------------------------------------------------------------------------------

mergix::single_plan plan_of(const single_form& s, int n, double w, double h) {
    // Runs the whole chain from form to plan and agrees to blank cells. A failure is recorded and
    // a default plan returned, since the fatal assertions of gtest can't be used in a function
    // that returns a value.
    const auto plan =
        mergix::make_single_plan(single_test::typed(s), pages(n, w, h), [](const QString&) { return true; });
    EXPECT_TRUE(plan.ok()) << plan.message().toStdString();
    return plan.ok() ? *plan : mergix::single_plan{};
}

// y counts upwards from the bottom edge of the sheet, while cells are listed row by row, so index
// 2 is the first cell of the second row. Two rows have a single gap, which takes the 10 and leaves
// the 30 unused.
TEST(single_places, rows_run_top_down_and_gutter_lists_count_on_every_row) {
    single_form s = plain("pt");
    s.sh_wd = s.prt_wd = QStringLiteral("400");
    s.sh_ht = s.prt_ht = QStringLiteral("400");
    s.rows = s.columns = QStringLiteral("2");
    s.auto_rotate = false;
    s.yg = QStringLiteral("10,30");
    s.bottom_margin = QStringLiteral("20");
    auto plan = plan_of(s, 4, 100, 100);
    ASSERT_EQ(plan.sides.size(), 1u);
    const auto& cells = plan.sides[0].cells;
    // Row 1 is the top row; the bottom row stands on the bottom margin.
    EXPECT_EQ(cells[0].page, 1);
    EXPECT_DOUBLE_EQ(cells[0].y, 20 + 100 + 10);
    EXPECT_DOUBLE_EQ(cells[2].y, 20);
    EXPECT_DOUBLE_EQ(plan.sides[0].top, 20 + 210);
    // The cells keep their order in the list and only their heights swap: the first row now stands
    // on the margin at 20 and the second at 20 + 100 + 10.
    s.top_down = false;
    plan = plan_of(s, 4, 100, 100);
    EXPECT_DOUBLE_EQ(plan.sides[0].cells[0].y, 20);
    EXPECT_DOUBLE_EQ(plan.sides[0].cells[2].y, 130);
}

// Six pages fill one sheet. Its front cell 1 covers 20 to 120, so the cell behind it has to cover
// 380 to 480 on the 500 point sheet, which it reaches only if the gaps are mirrored as well.
TEST(single_places, backs_start_at_the_back_margin_with_mirrored_gaps) {
    single_form s = plain("pt");
    s.sh_wd = s.prt_wd = QStringLiteral("500");
    s.sh_ht = s.prt_ht = QStringLiteral("200");
    s.rows = QStringLiteral("1");
    s.columns = QStringLiteral("3");
    s.auto_rotate = false;
    s.duplex = true;
    s.xg = QStringLiteral("10,40");
    s.left_margin = QStringLiteral("20");
    const auto plan = plan_of(s, 6, 100, 100);
    ASSERT_EQ(plan.sides.size(), 2u);
    const auto& front = plan.sides[0];
    const auto& back = plan.sides[1];
    EXPECT_FALSE(front.back);
    EXPECT_TRUE(back.back);
    EXPECT_DOUBLE_EQ(front.cells[1].x, 20 + 100 + 10);
    EXPECT_DOUBLE_EQ(front.right, 20 + 350);
    // 500 - 300 - 50 - 20 = 130; then the gaps 40, 10.
    EXPECT_DOUBLE_EQ(back.cells[0].x, 130);
    EXPECT_DOUBLE_EQ(back.cells[1].x, 130 + 100 + 40);
    EXPECT_DOUBLE_EQ(back.right, 480);
    // The back cell behind front cell 1 (page 1) holds page 2.
    EXPECT_EQ(back.cells[2].page, 2);
}

// Turns are in degrees, for the first cell of the first two sides of a plan.
struct turn_case {
    bool turned_grid, duplex, flip_back;
    int front_turn, back_turn;
};

void PrintTo(const turn_case& c, std::ostream* os) {
    *os << (c.turned_grid ? "turned grid" : "upright grid") << (c.duplex ? ", duplex" : "")
        << (c.flip_back ? ", back flipped" : "") << ", turns " << c.front_turn << "/" << c.back_turn;
}

class single_turns : public ::testing::TestWithParam<turn_case> {};

TEST_P(single_turns, follow_the_turn_table) {
    const turn_case& c = GetParam();
    single_form s = plain("pt");
    s.duplex = c.duplex;
    s.flip_back = c.flip_back;
    // The grid's direction can't be set directly, so the sheet's shape brings it about: pages of
    // 100 x 150 are laid turned on 300 x 400 and upright on 400 x 300.
    s.sh_wd = s.prt_wd = QString::fromLatin1(c.turned_grid ? "300" : "400");
    s.sh_ht = s.prt_ht = QString::fromLatin1(c.turned_grid ? "400" : "300");
    // Eight cells to a side and 32 pages give four full sides with or without duplex, so the
    // second side exists in both cases.
    const auto plan = plan_of(s, 32, 100, 150);
    ASSERT_GE(plan.sides.size(), 2u);
    EXPECT_EQ(plan.geometry.turned, c.turned_grid);
    EXPECT_EQ(plan.sides[0].cells[0].turn, c.front_turn);
    // Without duplex this second side is just another front, which is why those rows of the table
    // expect the same turn twice.
    EXPECT_EQ(plan.sides[1].cells[0].turn, c.back_turn);
}

// Flipping the back adds 180 degrees to its turn and leaves the front alone: 0 becomes 180, and 90
// becomes 270.
INSTANTIATE_TEST_SUITE_P(
    table, single_turns,
    ::testing::Values(turn_case{false, false, false, 0, 0}, turn_case{false, true, false, 0, 0},
                      turn_case{false, true, true, 0, 180}, turn_case{true, false, false, 270, 270},
                      turn_case{true, true, false, 270, 90}, turn_case{true, true, true, 270, 270}));

// auto_rotate with this caption forces the turn even where it costs room: one row would hold four
// upright pages of 100 points but holds two turned ones of 150. The front turns by 90 here, not by
// the 270 of a grid that was turned for its better fit.
TEST(single_places, forced_rotation_turns_every_page_into_a_swapped_cell) {
    single_form s = plain("pt");
    s.sh_wd = s.prt_wd = QStringLiteral("400");
    s.sh_ht = s.prt_ht = QStringLiteral("400");
    s.rows = QStringLiteral("1");
    s.auto_rotate = true;
    s.auto_rotate_caption = QStringLiteral("Rotate");
    const auto plan = plan_of(s, 2, 100, 150);
    EXPECT_DOUBLE_EQ(plan.geometry.cw, 150);
    EXPECT_DOUBLE_EQ(plan.geometry.ch, 100);
    EXPECT_EQ(plan.sides[0].cells[0].turn, 90);
    // The columns not given are those of the turned cells, which all lie on the sheet.
    EXPECT_EQ(plan.geometry.ocol, 2);
    // A back reads the same way up as its front: turned the other way, or with Flip Back as its front.
    s.duplex = true;
    EXPECT_EQ(plan_of(s, 4, 100, 150).sides[1].cells[0].turn, 270);
    s.flip_back = true;
    EXPECT_EQ(plan_of(s, 4, 100, 150).sides[1].cells[0].turn, 90);
}

// The 10 point bleed leaves cells of 100 x 100 from pages of 120. Clips are relative to the cell,
// as left, bottom, right, top, and pass its edge only where no neighbour lies, so one page's bleed
// can't print over the next page.
TEST(single_places, the_bleed_shows_on_the_grid_outer_edges_only) {
    single_form s = plain("pt");
    s.cut_marks = true;
    s.ext_bleed = true;
    s.bleed = QStringLiteral("10");
    s.bleed_length = QStringLiteral("0");
    s.sh_wd = s.prt_wd = QStringLiteral("400");
    s.sh_ht = s.prt_ht = QStringLiteral("400");
    s.rows = s.columns = QStringLiteral("2");
    s.auto_rotate = false;
    const auto plan = plan_of(s, 4, 120, 120);
    const auto& cells = plan.sides[0].cells;
    // Top-left, top-right and bottom-right cells of a 100 x 100 grid (top down).
    EXPECT_EQ(cells[0].clip, (pdf::Rect{-10, 0, 100, 110}));
    EXPECT_EQ(cells[1].clip, (pdf::Rect{0, 0, 110, 110}));
    EXPECT_EQ(cells[3].clip, (pdf::Rect{0, -10, 110, 100}));
    // A single cell has four outer edges, so the clip shows the bleed all round.
    s.rows = s.columns = QStringLiteral("1");
    EXPECT_EQ(plan_of(s, 1, 120, 120).sides[0].cells[0].clip, (pdf::Rect{-10, -10, 110, 110}));
}

// stacks lists the stack number of each side, counting from 1. count is 0 when the output isn't
// split, although the sides then still say stack 1.
struct stack_case {
    const char* per_stack;
    int sides;
    std::vector<int> stacks;
    int count;
};

void PrintTo(const stack_case& c, std::ostream* os) {
    *os << c.sides << " sides, stacks of \"" << c.per_stack << "\"";
}

class single_stacks : public ::testing::TestWithParam<stack_case> {};

TEST_P(single_stacks, sides_go_into_their_stack_files) {
    const stack_case& c = GetParam();
    single_form s = plain("pt");
    // Sheet and page are the same size, so each side holds one page and the page count passed to
    // plan_of is also the number of sides.
    s.sh_wd = s.prt_wd = s.sh_ht = s.prt_ht = QStringLiteral("100");
    s.cut_stack = false;
    s.pages_per_stack = QString::fromLatin1(c.per_stack);
    const auto plan = plan_of(s, c.sides, 100, 100);
    std::vector<int> stacks;
    for (const auto& side : plan.sides) {
        stacks.push_back(side.stack);
    }
    EXPECT_EQ(stacks, c.stacks);
    EXPECT_EQ(plan.stack_count, c.count);
}

// A part-filled stack counts, so 7 sides in threes make 3 stacks. A fraction sets the count first:
// 10 / 2.5 = 4 stacks of two whole sides each, and the last takes what is left, four sides. Sizes
// below one don't split at all.
INSTANTIATE_TEST_SUITE_P(worked, single_stacks,
                         ::testing::Values(stack_case{"3", 7, {1, 1, 1, 2, 2, 2, 3}, 3},
                                           stack_case{"3", 6, {1, 1, 1, 2, 2, 2}, 2},
                                           stack_case{"1", 4, {1, 2, 3, 4}, 4},
                                           stack_case{"2.5", 10, {1, 1, 2, 2, 3, 3, 4, 4, 4, 4}, 4},
                                           stack_case{"0", 3, {1, 1, 1}, 0},
                                           stack_case{"0.5", 3, {1, 1, 1}, 0},
                                           stack_case{"", 3, {1, 1, 1}, 0}));

TEST(single_description, fills_the_placeholders) {
    const QString date = QStringLiteral("01-02-2026");
    // Each call describes one side of a job with 4 sides in stack 2, and varies the template, the
    // side, the stack size and whether it is for a plate.
    const auto text = [&](const char* t, int side, const char* per_stack = "", bool plate = false) {
        return mergix::single_description(QString::fromLatin1(t), QStringLiteral("job.pdf"), date, side, 4, 2,
                                          QString::fromLatin1(per_stack).toDouble(), plate)
            .toStdString();
    };
    // [pagefb] counts sheets and not sides: side 3 is the front of sheet 2, and side 2 the back of
    // sheet 1. The next check shows that the case of a placeholder's letters makes no difference.
    EXPECT_EQ(text("[filename] [pagefb] [page] [pageof]", 3), "job.pdf 2 Front 3 3 of 4");
    EXPECT_EQ(text("[PAGE] [pagefb]/[PageFB]", 2), "2 1 Back/1 Back");
    EXPECT_EQ(text("[date] [stack]", 1), "01-02-2026 2");
    EXPECT_EQ(text("[stackpage]", 4, "5"), "4");
    // The count within a stack runs from 1 to the stack size, so the last side of a stack of 5
    // shows 5; a bare remainder would show 0.
    EXPECT_EQ(text("[stackpage]", 5, "5"), "5");
    EXPECT_EQ(text("<[stackpage]>", 1), "<>");
    // For a plate [pagefb] is left in the text as written, while the other placeholder is still
    // filled in.
    EXPECT_EQ(text("[pagefb] [page]", 1, "", true), "[pagefb] 1");
    // A file's own name prints as it is, placeholders and all.
    EXPECT_EQ(mergix::single_description(QStringLiteral("[filename] [page]"), QStringLiteral("job[page].pdf"),
                                         date, 3, 4, 1, 0, false)
                  .toStdString(),
              "job[page].pdf 3");
}

} // namespace
