// The n-up layouts and sheet plans of typical jobs, as numbers: no PDF is written here.
#include "impose/impose_fields.h"
#include "impose/ups_fixtures.h"
#include "impose/ups_layout.h"
#include "impose/ups_plan.h"
#include "impose/ups_settings.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace mergix;
using ups_test::pt_settings;
using ups_test::typed;

namespace {

std::vector<ups_placed_page> pages_of(const ups_sheet& sheet) {
    std::vector<ups_placed_page> out;
    for (const ups_item& item : sheet.items) {
        if (const auto* p = std::get_if<ups_placed_page>(&item)) {
            out.push_back(*p);
        }
    }
    return out;
}

std::vector<ups_strokes> strokes_of(const ups_sheet& sheet) {
    std::vector<ups_strokes> out;
    for (const ups_item& item : sheet.items) {
        if (const auto* p = std::get_if<ups_strokes>(&item)) {
            out.push_back(*p);
        }
    }
    return out;
}

// The turn of a placement matrix, counter-clockwise degrees.
int turn_of(const pdf::Matrix& m) {
    if (m.a == 1 && m.d == 1) {
        return 0;
    }
    if (m.a == -1 && m.d == -1) {
        return 180;
    }
    return m.b == 1 ? 90 : 270;
}

// The lower-left corner of the box a w x h page covers under `m`.
std::pair<double, double> corner_of(const pdf::Matrix& m, double w, double h) {
    const double xs[4] = {0, w, 0, w}, ys[4] = {0, 0, h, h};
    double x = 1e18, y = 1e18;
    for (int i = 0; i < 4; ++i) {
        x = std::min(x, m.a * xs[i] + m.c * ys[i] + m.e);
        y = std::min(y, m.b * xs[i] + m.d * ys[i] + m.f);
    }
    return {x, y};
}

} // namespace

TEST(UpsSettings, OutputNamesAndBatchChecks) {
    const std::pair<const char*, const char*> names[] = {
        {"/jobs/Leaflet.pdf", "/jobs/Leaflet_ups.pdf"},
        {"/jobs/a.pdf.pdf",
         "/jobs/a.pdf_ups.pdf"}, // only the final ".pdf" goes: a.pdf in the same batch differs
        {"/jobs/report.pdf notes.pdf", "/jobs/report.pdf notes_ups.pdf"},
        {"/jobs/scan", "/jobs/scan_ups.pdf"},
        {"/jobs/REPORT.PDF", "/jobs/REPORT_ups.pdf"},
    };
    for (const auto& [in, out] : names) {
        EXPECT_EQ(ups_output(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
    ups_form s = pt_settings("320", "475", "320", "450");
    EXPECT_TRUE(read_ups_settings(s).ok()); // a print area as wide as the sheet passes
    s.prt_wd = QStringLiteral("320.5");
    EXPECT_EQ(read_ups_settings(s).message(), "Improper Print area");
    s.prt_ht = QString();
    EXPECT_EQ(read_ups_settings(s).message(), "Please specify Sheet size and Print area");
    s.auto_sheet = true;
    s.columns = QStringLiteral("3");
    EXPECT_EQ(read_ups_settings(s).message(),
              "Auto Page Size requires both rows and columns to be specified.");
}

// The imposition fields read a number with its exponent, as the length fields show it once left: a field
// still holding "1e3" when a run starts is 1000, never 1.
TEST(UpsSettings, FieldsReadAnExponent) {
    EXPECT_DOUBLE_EQ(field_number("5e-1"), 0.5);
    EXPECT_DOUBLE_EQ(field_length("1e3", "mm"), 2834.65);
    EXPECT_DOUBLE_EQ(field_signed_length("-2.54E1", "mm"), -72);
    EXPECT_DOUBLE_EQ(given_length("1e1", "pt").value(), 10);
    EXPECT_TRUE(check_sheet_texts({"1e3", "7e2", "9.5e2", "6e2", false, "", ""}).ok());
    EXPECT_EQ(check_sheet_texts({"1e3", "7e2", "2e3", "6e2", false, "", ""}).message(),
              "Improper Print area");
}

// Every length an n-up run reads is refused by its caption when it holds no number or one out of range,
// never run as 0 or as another length; a field the run does not read (marks not ticked) is not looked at.
TEST(UpsSettings, LengthsThatCannotRunAreRefusedByName) {
    struct length_case {
        QString ups_form::*field;
        const char* text;
        const char* refusal;
    };
    const char* range = " is out of range: a length is at most 2834645.67 pt.";
    const length_case cases[] = {
        {&ups_form::sh_wd, "1e400", "Sheet width \"1e400\""},
        {&ups_form::sh_ht, "1e300", "Sheet height \"1e300\""},
        {&ups_form::left_margin, "3e6", "Margin Left \"3e6\""},
        {&ups_form::bottom_margin, "-1e400", "Margin Bottom \"-1e400\""},
        {&ups_form::bleed, "1e400", "Bleed \"1e400\""},
        {&ups_form::bleed_offset, "-1e300", "Cut Mark offset \"-1e300\""},
        {&ups_form::xg, "1e400", "Gutter X \"1e400\""},
        {&ups_form::cg, "1e400", "Gutter C \"1e400\""},
        {&ups_form::scale_y, "1e400", "Scale Y \"1e400\""},
        {&ups_form::s_margin, "1e400", "Side Margin \"1e400\""},
        {&ups_form::left_margin, "abc", "Margin Left \"abc\" is not a number."},
    };
    for (const length_case& c : cases) {
        ups_form s = pt_settings("700", "500", "680", "480");
        s.cut_marks = true;
        s.opa = true;
        s.*c.field = QString::fromUtf8(c.text);
        QString expected = QString::fromUtf8(c.refusal);
        if (!expected.endsWith('.')) {
            expected += QString::fromUtf8(range);
        }
        EXPECT_EQ(read_ups_settings(s).message(), expected) << c.text;
    }
    ups_form s = pt_settings("700", "500", "680", "480");
    s.cut_marks = false;
    s.bleed = QStringLiteral("1e400");
    s.opa = s.lmark = false;
    s.opa_dia = QStringLiteral("1e400");
    s.percent = true;
    s.scale_x = QStringLiteral("50");
    EXPECT_TRUE(read_ups_settings(s).ok()) << read_ups_settings(s).message().toStdString();
    s.unit = QStringLiteral("mm");
    s.left_margin = QStringLiteral("1000000"); // as far as a length goes
    EXPECT_TRUE(read_ups_settings(s).ok());
}

TEST(UpsLayout, FileValuesInPoints) {
    ups_form s = pt_settings("700", "500", "680", "480");
    s.unit = QStringLiteral("mm");
    s.cut_marks = true;
    s.bleed = QStringLiteral("3");
    s.bleed_length = QStringLiteral("5");
    s.bleed_offset = QStringLiteral("2");
    s.xg = QStringLiteral("5");
    s.yg = QStringLiteral("-3"); // a negative gutter counts as positive
    ups_file_values v = read_file_values(typed(s), {}, false);
    EXPECT_DOUBLE_EQ(v.ogx, 14.17);
    EXPECT_DOUBLE_EQ(v.ogy, 8.5);
    EXPECT_DOUBLE_EQ(v.bl, 8.5);
    EXPECT_DOUBLE_EQ(v.blo, 5.67);
    EXPECT_NEAR(v.opx, 1887.88, 1e-9);
    EXPECT_NEAR(v.opy, 1320.95, 1e-9);
    s.bleed_offset = QStringLiteral("-2");
    v = read_file_values(typed(s), {}, false);
    EXPECT_DOUBLE_EQ(v.blo, -5.67);
    EXPECT_NEAR(v.opx, 1927.56 - 17, 1e-9);
    s.cut_marks = false;
    v = read_file_values(typed(s), {}, false);
    EXPECT_EQ(v.bl + v.bll + v.blo, 0);
    EXPECT_NEAR(v.opx, 1927.56, 1e-9);

    // Auto Sheet Size from the last page.
    ups_form a = pt_settings("", "", "", "");
    a.auto_sheet = true;
    a.columns = QStringLiteral("3");
    a.rows = QStringLiteral("2");
    a.xg = QStringLiteral("10");
    a.yg = QStringLiteral("20");
    v = read_file_values(typed(a), {200, 300, 0}, true);
    EXPECT_EQ(v.osx, 620);
    EXPECT_EQ(v.osy, 620);
    EXPECT_EQ(v.opx, 620);
}

TEST(UpsLayout, GridsOfTypicalJobs) {
    // Auto rotation wins with more copies: gutters turn with the copies.
    ups_form s = pt_settings("640", "640", "620", "610");
    s.xg = QStringLiteral("10");
    s.yg = QStringLiteral("20");
    s.auto_rotate = true;
    auto l = layout_ups_page(typed(s), read_file_values(typed(s), {}, true), {200, 300, 0});
    ASSERT_TRUE(l.ok());
    EXPECT_TRUE(l->turned);
    EXPECT_EQ(l->ocol, 2);
    EXPECT_EQ(l->orow, 2);
    EXPECT_EQ(l->ogx, 20);
    EXPECT_EQ(l->ogy, 10);
    EXPECT_EQ(l->cw, 300);
    EXPECT_EQ(l->ch, 200);
    EXPECT_EQ(l->plm, 10);
    EXPECT_EQ(l->pbm, 115);
    EXPECT_EQ(l->total, 4);

    // Mixed layout: one turned column of two copies beside a 3 x 3 grid, centred together.
    ups_form m = pt_settings("1200", "700", "1150", "620");
    m.xg = m.yg = QStringLiteral("10");
    m.mixed = true;
    m.centre_page = true; // would spread the grid over the block: not applied with a block
    l = layout_ups_page(typed(m), read_file_values(typed(m), {}, true), {300, 200, 0});
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->ocol, 3);
    EXPECT_EQ(l->orow, 3);
    EXPECT_TRUE(l->extra_columns);
    EXPECT_FALSE(l->extra_rows);
    EXPECT_EQ(l->aocol, 1);
    EXPECT_EQ(l->aorow, 2);
    EXPECT_EQ(l->total, 11);
    EXPECT_EQ(l->plm, 35);
    EXPECT_EQ(l->pbm, 40);

    // Fit to page with four columns and no gutter: four copies fill the print width.
    ups_form f = pt_settings("1000", "1000", "800", "800");
    f.fit_page = true;
    f.columns = QStringLiteral("4");
    l = layout_ups_page(typed(f), read_file_values(typed(f), {}, true), {100, 150, 0});
    ASSERT_TRUE(l.ok());
    EXPECT_DOUBLE_EQ(l->w, 200);
    EXPECT_DOUBLE_EQ(l->h, 300);
    EXPECT_EQ(l->ocol, 4);

    // A width in mm scales in proportion.
    ups_form sc = pt_settings("1000", "1000", "1000", "1000");
    sc.unit = QStringLiteral("mm");
    sc.scale_x = QStringLiteral("100");
    l = layout_ups_page(typed(sc), read_file_values(typed(sc), {}, true), {595.28, 841.89, 0});
    ASSERT_TRUE(l.ok());
    EXPECT_DOUBLE_EQ(l->w, 283.46);
    EXPECT_NEAR(l->h, 283.46 / 595.28 * 841.89, 1e-9);
    sc.percent = true;
    sc.scale_x = QStringLiteral("50");
    l = layout_ups_page(typed(sc), read_file_values(typed(sc), {}, true), {200, 100, 0});
    EXPECT_DOUBLE_EQ(l->w, 100);
    EXPECT_DOUBLE_EQ(l->h, 50);

    // Centring and equal margins.
    ups_form c = pt_settings("1000", "700", "1000", "700");
    c.centre_page = true;
    l = layout_ups_page(typed(c), read_file_values(typed(c), {}, true), {300, 200, 0});
    EXPECT_EQ(l->ocol, 3);
    EXPECT_NEAR(l->ogx, 100.0 / 3, 1e-9);
    EXPECT_NEAR(l->plm, 50.0 / 3, 1e-9);
    c.equal_margins = true;
    l = layout_ups_page(typed(c), read_file_values(typed(c), {}, true), {300, 200, 0});
    EXPECT_EQ(l->ogx, 25);
    EXPECT_EQ(l->plm, 25);
    EXPECT_EQ(l->pbm, 25);
}

// The layout of one page as a run makes it from the window's texts.
result<ups_layout> layout_of(const ups_form& form, const ups_page& page) {
    const ups_settings s = typed(form);
    return layout_ups_page(s, read_file_values(s, page, true), page);
}

TEST(UpsLayout, Refusals) {
    ups_form s = pt_settings("500", "500", "400", "400");
    EXPECT_EQ(layout_of(s, {600, 300, 0}).message(), "Sheet size is small.");
    EXPECT_EQ(layout_of(s, {0, 0, 0}).message(),
              "The scaled page has no size: please check Scale X and Scale Y.");
    ups_form zero = s;
    zero.scale_x = QStringLiteral("0");
    zero.xg = QStringLiteral("10");
    EXPECT_FALSE(layout_of(zero, {100, 100, 0}).ok());
    EXPECT_FALSE(
        layout_turn(typed(zero), read_file_values(typed(zero), {}, false), {100, 100, 0}, 2, false).ok());
    s.columns = QStringLiteral("0");
    EXPECT_EQ(layout_of(s, {100, 100, 0}).message(), "Sheet size is small.");
    s.columns = QStringLiteral("100000");
    s.rows = QStringLiteral("100000");
    EXPECT_EQ(layout_of(s, {100, 100, 0}).message(),
              "Please enter fewer rows and columns: a sheet holds 10000 pages at most.");
    s.columns = s.rows = QString();
    s.scale_x = QStringLiteral("0.1");
    s.percent = true;
    EXPECT_EQ(layout_of(s, {100, 100, 0}).message(),
              "The scaled page is so small that more than 10000 copies would fit on the sheet: please check "
              "Scale X and Scale Y.");
    s.scale_x.clear();
    s.fit_page = true;
    EXPECT_EQ(read_ups_settings(s).message(), "Please enter the number of rows and/or columns");
}

// Rows and columns typed beyond what the sheet holds, or margins that push the grid over its edge, give
// no sheet with copies off the paper (3 rows of 300 pt on a 700 pt sheet once stood at y = -100).
TEST(UpsLayout, GridsThatCannotLieOnTheSheetAreRefused) {
    struct grid_case {
        const char *rows, *columns, *left, *bottom, *message;
        const char* marks = ""; // cut marks this long, from the cells' edges
    };
    const char* marks_off =
        "Cut marks would lie off the sheet: please check the margins, gutters and cut marks.";
    const grid_case cases[] = {
        {"3", "", "", "", "Sheet size is small."},
        {"", "6", "", "", "Sheet size is small."},
        {"2", "3", "", "", nullptr}, // 600 x 600 of the 700 x 700 sheet: centred, on it
        {"2", "3", "101", "", "Copies would lie off the sheet: please check the margins and gutters."},
        {"2", "3", "100", "100", nullptr},
        {"2", "3", "", "101", "Copies would lie off the sheet: please check the margins and gutters."},
        {"2", "3", "", "", nullptr, "50"},
        {"2", "3", "", "", marks_off, "51"}, // the copies fit; their marks do not
        {"2", "3", "40", "", nullptr, "40"},
        {"2", "3", "39", "", marks_off, "40"},
        {"2", "3", "", "61", marks_off, "40"},
    };
    for (const grid_case& c : cases) {
        ups_form s = pt_settings("700", "700", "700", "700");
        if (*c.marks) {
            s.cut_marks = true;
            s.bleed_length = QString::fromLatin1(c.marks);
            s.bleed_offset = QStringLiteral("0");
        }
        s.rows = QString::fromLatin1(c.rows);
        s.columns = QString::fromLatin1(c.columns);
        s.left_margin = QString::fromLatin1(c.left);
        s.bottom_margin = QString::fromLatin1(c.bottom);
        const result<ups_layout> l = layout_of(s, {200, 300, 0});
        if (c.message) {
            EXPECT_EQ(l.message(), c.message) << c.rows << " x " << c.columns;
        } else {
            ASSERT_TRUE(l.ok()) << l.message().toStdString();
            EXPECT_GE(l->pbm, 0);
            EXPECT_LE(l->pbm + l->orow * l->ch, 700 + 0.01);
        }
    }
    // Work and turn likewise: four columns of 200 pt do not fit a 700 pt sheet.
    ups_form t = pt_settings("700", "700", "700", "700");
    t.columns = QStringLiteral("4");
    t.rows = QStringLiteral("1");
    EXPECT_EQ(layout_turn(typed(t), read_file_values(typed(t), {}, false), {200, 300, 0}, 4, false).message(),
              "Cannot voroza for Work and Turn on this sheet size.");
    // A margin that leaves its cut marks no room past the sheet's edge.
    t.columns = QStringLiteral("2");
    t.left_margin = QStringLiteral("0");
    t.cut_marks = true;
    t.bleed_length = QStringLiteral("10");
    t.bleed_offset = QStringLiteral("0");
    EXPECT_EQ(layout_turn(typed(t), read_file_values(typed(t), {}, false), {200, 300, 0}, 4, false).message(),
              marks_off);
    t.left_margin = QStringLiteral("10");
    EXPECT_TRUE(layout_turn(typed(t), read_file_values(typed(t), {}, false), {200, 300, 0}, 4, false).ok());
}

// A description's size is read as its magnitude; one of no size is refused before the run; the cut-mark
// colour must put ink on the sheet.
TEST(UpsSettings, DescriptionsAndMarkColours) {
    ups_form s = pt_settings("700", "700", "700", "700");
    s.job_desc = QStringLiteral("[filename]");
    s.job_desc_size = QStringLiteral("-12");
    EXPECT_EQ(typed(s).job_desc_size, 12);
    s.job_desc_size = QStringLiteral("x");
    EXPECT_EQ(read_ups_settings(s).message(), "Please enter a text size for the job description.");
    s.job_desc.clear();
    EXPECT_TRUE(read_ups_settings(s).ok()); // no description, no size needed
    s.cut_marks = true;
    s.cut_mark_color = QStringLiteral("0 0 0 0");
    EXPECT_EQ(read_ups_settings(s).message(), "Please choose a printing colour for the cut marks.");
    s.cut_marks = false;
    EXPECT_TRUE(read_ups_settings(s).ok());
}

TEST(UpsLayout, WorkAndTurnAndTumbleOrder) {
    ups_form s = pt_settings("1000", "700", "960", "660");
    s.xg = s.yg = QStringLiteral("10");
    const ups_file_values v = read_file_values(typed(s), {}, false);
    auto t = layout_turn(typed(s), v, {200, 300, 0}, 12, false);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->ocol, 4);
    EXPECT_EQ(t->orow, 2);
    EXPECT_EQ(t->plm, 85);
    EXPECT_EQ(t->pbm, 45);
    EXPECT_EQ(t->centre_gutter, 10);
    ASSERT_EQ(t->sheets.size(), 2u);
    EXPECT_EQ(t->sheets[0], (std::vector<int>{1, 3, 4, 2, 5, 7, 8, 6}));
    EXPECT_EQ(t->sheets[1], (std::vector<int>{9, 11, 12, 10, 13, 15, 16, 14}));
    EXPECT_EQ(t->positions[13], 0);

    s.fill_blanks = true;
    t = layout_turn(typed(s), v, {200, 300, 0}, 12, false);
    EXPECT_EQ(std::vector<int>(t->positions.begin() + 13, t->positions.end()),
              (std::vector<int>{1, 2, 3, 4}));
    t = layout_turn(typed(s), v, {200, 300, 0}, 2, false);
    EXPECT_EQ(std::vector<int>(t->positions.begin() + 3, t->positions.end()),
              (std::vector<int>{1, 2, 1, 2, 1, 2}));

    auto u = layout_turn(typed(s), v, {200, 300, 0}, 12, true);
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u->sheets[0], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(u->centre_gutter, 10);

    s.columns = QStringLiteral("5");
    EXPECT_EQ(layout_turn(typed(s), v, {200, 300, 0}, 12, false)->ocol, 4);
    s.columns = QStringLiteral("1");
    EXPECT_EQ(layout_turn(typed(s), v, {200, 300, 0}, 12, false).message(),
              "Cannot voroza for Work and Turn on this sheet size.");
    s.columns = QString();
    s.rows = QStringLiteral("1");
    EXPECT_EQ(layout_turn(typed(s), v, {200, 300, 0}, 12, true).message(),
              "Cannot voroza for Work and Tumble on this sheet size.");

    ups_form r = pt_settings("1000", "800", "980", "780");
    r.xg = r.yg = QStringLiteral("10");
    r.auto_rotate = true;
    t = layout_turn(typed(r), read_file_values(typed(r), {}, false), {300, 400, 0}, 4, false);
    EXPECT_TRUE(t->turned);
    EXPECT_EQ(t->cw, 400);
    EXPECT_EQ(t->ch, 300);
    EXPECT_EQ(t->plm, 95);
    EXPECT_EQ(t->pbm, 95);
}

TEST(UpsPlan, DescriptionsExpandInOrder) {
    const auto x = [](const char* t) {
        return expand_description(QString::fromUtf8(t), QStringLiteral("leaflet.pdf"),
                                  QStringLiteral("05-03-2024"), 3, 12);
    };
    EXPECT_EQ(x("[page] [pageof] [filename]"), "3 3 of 12 leaflet.pdf");
    EXPECT_EQ(x("[PageOf] [DATE] [other]"), "3 of 12 05-03-2024 [other]");
    EXPECT_EQ(x("[[page]] [page"), "[3] [page");
    // A file's own name prints as it is, placeholders and all.
    EXPECT_EQ(expand_description(QStringLiteral("[FileName] [page]"), QStringLiteral("job[page][date].pdf"),
                                 QStringLiteral("05-03-2024"), 3, 12),
              "job[page][date].pdf 3");
}

TEST(UpsPlan, MainGridTurnsForFrontsBacksAndHeads) {
    ups_form s = pt_settings("1000", "700", "1000", "700");
    s.columns = QStringLiteral("2");
    s.rows = QStringLiteral("2");
    s.xg = s.yg = QStringLiteral("10");
    s.duplex = true;
    const ups_file_values v = read_file_values(typed(s), {}, true);
    struct row_case {
        const char* what;
        bool flip, head, turned;
        int page;
        std::vector<int> turns; // row by row, in placing order
        double first_x;
    };
    const row_case cases[] = {
        {"front", false, false, false, 1, {0, 0, 0, 0}, 295},
        {"back from the right", false, false, false, 2, {0, 0, 0, 0}, 505},
        {"flipped back", true, false, false, 2, {180, 180, 180, 180}, 505},
        {"head to head", false, true, false, 1, {0, 0, 180, 180}, 295},
        {"flipped back with heads", true, true, false, 2, {180, 180, 0, 0}, 505},
        {"turned front, heads", false, true, true, 1, {90, 270, 90, 270}, 240},
        // A back turned over side to side reads the same way up as its front when turned the other way.
        {"turned back", false, false, true, 2, {270, 270, 270, 270}, 460},
        {"turned back, heads", false, true, true, 2, {270, 90, 270, 90}, 460},
        {"turned flipped back", true, false, true, 2, {90, 90, 90, 90}, 460},
    };
    for (const row_case& c : cases) {
        ups_form t = s;
        t.flip_back = c.flip;
        t.head = c.head;
        ups_layout l = *layout_ups_page(typed(t), v, {200, 300, 0});
        if (c.turned) {
            t.auto_rotate = true;
            t.columns = t.rows = QString();
            l = *layout_ups_page(typed(t), v, {200, 300, 0});
            ASSERT_TRUE(l.turned);
            l.ocol = 2;
            l.orow = 2;
            l.plm = 240;
        }
        const auto pages = pages_of(plan_ups_sheet(typed(t), v, l, {QStringLiteral("a.pdf"), {}, c.page, 2}));
        ASSERT_EQ(pages.size(), 4u) << c.what;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(turn_of(pages[i].matrix), c.turns[i]) << c.what << " cell " << i;
            EXPECT_EQ(pages[i].page, c.page);
        }
        EXPECT_NEAR(corner_of(pages[0].matrix, 200, 300).first, c.first_x, 1e-9) << c.what;
    }
}

TEST(UpsPlan, CutMarksFaceTheOutside) {
    ups_form s = pt_settings("1000", "1000", "1000", "1000");
    s.columns = QStringLiteral("3");
    s.rows = QStringLiteral("2");
    s.cut_marks = true;
    s.bleed = QStringLiteral("9");
    s.bleed_length = QStringLiteral("5");
    s.bleed_offset = QStringLiteral("3");
    s.fold_v = QStringLiteral("2.9");
    const ups_file_values v = read_file_values(typed(s), {}, true);
    const ups_layout l = *layout_ups_page(typed(s), v, {200, 300, 0});
    const auto strokes = strokes_of(plan_ups_sheet(typed(s), v, l, {QStringLiteral("a.pdf"), {}, 1, 1}));
    // Cells in placing order; column 2 of row 1 has only bottom marks; all six cells have some.
    ASSERT_EQ(strokes.size(), 6u);
    const double x = l.plm, y = l.pbm;
    // Column 1, row 1: left side (two trim marks and two folds at 103 and 197 up the cell), bottom side.
    const std::vector<generator::mark_segment> first = strokes[0].lines;
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], (generator::mark_segment{x - 3, y + 9, x - 8, y + 9}));
    EXPECT_EQ(first[1], (generator::mark_segment{x - 3, y + 291, x - 8, y + 291}));
    EXPECT_DOUBLE_EQ(first[2].y1, y + 103);
    EXPECT_DOUBLE_EQ(first[3].y1, y + 197);
    EXPECT_EQ(first[4], (generator::mark_segment{x + 9, y - 3, x + 9, y - 8}));
    EXPECT_EQ(strokes[1].lines.size(), 2u); // column 2: bottom only
    EXPECT_EQ(strokes[1].lines[0].y2, y - 8);
    EXPECT_EQ(strokes[2].lines.size(), 6u); // column 3: right side with folds, bottom

    // A back sheet swaps the sides: column 1 stands at the right and gets the right marks.
    s.duplex = true;
    const auto back = strokes_of(plan_ups_sheet(typed(s), v, l, {QStringLiteral("a.pdf"), {}, 2, 2}));
    const double right_edge = 1000 - l.plm;
    EXPECT_DOUBLE_EQ(back[0].lines[0].x1, right_edge + 3);
}

TEST(UpsPlan, RegistrationMarksAndTheJobTextStandBesideTheGridOfEachSide) {
    // A 2 x 1 grid of 200 x 300 with a 100 pt left margin: 100 to 500 on a front, 500 to 900 on its back,
    // which is laid from the right. The targets stand 10 pt outside the grid, the job text 14.17 pt right
    // of it, on either side of the sheet: never over the copies.
    ups_form s = pt_settings("1000", "400", "1000", "400");
    s.columns = QStringLiteral("2");
    s.rows = QStringLiteral("1");
    s.left_margin = QStringLiteral("100");
    s.duplex = true;
    s.r_mark = true;
    s.r_offset = QStringLiteral("10");
    s.job_desc = QStringLiteral("JOB");
    s.job_desc_size = QStringLiteral("8");
    const ups_file_values v = read_file_values(typed(s), {}, true);
    const ups_layout l = *layout_ups_page(typed(s), v, {200, 300, 0});
    const struct {
        int page;
        double left, right;
    } sides[] = {{1, 100, 500}, {2, 500, 900}};
    for (const auto& side : sides) {
        const ups_sheet sheet = plan_ups_sheet(typed(s), v, l, {QStringLiteral("a.pdf"), {}, side.page, 2});
        double low = 1e9, high = -1e9;
        for (const auto& p : pages_of(sheet)) {
            low = std::min(low, corner_of(p.matrix, 200, 300).first);
            high = std::max(high, corner_of(p.matrix, 200, 300).first + 200);
        }
        EXPECT_DOUBLE_EQ(low, side.left) << "page " << side.page;
        EXPECT_DOUBLE_EQ(high, side.right) << "page " << side.page;
        bool targets = false;
        for (const ups_strokes& st : strokes_of(sheet)) {
            if (st.circles.size() == 2) {
                targets = true;
                EXPECT_DOUBLE_EQ(st.circles[0][0], side.left - 10) << "page " << side.page;
                EXPECT_DOUBLE_EQ(st.circles[1][0], side.right + 10) << "page " << side.page;
                EXPECT_DOUBLE_EQ(st.lines[0].x1, side.left - 10 + 4.25 + 2.83) << "page " << side.page;
                EXPECT_DOUBLE_EQ(st.lines[2].x1, side.right + 10 - 4.25 - 2.83) << "page " << side.page;
            }
        }
        EXPECT_TRUE(targets);
        bool text = false;
        for (const ups_item& item : sheet.items) {
            if (const auto* t = std::get_if<ups_text>(&item)) {
                text = true;
                EXPECT_DOUBLE_EQ(t->matrix.e, side.right + 14.17) << "page " << side.page;
            }
        }
        EXPECT_TRUE(text);
    }
}

TEST(UpsPlan, MixedBlockMarksOnABackFollowTheSheetSide) {
    // A 3 x 1 turned row above the grid on a back: its leftmost cell is column 4 and gets the left marks.
    ups_form s = pt_settings("1000", "1000", "1000", "1000");
    s.mixed = true;
    s.duplex = true;
    s.rows = QStringLiteral("2");
    s.cut_marks = true;
    s.bleed = QStringLiteral("9");
    s.bleed_length = QStringLiteral("5");
    s.xg = s.yg = QStringLiteral("0");
    const ups_file_values v = read_file_values(typed(s), {}, true);
    const ups_layout l = *layout_ups_page(typed(s), v, {250, 300, 0});
    ASSERT_TRUE(l.extra_rows);
    ASSERT_EQ(l.aocol, 3);
    // Fronts, backs, and an even page of a job that is not duplex (a front laid like any other).
    for (const auto& [duplex, page] : {std::pair{true, 1}, std::pair{true, 2}, std::pair{false, 2}}) {
        s.duplex = duplex;
        const ups_sheet sheet = plan_ups_sheet(typed(s), v, l, {QStringLiteral("a.pdf"), {}, page, 2});
        const auto pages = pages_of(sheet);
        ASSERT_EQ(pages.size(), 6u + 3u);
        double leftmost = 1e9, rightmost = -1e9;
        for (std::size_t i = 6; i < pages.size(); ++i) {
            leftmost = std::min(leftmost, corner_of(pages[i].matrix, 250, 300).first);
            rightmost = std::max(rightmost, corner_of(pages[i].matrix, 250, 300).first + 300);
        }
        // Every left mark of the block sits at its left end, every right mark at its right end.
        const auto strokes = strokes_of(sheet);
        int left = 0, right = 0;
        for (const ups_strokes& st : strokes) {
            for (const auto& m : st.lines) {
                if (m.y1 == m.y2 && m.y1 > 670) { // horizontal marks of the block's cells
                    if (m.x2 < m.x1) {
                        EXPECT_DOUBLE_EQ(m.x1, leftmost) << "page " << page;
                        ++left;
                    } else {
                        EXPECT_DOUBLE_EQ(m.x1, rightmost) << "page " << page;
                        ++right;
                    }
                }
            }
        }
        EXPECT_EQ(left, 2) << "page " << page;
        EXPECT_EQ(right, 2) << "page " << page;
    }
}

TEST(UpsPlan, OpaAndLMarksOnA320By450Sheet) {
    ups_form s = pt_settings("320", "450", "300", "400");
    s.unit = QStringLiteral("mm");
    s.opa = s.lmark = true;
    s.opa_dia = QStringLiteral("4");
    s.s_margin = QStringLiteral("3");
    s.t_margin = QStringLiteral("13.5");
    s.w_margin = QStringLiteral("2");
    const ups_file_values v = read_file_values(typed(s), {}, true);
    const ups_sheet sheet = plan_ups_sheet(typed(s), v, *layout_ups_page(typed(s), v, {200, 200, 0}), {});
    const generator::mark_set* opa = nullptr;
    for (const ups_item& item : sheet.items) {
        if (const auto* m = std::get_if<generator::mark_set>(&item)) {
            opa = m;
        }
    }
    ASSERT_NE(opa, nullptr);
    ASSERT_EQ(opa->fills.size(), 2u);
    EXPECT_NEAR(opa->fills[0].shapes[0].w, 11.34, 1e-9); // the white ring
    const generator::mark_shape dot = opa->fills[1].shapes[3];
    EXPECT_NEAR(dot.x, 892.92, 1e-9);
    EXPECT_NEAR(dot.y, 1231.65, 1e-9);
    EXPECT_NEAR(dot.w, 5.67, 1e-9);
    const ups_strokes l = strokes_of(sheet).back();
    ASSERT_EQ(l.lines.size(), 8u);
    EXPECT_NEAR(l.lines[2].x1, 898.59, 1e-9);
    EXPECT_NEAR(l.lines[2].x2, 898.59 - 11.34, 1e-9);
    EXPECT_NEAR(l.lines[2].y1, 38.27, 1e-9);
    EXPECT_NEAR(l.lines[4].y1, 1237.32, 1e-9);
}

TEST(UpsPlan, APlateCarriesTheSheetAndItsGripperLiftsTheGrid) {
    ups_form s = pt_settings("720", "1000", "720", "1000");
    s.unit = QStringLiteral("mm");
    s.plate = true;
    s.pl_x = QStringLiteral("1030");
    s.pl_y = QStringLiteral("800");
    s.pl_o = QStringLiteral("10");
    s.pl_g = QStringLiteral("500");
    s.columns = s.rows = QStringLiteral("1");
    const ups_file_values v = read_file_values(typed(s), {}, true);
    const ups_layout l = *layout_ups_page(typed(s), v, {200, 300, 0});
    EXPECT_DOUBLE_EQ(l.pbm, 1417.32); // the gripper, above the centred margin
    const ups_sheet sheet = plan_ups_sheet(typed(s), v, l, {});
    EXPECT_DOUBLE_EQ(sheet.width, 2919.69);
    EXPECT_DOUBLE_EQ(sheet.origin.e, (2919.69 - 2040.94) / 2); // 155 mm
    EXPECT_DOUBLE_EQ(sheet.origin.f, 28.35);
}

TEST(UpsPlan, WorkAndTurnAndTumbleTurnTheBackHalf) {
    struct turn_case {
        bool tumble, turned, head;
        int front, back, flipped_back;
    };
    const turn_case cases[] = {
        {false, false, false, 0, 0, 180},  {false, false, true, 0, 0, 180}, {false, true, false, 90, 270, 90},
        {false, true, true, 270, 90, 270}, {true, false, false, 0, 180, 0}, {true, true, true, 90, 90, 270},
    };
    const ups_form base = pt_settings("1000", "1000", "1000", "1000");
    const ups_file_values v = read_file_values(typed(base), {}, false);
    for (const turn_case& c : cases) {
        turn_layout l;
        l.w = 200;
        l.h = 300;
        l.turned = c.turned;
        l.cw = c.turned ? 300 : 200;
        l.ch = c.turned ? 200 : 300;
        l.ocol = c.tumble ? 1 : 2;
        l.orow = c.tumble ? 2 : 1;
        l.positions = {0, 1, 2};
        l.sheets = {{1, 2}};
        for (const bool flip : {false, true}) {
            ups_form s = base;
            s.head = c.head;
            s.flip_back = flip;
            const auto pages = pages_of(plan_turn_sheet(typed(s), v, l, 0, c.tumble, {}));
            ASSERT_EQ(pages.size(), 2u);
            const std::string what = std::string(c.tumble ? "tumble" : "turn") + (c.turned ? " L" : " P") +
                                     (c.head ? " head" : "") + (flip ? " flip" : "");
            EXPECT_EQ(turn_of(pages[0].matrix), c.front) << what;
            EXPECT_EQ(turn_of(pages[1].matrix), flip ? c.flipped_back : c.back) << what;
            // Each page fills its cell, whatever its turn.
            const auto corner = corner_of(pages[1].matrix, 200, 300);
            EXPECT_DOUBLE_EQ(corner.first, c.tumble ? l.plm : l.plm + l.cw + l.centre_gutter) << what;
        }
    }
}
