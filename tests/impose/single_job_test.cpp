// The single-copy job on real files: outputs re-read with qpdf and pdftotext, rendered with poppler, and the
// batch's messages, refusals and clean-up.
#include "impose/single_fixtures.h"
#include "impose/single_job.h"
#include "impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "pdf/pdf_tools.h"
#include "print/frame_fixtures.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"
#include "support/text_faces.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace single_test;
using mergix::single_form;

// The texts of a 700 pt square sheet with a 2 x 2 grid of 200 x 300 cells: columns at 150 and 350, rows (top
// down) at 350 and 50.
single_form points_sheet() {
    single_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("DejaVu Sans");
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("700");
    s.rows = s.columns = QStringLiteral("2");
    s.auto_rotate = false;
    s.auto_rotate_caption = QStringLiteral("Rotate");
    s.cut_marks = false;
    s.duplex = false;
    s.cut_stack = false;
    return s;
}

struct batch_run {
    mergix::job_result result;
    QStringList told;
    QStringList asked;
};

batch_run run_batch(const single_form& s, const QStringList& files, bool answer = true) {
    batch_run out;
    mergix::job_handlers handlers;
    handlers.ask_yes_no = [&](const QString& q) {
        out.asked << q;
        return answer;
    };
    handlers.tell = [&](const QString& m) { out.told << m; };
    // As the window starts a run: settings that are refused start none.
    const auto settings = mergix::read_single_settings(s);
    if (!settings) {
        out.result.ok = false;
        out.result.message = settings.message();
        return out;
    }
    out.result = mergix::run_job(mergix::single_job(*settings, files), handlers);
    return out;
}

QString q(const std::string& path) {
    return QString::fromStdString(path);
}

// The label each cell of output page `side` shows, row by row from the top left, "" for a blank cell.
std::vector<std::string> cell_labels(const std::string& out, int side) {
    const double cells_x[2] = {150, 350};
    const double cells_y[2] = {350, 50};
    const auto words = words_of(out, side, 700);
    std::vector<std::string> labels;
    for (std::size_t cell = 0; cell < 4; ++cell) {
        const double x = cells_x[cell % 2];
        const double y = cells_y[cell / 2];
        std::string found;
        for (const word& w : words) {
            if (w.cx() > x && w.cx() < x + 200 && w.cy() > y && w.cy() < y + 300) {
                found = w.text;
            }
        }
        labels.push_back(found);
    }
    return labels;
}

// Every cell of every side shows its page's label inside the cell, and a blank cell shows none.
void expect_cells(const std::string& out, const std::vector<std::vector<int>>& sides) {
    for (std::size_t side = 0; side < sides.size(); ++side) {
        const auto labels = cell_labels(out, static_cast<int>(side) + 1);
        for (std::size_t cell = 0; cell < 4; ++cell) {
            const int page = sides[side][cell];
            EXPECT_EQ(labels[cell], page ? "P" + std::to_string(page) : "")
                << "side " << side + 1 << " cell " << cell + 1;
        }
    }
}

struct layout_case {
    const char* repeat;
    int pages;
    bool duplex;
    std::vector<std::vector<int>> sides;
};

// Names the case in the test's name, so that a run's list says which case failed.
void PrintTo(const layout_case& c, std::ostream* os) {
    *os << c.repeat << ", " << c.pages << " pages" << (c.duplex ? ", duplex" : "");
}

class single_job_layout : public ::testing::TestWithParam<layout_case> {};

TEST_P(single_job_layout, places_every_page_in_its_cell_and_imports_it_once) {
    const layout_case& c = GetParam();
    const std::string folder = fresh_folder("layout");
    const std::string in = folder + "/book.pdf";
    make_labelled(in, same_pages(c.pages));
    single_form s = points_sheet();
    s.repeat = QString::fromLatin1(c.repeat);
    s.duplex = c.duplex;
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "Vorozad PDF book_single.pdf created.");
    const std::string out = folder + "/book_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    const pdf_facts f = facts_of(out);
    ASSERT_EQ(f.pages, static_cast<int>(c.sides.size()));
    for (const auto& size : f.sizes) {
        EXPECT_EQ(size, (std::pair<double, double>{700, 700}));
    }
    EXPECT_LE(f.forms, c.pages);
    expect_cells(out, c.sides);
}

INSTANTIATE_TEST_SUITE_P(
    orders, single_job_layout,
    ::testing::Values(
        layout_case{"Repeat Off", 10, false, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 0, 0}}},
        layout_case{"Repeat On", 10, true, {{1, 3, 5, 7}, {4, 2, 8, 6}, {9, 1, 3, 5}, {2, 10, 6, 4}}},
        layout_case{"Column Wise", 3, false, {{1, 2, 1, 2}, {3, 1, 3, 1}, {2, 3, 2, 3}}},
        layout_case{"Row Wise", 2, false, {{1, 1, 2, 2}}},
        // An odd duplex page count: the last page has a blank back, and only the last sheet
        // is partly blank.
        layout_case{"Column Wise",
                    9,
                    true,
                    {{1, 3, 1, 3}, {4, 2, 4, 2}, {5, 7, 5, 7}, {8, 6, 8, 6}, {9, 1, 9, 1}, {2, 0, 2, 0}}}));

// Duplex in every repeat order that fills the last sheet with copies: every front keeps its own back. Read
// back from the printed sheets: behind the front cell of page p (same row, other column once turned over)
// lies page p + 1, or nothing behind an odd last page.
TEST(single_job, duplex_repeats_keep_every_front_with_its_own_back) {
    struct pair_case {
        const char* repeat;
        int pages;
        int sides;
    };
    for (const pair_case& c :
         {pair_case{"Repeat On", 17, 6}, pair_case{"Repeat On", 10, 4}, pair_case{"Column Wise", 17, 10},
          pair_case{"Row Wise", 17, 10}, pair_case{"Row Wise", 10, 10}}) {
        SCOPED_TRACE(std::string(c.repeat) + " " + std::to_string(c.pages));
        const std::string folder = fresh_folder("pairs_" + std::to_string(c.pages));
        const std::string in = folder + "/book.pdf";
        make_labelled(in, same_pages(c.pages));
        single_form s = points_sheet();
        s.repeat = QString::fromLatin1(c.repeat);
        s.duplex = true;
        const batch_run r = run_batch(s, {q(in)});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = folder + "/book_single.pdf";
        ASSERT_TRUE(qpdf_clean(out));
        ASSERT_EQ(facts_of(out).pages, c.sides);
        std::set<std::string> seen;
        for (int front = 1; front < c.sides; front += 2) {
            const auto fronts = cell_labels(out, front);
            const auto backs = cell_labels(out, front + 1);
            for (std::size_t cell = 0; cell < 4; ++cell) {
                const std::string& back = backs[cell ^ 1];
                SCOPED_TRACE("sheet " + std::to_string(front / 2 + 1) + " cell " + std::to_string(cell + 1));
                ASSERT_FALSE(fronts[cell].empty());
                const int p = std::stoi(fronts[cell].substr(1));
                EXPECT_EQ(p % 2, 1);
                EXPECT_EQ(back, p < c.pages ? "P" + std::to_string(p + 1) : "");
                seen.insert(fronts[cell]);
                seen.insert(back);
            }
        }
        seen.erase("");
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.pages));
    }
}

TEST(single_job, pages_of_every_rotation_keep_their_shape) {
    const std::string folder = fresh_folder("rotations");
    const std::string in = folder + "/mixed.pdf";
    // Each shown 200 x 300: upright, landscape media turned by 90, 180, -90 and 270.
    make_labelled(in, {{200, 300, 0}, {300, 200, 90}, {200, 300, 180}, {300, 200, -90}, {300, 200, 270}});
    single_form s = points_sheet();
    s.repeat = QStringLiteral("Repeat On");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/mixed_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    // A label's box in the output is the box the input shows: turned, never stretched.
    for (int page = 1; page <= 5; ++page) {
        const auto shown = words_of(in, page, 300);
        ASSERT_EQ(shown.size(), 1u);
        const int side = page <= 4 ? 1 : 2;
        bool found = false;
        for (const word& w : words_of(out, side, 700)) {
            if (w.text == shown[0].text) {
                found = true;
                EXPECT_NEAR(w.right - w.left, shown[0].right - shown[0].left, 0.6) << w.text;
                EXPECT_NEAR(w.top - w.bottom, shown[0].top - shown[0].bottom, 0.6) << w.text;
            }
        }
        EXPECT_TRUE(found) << "P" << page;
    }
}

// A page of 200 x 300 shown, whose crop box lies off the media box's origin: white inside the crop box on a
// gray media box, a black square at the crop box's lower left, a gray one at its upper right and a bar at its
// lower right (before /Rotate).
pdftest::PageSpec cropped_page(int rotate, double cx, double cy) {
    const bool quarter = rotate % 180 != 0;
    const double w = quarter ? 300 : 200, h = quarter ? 200 : 300;
    const auto n = [](double v) { return std::to_string(v); };
    pdftest::PageSpec p;
    p.media = "[0 0 " + n(cx + w + 70) + " " + n(cy + h + 50) + "]";
    p.crop = "[" + n(cx) + " " + n(cy) + " " + n(cx + w) + " " + n(cy + h) + "]";
    p.rotate = rotate;
    p.content = "0.3 g 0 0 " + n(cx + w + 70) + " " + n(cy + h + 50) + " re f 1 g " + n(cx) + " " + n(cy) +
                " " + n(w) + " " + n(h) + " re f 0 g " + n(cx) + " " + n(cy) + " 40 40 re f 0.5 g " +
                n(cx + w - 40) + " " + n(cy + h - 40) + " 40 40 re f 0 g " + n(cx + w - 30) + " " + n(cy) +
                " 30 10 re f";
    return p;
}

TEST(single_job, turned_pages_with_offset_crop_boxes_show_in_their_cells_as_a_viewer_shows_them) {
    const std::string folder = fresh_folder("crop_turns");
    const std::string in =
        pdftest::pages_pdf("crop_turns/book.pdf",
                           {cropped_page(0, 30, 20), cropped_page(90, 30, 20), cropped_page(180, 30, 20),
                            cropped_page(270, 30, 20), cropped_page(-90, 30, 20), cropped_page(0, 10, 5)});
    single_form s = points_sheet();
    s.repeat = QStringLiteral("Repeat Off");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/book_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    // Cells from the top left, row by row; render rows counted from the top.
    const int xs[2] = {150, 350}, tops[2] = {50, 350};
    for (int page = 1; page <= 6; ++page) {
        const int cell = (page - 1) % 4;
        const pdftest::Pixmap sheet = pdftest::render(out, (page - 1) / 4 + 1);
        pdftest::Pixmap got;
        got.width = 200;
        got.height = 300;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 200; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    got.rgb.push_back(sheet.channel(xs[cell % 2] + x, tops[cell / 2] + y, ch));
                }
            }
        }
        EXPECT_LT(pdftest::mismatch(got, pdftest::render(in, page)), 0.002) << "page " << page;
    }
}

TEST(single_job, pages_in_user_units_are_laid_out_at_their_size_in_points) {
    // The same pages drawn in units of 2 pt and in points: the sheets are the same.
    const std::string folder = fresh_folder("user_units");
    std::vector<pdftest::PageSpec> in_units, in_points;
    for (const int rotate : {0, 90, -90, 180}) {
        pdftest::PageSpec p = cropped_page(rotate, 30, 20);
        pdftest::PageSpec u = p;
        const auto half = [](const std::string& box) {
            std::istringstream in(box.substr(1));
            double v[4];
            in >> v[0] >> v[1] >> v[2] >> v[3];
            return "[" + std::to_string(v[0] / 2) + " " + std::to_string(v[1] / 2) + " " +
                   std::to_string(v[2] / 2) + " " + std::to_string(v[3] / 2) + "]";
        };
        u.media = half(p.media);
        u.crop = half(p.crop);
        u.content = "0.5 0 0 0.5 0 0 cm " + p.content;
        u.extra = " /UserUnit 2";
        in_units.push_back(u);
        in_points.push_back(p);
    }
    const std::string units = pdftest::pages_pdf("user_units/units.pdf", in_units);
    const std::string points = pdftest::pages_pdf("user_units/points.pdf", in_points);
    single_form s = points_sheet();
    s.repeat = QStringLiteral("Repeat Off");
    const batch_run r = run_batch(s, {q(units), q(points)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string a = folder + "/units_single.pdf", b = folder + "/points_single.pdf";
    ASSERT_TRUE(qpdf_clean(a));
    EXPECT_EQ(facts_of(a).sizes, facts_of(b).sizes);
    const pdftest::Pixmap got = pdftest::render_mupdf(a, 1), expected = pdftest::render_mupdf(b, 1);
    EXPECT_EQ(got.width, 700);
    EXPECT_LT(pdftest::mismatch(got, expected), 0.002);
}

TEST(single_job, what_the_annotations_of_a_page_print_is_in_its_cell) {
    // One page turned by 90, shown 400 x 300, in the first cell of a 1000 pt sheet.
    const std::string folder = fresh_folder("annotated");
    const std::string in = ups_test::annotated_pdf("annotated/form.pdf", 90, true);
    single_form s = points_sheet();
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("1000");
    s.repeat = QStringLiteral("Repeat Off");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/form_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    EXPECT_EQ(pdftest::objects_with(out, "/Type", "/Annot"), 0);
    const std::string text = pdftest::page_text(out, 1);
    for (const char* word : {"FILLED", "ON", "STAMP", "BODY"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    for (const char* word : {"NOPRINT", "HIDDEN", "OFF"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
    // The page's cell, cut out of the sheet, is the page as a viewer shows what it prints.
    const std::string printed = ups_test::annotated_pdf("annotated/printed.pdf", 90, false);
    const auto cells = ups_test::placements(out, 1);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].w, 400, 0.01);
    EXPECT_NEAR(cells[0].h, 300, 0.01);
    const int left = static_cast<int>(std::lround(cells[0].x)),
              top = static_cast<int>(std::lround(1000 - cells[0].y - 300));
    const pdftest::Pixmap sheet = pdftest::render(out, 1);
    pdftest::Pixmap cell{400, 300, {}};
    for (int y = 0; y < 300; ++y) {
        const auto row = sheet.rgb.begin() + (static_cast<std::ptrdiff_t>(top + y) * sheet.width + left) * 3;
        cell.rgb.insert(cell.rgb.end(), row, row + 400 * 3);
    }
    EXPECT_LT(pdftest::mismatch(cell, pdftest::render(printed, 1)), 0.002);
}

TEST(single_job, pages_of_one_size_with_crop_boxes_at_other_origins_run_together) {
    // Both A5: the second crop box starts 0.08 pt in, its width a hair over 419.53 in binary.
    const std::string folder = fresh_folder("a5");
    pdftest::PageSpec a, b;
    a.media = b.media = "[0 0 500 650]";
    a.crop = "[0 0 419.53 595.28]";
    b.crop = "[0.08 0 419.61 595.28]";
    const std::string in = pdftest::pages_pdf("a5/pair.pdf", {a, b});
    single_form s = points_sheet();
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("1300");
    s.repeat = QStringLiteral("Repeat Off");
    const batch_run r = run_batch(s, {q(in)});
    EXPECT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_TRUE(QFile::exists(q(folder + "/pair_single.pdf")));
}

TEST(single_job, stack_files_take_their_sides_in_the_stack_folder) {
    const std::string folder = fresh_folder("stacks");
    const std::string in = folder + "/leaflet.pdf";
    make_labelled(in, same_pages(7));
    single_form s = points_sheet();
    s.rows = s.columns = QStringLiteral("1");
    s.pages_per_stack = QStringLiteral("3");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "Folder Variable Pages from leaflet created with 3 PDFs.");
    const std::string stacks = folder + "/Variable Pages from leaflet";
    EXPECT_EQ(listing(stacks), (std::vector<std::string>{"leaflet_1.pdf", "leaflet_2.pdf", "leaflet_3.pdf"}));
    const int expected[3] = {3, 3, 1};
    for (int i = 0; i < 3; ++i) {
        const std::string file = stacks + "/leaflet_" + std::to_string(i + 1) + ".pdf";
        ASSERT_TRUE(qpdf_clean(file));
        EXPECT_EQ(facts_of(file).pages, expected[i]);
    }
    // A second run asks before the folder is replaced; No leaves it as it is.
    const batch_run again = run_batch(s, {q(in)}, false);
    ASSERT_EQ(again.asked.size(), 1);
    EXPECT_TRUE(again.asked[0].startsWith("Over write "));
    EXPECT_EQ(listing(stacks).size(), 3u);
    // Yes replaces it: two stacks now, and nothing of the earlier run stays.
    s.pages_per_stack = QStringLiteral("4");
    const batch_run yes = run_batch(s, {q(in)}, true);
    ASSERT_TRUE(yes.result.ok) << yes.result.message.toStdString();
    EXPECT_EQ(listing(stacks), (std::vector<std::string>{"leaflet_1.pdf", "leaflet_2.pdf"}));
    EXPECT_EQ(facts_of(stacks + "/leaflet_2.pdf").pages, 3);
    // A run that fails on a full disk leaves the folder as it was; a first one leaves none.
    s.pages_per_stack = QStringLiteral("2");
    const std::vector<std::string> beside = listing(folder);
    {
        const mergix_test::file_size_limit full_disk(300);
        EXPECT_FALSE(run_batch(s, {q(in)}, true).result.ok);
    }
    EXPECT_EQ(listing(stacks), (std::vector<std::string>{"leaflet_1.pdf", "leaflet_2.pdf"}));
    EXPECT_EQ(facts_of(stacks + "/leaflet_2.pdf").pages, 3);
    EXPECT_EQ(listing(folder), beside);
    std::filesystem::remove_all(stacks);
    {
        const mergix_test::file_size_limit full_disk(300);
        EXPECT_FALSE(run_batch(s, {q(in)}, true).result.ok);
    }
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"leaflet.pdf"}));
}

// With duplex a stack file holds whole sheets: an odd stack size, which would part fronts from their backs,
// is refused before anything is written, and an even one backs every front with its own page.
TEST(single_job, duplex_stacks_hold_whole_sheets) {
    const std::string folder = fresh_folder("duplex_stacks");
    const std::string in = folder + "/cards.pdf";
    make_labelled(in, same_pages(16));
    single_form s = points_sheet();
    s.duplex = true;
    s.cut_stack = true;
    for (const char* odd : {"1", "3"}) {
        s.pages_per_stack = QString::fromLatin1(odd);
        const batch_run r = run_batch(s, {q(in)});
        EXPECT_FALSE(r.result.ok) << odd;
        EXPECT_EQ(r.result.message,
                  "With Duplex, Pages per stack must be an even number, so that every stack "
                  "holds whole sheets, each front with its own back.");
    }
    EXPECT_EQ(listing(folder), std::vector<std::string>{"cards.pdf"});
    s.pages_per_stack = QStringLiteral("2");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "Folder Variable Pages from cards created with 2 PDFs.");
    const std::string stacks = folder + "/Variable Pages from cards";
    // Cells top left, top right, bottom left, bottom right; a back's rows run from its right.
    expect_cells(stacks + "/cards_1.pdf", {{1, 3, 5, 7}, {4, 2, 8, 6}});
    expect_cells(stacks + "/cards_2.pdf", {{9, 11, 13, 15}, {12, 10, 16, 14}});
    EXPECT_EQ(facts_of(stacks + "/cards_2.pdf").pages, 2);
}

TEST(single_job, a_batch_reports_each_failed_file_and_leaves_it_without_output) {
    const std::string folder = fresh_folder("batch");
    make_labelled(folder + "/a.pdf", same_pages(4));
    make_labelled(folder + "/c.pdf", same_pages(4));
    make_labelled(folder + "/mixed.pdf", {{200, 300, 0}, {200.01, 300, 0}});
    QFile broken(q(folder + "/broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4\nnot really\n");
    broken.close();
    // A page without a media box, or with one of no size, has no size to lay out: the refusal says so,
    // rather than that the pages differ.
    pdftest::PageSpec sized, no_box, no_size;
    sized.media = "[0 0 200 300]";
    no_box.media.clear();
    no_size.media = "[0 0 0 0]";
    const std::string nobox = pdftest::pages_pdf("batch/nobox.pdf", {sized, no_box});
    const std::string zero = pdftest::pages_pdf("batch/zero.pdf", {no_size, sized});
    const single_form s = points_sheet();
    const batch_run r = run_batch(s, {q(folder + "/a.pdf"), q(folder + "/broken.pdf"),
                                      q(folder + "/mixed.pdf"), q(nobox), q(zero), q(folder + "/c.pdf")});
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.result.message, "2 files vorozad for single copy.");
    ASSERT_EQ(r.told.size(), 4);
    EXPECT_TRUE(r.told[0].contains("broken.pdf")) << r.told[0].toStdString();
    EXPECT_EQ(r.told[1],
              "mixed.pdf: Cannot voroza pages with different page sizes. Please use Scale of Resize "
              "module to set it right.");
    EXPECT_EQ(r.told[2], "nobox.pdf: the size of page 2 cannot be read (it has no media box).");
    EXPECT_EQ(r.told[3], "zero.pdf: the size of page 1 cannot be read (its media box has no size).");
    EXPECT_EQ(listing(folder),
              (std::vector<std::string>{"a.pdf", "a_single.pdf", "broken.pdf", "c.pdf", "c_single.pdf",
                                        "mixed.pdf", "nobox.pdf", "zero.pdf"}));
    // When the last file fails there is no closing message.
    const batch_run last = run_batch(s, {q(folder + "/a.pdf"), q(folder + "/mixed.pdf")});
    EXPECT_TRUE(last.result.message.isEmpty());
    EXPECT_EQ(last.told.size(), 1);
    // When every file fails the end says so; a file alone ends with its own message.
    const batch_run none = run_batch(s, {q(folder + "/broken.pdf"), q(folder + "/mixed.pdf")});
    EXPECT_FALSE(none.result.ok);
    EXPECT_EQ(none.told.size(), 2);
    EXPECT_EQ(none.result.message, "None of the 2 files was vorozad.");
    const batch_run alone = run_batch(s, {q(folder + "/mixed.pdf")});
    EXPECT_FALSE(alone.result.ok);
    EXPECT_TRUE(alone.told.isEmpty());
    EXPECT_EQ(alone.result.message.left(10), "mixed.pdf:");
    // A declined question ends that file quietly.
    make_labelled(folder + "/three.pdf", same_pages(3));
    const batch_run declined = run_batch(s, {q(folder + "/three.pdf")}, false);
    EXPECT_EQ(declined.asked, QStringList{"Add 1 pages at end and proceed ?"});
    EXPECT_TRUE(declined.told.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/three_single.pdf"));
}

TEST(single_job, refuses_before_writing) {
    const std::string folder = fresh_folder("refusals");
    make_labelled(folder + "/x.pdf", same_pages(4));
    make_labelled(folder + "/x_single.pdf", same_pages(4));
    const std::string before = run("md5sum '" + folder + "/x_single.pdf'");
    // The output of x.pdf is another input of the batch: nothing is written.
    const batch_run clash = run_batch(points_sheet(), {q(folder + "/x_single.pdf"), q(folder + "/x.pdf")});
    EXPECT_FALSE(clash.result.ok);
    EXPECT_EQ(run("md5sum '" + folder + "/x_single.pdf'"), before);
    EXPECT_FALSE(std::filesystem::exists(folder + "/x_single_single.pdf"));

    struct refusal {
        void (*change)(single_form&);
        const char* message;
    };
    const refusal refusals[] = {
        {[](single_form& s) { s.prt_ht = QStringLiteral("0"); }, "Please specify Sheet size and Print area"},
        {[](single_form& s) { s.prt_wd = QStringLiteral("701"); }, "Improper Print area"},
        {[](single_form& s) {
             s.cut_marks = true;
             s.cut_mark_color = QStringLiteral("S-Gold");
         },
         "Please choose a printing colour for the cut marks."},
        {[](single_form& s) {
             s.cut_marks = true;
             s.cut_mark_color.clear();
         },
         "Please choose a printing colour for the cut marks."},
        {[](single_form& s) {
             s.auto_sheet = true;
             s.rows.clear();
         },
         "Auto Page Size requires both rows and columns to be specified."},
        {[](single_form& s) {
             s.fit_page = true;
             s.no_pg = QStringLiteral("0");
         },
         "Please enter the number of sheets to fit to."},
        // Copies and cut marks stay on the 700 pt sheet, whose 2 x 2 grid is 400 x 600.
        {[](single_form& s) { s.columns = QStringLiteral("4"); }, "x.pdf: Sheet size is small."},
        {[](single_form& s) { s.left_margin = QStringLiteral("301"); },
         "x.pdf: Copies would lie off the sheet: please check the margins and gutters."},
        {[](single_form& s) {
             s.duplex = true;
             s.left_margin = QStringLiteral("350");
         },
         "x.pdf: Copies would lie off the sheet: please check the margins and gutters."},
        {[](single_form& s) { s.xg = QStringLiteral("301"); }, "x.pdf: Sheet size is small."},
        {[](single_form& s) {
             s.xg = QStringLiteral("250,5");
             s.left_margin = QStringLiteral("60");
         },
         "x.pdf: Copies would lie off the sheet: please check the margins and gutters."},
        {[](single_form& s) { s.bottom_margin = QStringLiteral("101"); },
         "x.pdf: Copies would lie off the sheet: please check the margins and gutters."},
        // The copies fit the sheet; only their marks do not.
        {[](single_form& s) {
             s.cut_marks = true;
             s.bleed_length = QStringLiteral("60");
         },
         "x.pdf: Cut marks would lie off the sheet: please check the margins, gutters and cut marks."},
        {[](single_form& s) {
             s.cut_marks = true;
             s.bleed_length = QStringLiteral("20");
             s.bottom_margin = QStringLiteral("10");
         },
         "x.pdf: Cut marks would lie off the sheet: please check the margins, gutters and cut marks."},
    };
    for (const refusal& r : refusals) {
        single_form s = points_sheet();
        r.change(s);
        const batch_run out = run_batch(s, {q(folder + "/x.pdf")});
        EXPECT_FALSE(out.result.ok);
        EXPECT_EQ(out.result.message, r.message);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/x_single_single.pdf"));
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"x.pdf", "x_single.pdf"}));
}

// A stack folder the job could not replace, a symbolic link of any kind at its name or a name past the file
// system's limit, is refused before any question about the job (here: pages to add) and before anything
// is written; nothing a link leads to, nor the link, changes.
TEST(single_job, a_stack_folder_it_cannot_replace_is_refused_before_any_question) {
    single_form s = points_sheet();
    s.pages_per_stack = QStringLiteral("1");
    for (const frame_test::folder_link_case& c : frame_test::folder_link_cases()) {
        SCOPED_TRACE(c.kind);
        const std::string home = fresh_folder("stack_links");
        const std::string in = home + "/leaflet.pdf";
        make_labelled(in, same_pages(7));
        const std::string target = c.make(home + "/Variable Pages from leaflet", home);
        const std::string before = frame_test::snapshot(home);
        const batch_run r = run_batch(s, {q(in)}, true);
        EXPECT_TRUE(r.asked.isEmpty()) << r.asked.join(" | ").toStdString();
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message,
                  "Unable to write Variable Pages from leaflet: it is a link to " + q(target) + ".");
        EXPECT_EQ(frame_test::snapshot(home), before);
    }
    const std::string home = fresh_folder("stack_name");
    const std::string in = home + "/" + std::string(240, 'n') + ".pdf";
    make_labelled(in, same_pages(7));
    const batch_run r = run_batch(s, {q(in)}, true);
    EXPECT_TRUE(r.asked.isEmpty()) << r.asked.join(" | ").toStdString();
    EXPECT_EQ(r.result.message, "Unable to create the folder " +
                                    q(home + "/Variable Pages from " + std::string(240, 'n')) +
                                    ": the name is too long.");
    EXPECT_EQ(listing(home).size(), 1u);
}

// The darkest gray of the 3 x 3 pixels around (x, y) points of a 144 dpi gray render of page 1.
int darkest(const QImage& image, double x, double y) {
    int value = 255;
    const int px = static_cast<int>(x * 2);
    const int py = static_cast<int>((700 - y) * 2);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            value = std::min(value, qGray(image.pixel(px + dx, py + dy)));
        }
    }
    return value;
}

// A job description in a font that lacks some of its characters tells them in the closing message, and a
// family that is not installed is told with the family set in its place.
TEST(single_job, the_description_tells_the_characters_its_font_lacks_and_its_stand_in) {
    const std::string folder = fresh_folder("description_fonts");
    const std::string in = folder + "/\u0414\u043E\u0433 \u5408\u540C.pdf";
    make_labelled(in, same_pages(2));
    single_form s = points_sheet();
    s.default_font = QStringLiteral("Frutiger Nowhere");
    s.job_desc = QString::fromUtf8("[filename] \u2713 [pageof]");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const QString message = r.result.message;
    EXPECT_NE(
        message.indexOf(QStringLiteral(". Font Frutiger Nowhere is not installed; its text is set in ")), -1)
        << message.toStdString();
    EXPECT_TRUE(message.contains(QRegularExpression(QString::fromUtf8(
        " has no glyph for \"\u5408\" \\(U\\+5408\\), \"\u540C\" \\(U\\+540C\\)(, \"\u2713\" "
        "\\(U\\+2713\\))?; they print as empty boxes\\.$"))))
        << message.toStdString();
}

// A description font whose outlines are blank is told by name in the closing message, and another
// family's face draws the description.
TEST(text_faces, a_damaged_description_font_is_told_and_stood_in_for) {
    SKIP_WITHOUT_TEXT_FACES(false);
    const std::string folder = fresh_folder("damaged_font");
    const std::string in = folder + "/card.pdf";
    make_labelled(in, same_pages(2));
    single_form s = points_sheet();
    s.default_font = QStringLiteral("Hollow Sans");
    s.job_desc = QStringLiteral("JOB [filename] [pageof]");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_TRUE(r.result.message.contains(QRegularExpression(
        QStringLiteral("\\. Font Hollow Sans Book is damaged; its text is set in \\S.*\\.$"))))
        << r.result.message.toStdString();
    const std::string out = folder + "/card_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    EXPECT_NE(pdftest::page_text(out, 1).find("JOB card.pdf"), std::string::npos)
        << pdftest::page_text(out, 1);
}

TEST(single_job, cut_marks_and_the_job_description_sit_outside_the_grid) {
    const std::string folder = fresh_folder("marks");
    const std::string in = folder + "/card.pdf";
    make_labelled(in, same_pages(4));
    single_form s = points_sheet();
    s.cut_marks = true;
    s.bleed = QStringLiteral("0");
    s.bleed_length = QStringLiteral("20");
    s.bleed_offset = QStringLiteral("5");
    s.job_desc = QStringLiteral("JOB [filename] [pageof]");
    s.job_location = 1;
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/card_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    run("pdftoppm -r 144 -gray -singlefile '" + out + "' '" + folder + "/render'");
    const QImage image(q(folder + "/render.pgm"));
    ASSERT_FALSE(image.isNull());
    // The top-left cell (150, 350, 200 x 300): ticks left of its left edge and above its top edge.
    EXPECT_LT(darkest(image, 135, 650), 128);
    EXPECT_LT(darkest(image, 135, 350), 128);
    EXPECT_LT(darkest(image, 150, 665), 128);
    // No tick on the inner edges without "Inner".
    EXPECT_GT(darkest(image, 340, 650), 200);
    // "Bottom Right": the text ends 25 pt left of the grid's right edge, below the marks under the grid.
    const auto words = words_of(out, 1, 700);
    ASSERT_EQ(words.size(), 4u + 5u);
    const word& last = words.back();
    EXPECT_EQ(last.text, "1");
    EXPECT_NEAR(last.right, 550 - 25, 1.5);
    EXPECT_LT(last.top, 50 - 25);
    EXPECT_EQ(words[words.size() - 4].text, "card.pdf");
}

} // namespace

namespace {

// The input pages in one solid cyan, bleed included.
void make_solid(const std::string& path, int pages, double w, double h) {
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(path).ok());
    for (int i = 0; i < pages; ++i) {
        ASSERT_TRUE(doc.append_page().ok());
        ASSERT_TRUE(doc.set_page_width(w).ok());
        ASSERT_TRUE(doc.set_page_height(h).ok());
        const double cyan[] = {1, 0, 0, 0};
        ASSERT_TRUE(doc.set_fill_color(cyan).ok());
        ASSERT_TRUE(doc.rectangle(0, 0, w, h, pdf::fill_mode::fill).ok());
    }
    ASSERT_TRUE(doc.close_file().ok());
}

QImage render(const std::string& pdf, const std::string& folder) {
    run("pdftoppm -r 144 -singlefile '" + pdf + "' '" + folder + "/render'");
    return QImage(QString::fromStdString(folder + "/render.ppm"));
}

bool inked(const QImage& image, double x, double y) {
    return qGray(image.pixel(static_cast<int>(x * 2), static_cast<int>((700 - y) * 2))) < 230;
}

// The operators of page 1's content, in order.
std::vector<std::string> content_operators(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    auto page = QPDFPageDocumentHelper(q).getAllPages().at(0);
    struct collect : QPDFObjectHandle::ParserCallbacks {
        std::vector<std::string> ops;
        void handleObject(QPDFObjectHandle o) override {
            if (o.isOperator()) {
                ops.push_back(o.getOperatorValue());
            }
        }
        void handleEOF() override {}
    } c;
    page.parseContents(&c);
    return c.ops;
}

// The straight strokes page `page` of `path` draws itself (its forms left out), in page coordinates, each
// rounded to 0.01 pt: the line segments of its m and l operators under the cm in force.
std::set<std::array<double, 4>> page_segments(const std::string& path, int page) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFPageObjectHelper p(QPDFPageDocumentHelper(pdf).getAllPages().at(static_cast<std::size_t>(page - 1)));
    struct walker : QPDFObjectHandle::ParserCallbacks {
        std::vector<std::array<double, 6>> stack{{1, 0, 0, 1, 0, 0}};
        std::vector<double> numbers;
        double x = 0, y = 0;
        std::set<std::array<double, 4>> out;
        std::pair<double, double> at(double u, double v) const {
            const auto& m = stack.back();
            return {m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]};
        }
        static double r2(double v) { return std::round(v * 100) / 100; }
        void handleObject(QPDFObjectHandle o) override {
            if (o.isNumber()) {
                numbers.push_back(o.getNumericValue());
                return;
            }
            if (o.isOperator()) {
                const std::string op = o.getOperatorValue();
                if (op == "q") {
                    stack.push_back(stack.back());
                } else if (op == "Q" && stack.size() > 1) {
                    stack.pop_back();
                } else if (op == "cm" && numbers.size() == 6) {
                    const auto& m = stack.back();
                    const auto& n = numbers;
                    stack.back() = {n[0] * m[0] + n[1] * m[2],        n[0] * m[1] + n[1] * m[3],
                                    n[2] * m[0] + n[3] * m[2],        n[2] * m[1] + n[3] * m[3],
                                    n[4] * m[0] + n[5] * m[2] + m[4], n[4] * m[1] + n[5] * m[3] + m[5]};
                } else if (op == "m" && numbers.size() == 2) {
                    x = numbers[0];
                    y = numbers[1];
                } else if (op == "l" && numbers.size() == 2) {
                    const auto [x1, y1] = at(x, y);
                    const auto [x2, y2] = at(numbers[0], numbers[1]);
                    out.insert({r2(x1), r2(y1), r2(x2), r2(y2)});
                    x = numbers[0];
                    y = numbers[1];
                }
            }
            numbers.clear();
        }
        void handleEOF() override {}
    } w;
    p.parseContents(&w);
    return w.out;
}

TEST(single_job, cut_fold_and_spine_ticks_stand_on_the_outer_edges_of_the_grid) {
    const std::string folder = fresh_folder("ticks");
    const std::string in = folder + "/card.pdf";
    make_labelled(in, same_pages(4));
    single_form s = points_sheet();
    s.cut_marks = true;
    s.bleed = QStringLiteral("10");
    s.bleed_length = QStringLiteral("10");
    s.bleed_offset = QStringLiteral("3");
    s.fold_v = QStringLiteral("2.9");
    s.spine = QStringLiteral("5");
    for (const bool top_down : {true, false}) {
        SCOPED_TRACE(top_down ? "top down" : "bottom up");
        s.top_down = top_down;
        const batch_run r = run_batch(s, {q(in)});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto segments = page_segments(folder + "/card_single.pdf", 1);
        // The grid: columns at 150 and 350, rows at 50 and 350, cells 200 x 300; the trim 10 inside.
        std::set<std::array<double, 4>> expected;
        for (const double x0 : {150.0, 350.0}) {
            for (const double y0 : {50.0, 350.0}) {
                const bool left = x0 == 150, bottom = y0 == 50;
                const double side_x = left ? x0 - 3 : x0 + 200 + 3,
                             side_end = left ? side_x - 10 : side_x + 10;
                for (const double h : {10.0, 290.0, 10 + 280.0 / 3, 10 + 2 * 280.0 / 3}) {
                    expected.insert({side_x, std::round((y0 + h) * 100) / 100, side_end,
                                     std::round((y0 + h) * 100) / 100});
                }
                const double end_y = bottom ? y0 - 3 : y0 + 300 + 3,
                             end_end = bottom ? end_y - 10 : end_y + 10;
                for (const double w : {10.0, 190.0, 100 - 2.5, 100 + 2.5, 100 - 25.18, 100 + 25.18}) {
                    expected.insert({x0 + w, end_y, x0 + w, end_end});
                }
            }
        }
        EXPECT_EQ(segments, expected);
    }
}

TEST(single_job, the_bleed_shows_on_the_grid_outer_edges_only) {
    const std::string folder = fresh_folder("bleed");
    const std::string in = folder + "/bleed.pdf";
    make_solid(in, 4, 220, 320);
    single_form s = points_sheet();
    s.cut_marks = true;
    s.ext_bleed = true;
    s.bleed = QStringLiteral("10");
    s.bleed_length = QStringLiteral("0");
    s.xg = s.yg = QStringLiteral("20");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/bleed_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    const QImage image = render(out, folder);
    ASSERT_FALSE(image.isNull());
    // Cells of 200 x 300 at x 140 and 360, y 40 and 360, 20 pt apart.
    EXPECT_TRUE(inked(image, 135, 500));  // beyond the left edge of the grid
    EXPECT_TRUE(inked(image, 565, 500));  // beyond its right edge
    EXPECT_TRUE(inked(image, 250, 665));  // above its top
    EXPECT_TRUE(inked(image, 250, 35));   // below its bottom
    EXPECT_FALSE(inked(image, 350, 500)); // in the gutter between the columns
    EXPECT_FALSE(inked(image, 250, 350)); // in the gutter between the rows
    EXPECT_FALSE(inked(image, 125, 500)); // past the bleed
}

TEST(single_job, sheet_furniture_and_marks_stand_where_a_press_needs_them) {
    const std::string folder = fresh_folder("furniture");
    const std::string in = folder + "/job.pdf";
    make_labelled(in, same_pages(4));
    single_form s = points_sheet();
    s.cut_marks = true;
    s.bleed_length = QStringLiteral("10");
    s.opa = true;
    s.sh_wd = s.sh_ht = QStringLiteral("700");
    s.opa_dia = QStringLiteral("11.34");
    s.s_margin = QStringLiteral("8.5");
    s.t_margin = QStringLiteral("35.43");
    s.w_margin = QStringLiteral("5.67");
    s.side_lay = true;
    s.r_mark = true;
    s.sheet_outline = true;
    s.sheet_centre = true;
    s.top_strip = true;
    s.plate_desc = QStringLiteral("PLATE [page]");
    s.plate_desc_size = QStringLiteral("12");
    // On a plate of 800 x 850 the sheet stands 50 in from the left and 100 up, with room for the scales.
    s.plate = true;
    s.pl_x = 800;
    s.pl_y = 850;
    s.pl_o = 100;
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/job_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    // A line width is never set while a path is being built.
    bool in_path = false;
    for (const std::string& op : content_operators(out)) {
        if (op == "m" || op == "re" || op == "l" || op == "c") {
            in_path = true;
        } else if (op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" ||
                   op == "B*" || op == "b" || op == "b*" || op == "n") {
            in_path = false;
        } else {
            EXPECT_FALSE(in_path && op == "w") << "line width set inside a path";
        }
    }
    // The side-lay scales' twelve labels and the plate's letters and description.
    std::string text;
    const pdf_facts facts = facts_of(out);
    ASSERT_EQ(facts.sizes.at(0), (std::pair<double, double>{800, 850}));
    for (const word& w : words_of(out, 1, 850)) {
        text += w.text + " ";
    }
    for (const char* label : {"0.0", "4.0", "8.0", "0.5", "4.5", "8.5", "PLATE"}) {
        EXPECT_NE(text.find(std::string(label) + " "), std::string::npos) << label;
    }
    std::string squashed = text;
    std::erase(squashed, ' ');
    EXPECT_NE(squashed.find("CMYK"), std::string::npos) << text;
    // The OPA dot at (S + R, T + R) is black in its white ring.
    const QImage image = render(out, folder);
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(
        qGray(image.pixel(static_cast<int>((50 + 14.17) * 2), static_cast<int>((850 - 100 - 41.1) * 2))), 60);
    EXPECT_GT(
        qGray(image.pixel(static_cast<int>((50 + 14.17 + 8) * 2), static_cast<int>((850 - 100 - 41.1) * 2))),
        200);
}

TEST(single_job, outputs_are_named_after_the_input_without_its_final_extension) {
    const struct {
        const char* input;
        const char* output;
        const char* folder;
        const char* stack;
    } names[] = {
        {"/w/report.pdf", "/w/report_single.pdf", "/w/Variable Pages from report",
         "/w/Variable Pages from report/report_2.pdf"},
        {"/w/report.PDF", "/w/report_single.pdf", "/w/Variable Pages from report",
         "/w/Variable Pages from report/report_2.pdf"},
        {"/w/a.pdf.pdf", "/w/a.pdf_single.pdf", "/w/Variable Pages from a.pdf",
         "/w/Variable Pages from a.pdf/a.pdf_2.pdf"},
        {"/w/plan.pdf-old.pdf", "/w/plan.pdf-old_single.pdf", "/w/Variable Pages from plan.pdf-old",
         "/w/Variable Pages from plan.pdf-old/plan.pdf-old_2.pdf"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(mergix::single_output(n.input), n.output);
        EXPECT_EQ(mergix::single_stack_folder(n.input), n.folder);
        EXPECT_EQ(mergix::single_stack_file(n.input, 2), n.stack);
    }
}

TEST(single_job, an_entry_without_a_file_is_skipped_and_reported) {
    const std::string folder = fresh_folder("empty_entry");
    make_labelled(folder + "/a.pdf", same_pages(4));
    const batch_run r = run_batch(points_sheet(), {QString(), q(folder + "/a.pdf")});
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.result.message,
              "Vorozad PDF a_single.pdf created.\n1 dropped item(s) without a file skipped.");
    EXPECT_TRUE(std::filesystem::exists(folder + "/a_single.pdf"));
}

TEST(single_job, a_full_disk_is_reported_and_leaves_no_file) {
    const std::string folder = fresh_folder("full_disk");
    make_labelled(folder + "/big.pdf", same_pages(40));
    make_labelled(folder + "/small.pdf", same_pages(4));
    batch_run r;
    {
        const mergix_test::file_size_limit full(8000);
        r = run_batch(points_sheet(), {q(folder + "/big.pdf"), q(folder + "/small.pdf")});
    }
    ASSERT_EQ(r.told.size(), 1);
    EXPECT_TRUE(r.told[0].contains("big_single.pdf")) << r.told[0].toStdString();
    EXPECT_FALSE(r.result.message.contains("big_single.pdf"));
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"big.pdf", "small.pdf", "small_single.pdf"}));
}

// The left edges of the labels "P<n>" on a side, which stand 20 pt into their cells.
std::vector<double> label_lefts(const std::string& out, int side) {
    std::vector<double> lefts;
    for (const word& w : words_of(out, side, 700)) {
        if (w.text.rfind('P', 0) == 0) {
            lefts.push_back(w.left - 20);
        }
    }
    return lefts;
}

TEST(single_job, pages_that_exactly_fill_the_print_area_all_fit) {
    // Whole pages and gutters typed as the print area: whole numbers in decimals, a hair below them in
    // binary arithmetic.
    const struct {
        const char* what;
        const char* unit;
        const char *sheet_w, *sheet_h, *print_w, *print_h, *gutter;
        double w, h;
        int pages;
    } cases[] = {
        {"A4 landscape, 2 x 297 mm + 1 mm", "mm", "600", "430", "595", "421", "1", 841.89, 595.28, 4},
        {"55 mm cards, 7 across without a gutter", "pt", "1100", "500", "1091.37", "481.88", "0", 155.91,
         240.94, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = fresh_folder("exact");
        const std::string in = folder + "/exact.pdf";
        make_labelled(in, same_pages(c.pages, c.w, c.h));
        single_form s = points_sheet();
        s.unit = QString::fromLatin1(c.unit);
        s.sh_wd = QString::fromLatin1(c.sheet_w);
        s.sh_ht = QString::fromLatin1(c.sheet_h);
        s.prt_wd = QString::fromLatin1(c.print_w);
        s.prt_ht = QString::fromLatin1(c.print_h);
        s.xg = s.yg = QString::fromLatin1(c.gutter);
        s.rows = s.columns = QString();
        s.repeat = QStringLiteral("Repeat Off");
        const batch_run r = run_batch(s, {q(in)});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = folder + "/exact_single.pdf";
        ASSERT_TRUE(qpdf_clean(out));
        EXPECT_EQ(facts_of(out).pages, 1); // every page on the one sheet
        EXPECT_EQ(words_of(out, 1, 1000).size(), static_cast<std::size_t>(c.pages));
    }
}

TEST(single_job, gutter_lists_and_centring_move_the_cells) {
    const std::string folder = fresh_folder("gutters");
    const std::string in = folder + "/cols.pdf";
    make_labelled(in, same_pages(6));
    const struct {
        const char* xg;
        bool centre, equal, duplex;
        std::vector<double> front, back;
    } cases[] = {
        {"10,40", false, false, false, {25, 235, 475}, {}},
        {"10,40", false, false, true, {25, 235, 475}, {25, 265, 475}},
        {"", true, false, false, {50.0 / 3, 250, 1450.0 / 3}, {}},
        {"", false, true, false, {25, 250, 475}, {}},
    };
    for (const auto& c : cases) {
        single_form s = points_sheet();
        s.rows = QStringLiteral("1");
        s.columns = QStringLiteral("3");
        s.xg = QString::fromLatin1(c.xg);
        s.centre_page = c.centre;
        s.equal_margins = c.equal;
        s.duplex = c.duplex;
        const batch_run r = run_batch(s, {q(in)});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = folder + "/cols_single.pdf";
        ASSERT_TRUE(qpdf_clean(out));
        const auto check = [&](int side, const std::vector<double>& expected) {
            const auto lefts = label_lefts(out, side);
            ASSERT_EQ(lefts.size(), expected.size()) << c.xg;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(lefts[i], expected[i], 4) << c.xg << " side " << side << " cell " << i + 1;
            }
        };
        check(1, c.front);
        if (c.duplex) {
            check(2, c.back);
        }
    }
}

TEST(single_job, flipped_backs_are_turned_and_the_description_reads_up_the_grid_side) {
    const std::string folder = fresh_folder("flip");
    const std::string in = folder + "/flip.pdf";
    make_labelled(in, same_pages(8));
    single_form s = points_sheet();
    s.duplex = true;
    s.flip_back = true;
    s.job_desc = QStringLiteral("SIDE [pagefb]");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/flip_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    bool page_found = false;
    bool side_found = false;
    for (const word& w : words_of(out, 2, 700)) {
        if (w.text == "P4") {
            page_found = true;
            // Page 4 stands in the back's top-left cell (150, 350), its label turned into the cell's top
            // right.
            EXPECT_GT(w.cx(), 150 + 100);
            EXPECT_GT(w.cy(), 350 + 150);
            EXPECT_LT(w.right, 350);
        }
        if (w.text == "SIDE") {
            side_found = true;
            // Turned a quarter, right of the grid's right edge (550).
            EXPECT_GT(w.top - w.bottom, w.right - w.left);
            EXPECT_GT(w.left, 550);
            EXPECT_LT(w.right, 600);
        }
    }
    EXPECT_TRUE(page_found);
    EXPECT_TRUE(side_found);
    const auto back = words_of(out, 2, 700);
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [](const word& w) { return w.text == "Back"; }));
}

// A sheet past the 14,400 units a side that common readers take is written in user units, and every copy
// is on it where it was laid out.
TEST(single_job, a_sheet_past_the_readers_limit_opens_at_its_size) {
    const std::string folder = fresh_folder("banner");
    const std::string in = folder + "/banner.pdf";
    make_labelled(in, same_pages(1));
    single_form s = points_sheet();
    s.sh_wd = s.prt_wd = QStringLiteral("20000");
    s.sh_ht = s.prt_ht = QStringLiteral("400");
    s.rows = QStringLiteral("1");
    s.columns.clear();
    s.repeat = QStringLiteral("Repeat On");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/banner_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    QPDF pdf;
    pdf.processFile(out.c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
    EXPECT_EQ(page.getKey("/UserUnit").getNumericValue(), 2);
    const auto box = page.getKey("/MediaBox").getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(box.urx, 10000);
    EXPECT_DOUBLE_EQ(box.ury, 200);
    // 100 copies of 200 pt, read back in the page's units: the first at 0, the last at 9900.
    std::vector<double> lefts;
    for (const word& w : words_of(out, 1, 200)) {
        if (w.text == "P1") {
            lefts.push_back(w.left);
        }
    }
    ASSERT_EQ(lefts.size(), 100u);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_NEAR(lefts.front(), 10, 1);
    EXPECT_NEAR(lefts.back(), 9910, 1);
}

TEST(single_job, the_description_prints_a_file_name_as_it_is) {
    const std::string folder = fresh_folder("named");
    const std::string in = folder + "/job[page].pdf";
    make_labelled(in, same_pages(4));
    single_form s = points_sheet();
    s.job_desc = QStringLiteral("[filename] side [page]");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    std::vector<std::string> texts;
    for (const word& w : words_of(folder + "/job[page]_single.pdf", 1, 700)) {
        texts.push_back(w.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "job[page].pdf"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "job1.pdf"), texts.end());
}

TEST(single_job, cut_marks_print_in_a_spot_colour_of_the_list) {
    const std::string folder = fresh_folder("spot");
    const std::string in = folder + "/spot.pdf";
    make_labelled(in, same_pages(4));
    const std::string list = folder + "/spot.txt";
    QFile spots(q(list));
    ASSERT_TRUE(spots.open(QIODevice::WriteOnly));
    spots.write("Gold|1-0 .20 .80 .05\r\nOrange|0-0 .50 1 0\r\n");
    spots.close();
    single_form s = points_sheet();
    s.spot_file = q(list);
    s.cut_marks = true;
    s.bleed_length = QStringLiteral("20");
    s.bleed_offset = QStringLiteral("5");
    s.cut_mark_color = QStringLiteral("S-Gold");
    const batch_run r = run_batch(s, {q(in)});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = folder + "/spot_single.pdf";
    ASSERT_TRUE(qpdf_clean(out));
    EXPECT_NE(run("qpdf --qdf --object-streams=disable '" + out + "' -").find("/Gold"), std::string::npos);
    const QImage image = render(out, folder);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(inked(image, 135, 650));
    // A process colour of the list, or a name it lacks, is no spot ink.
    for (const char* refused : {"S-Orange", "S-Silver"}) {
        s.cut_mark_color = QString::fromLatin1(refused);
        EXPECT_EQ(run_batch(s, {q(in)}).result.message, "Please choose a printing colour for the cut marks.");
    }
}

} // namespace

// The batch's closing message names what reading its files mended, after its usual words; a batch of
// clean files says what it always says.
TEST(SingleJob, TheClosingMessageTellsTheRepairs) {
    single_form s = points_sheet();
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("1700");
    const std::string clean = pdftest::damaged_labels_pdf("clean.pdf", 4, 0, false);
    const std::string damaged = pdftest::damaged_labels_pdf("damaged.pdf", 4, 3, false);
    const QString sentence = QStringLiteral(
        " The content of page 3 of damaged.pdf cannot be decoded and was copied as it stands.");
    const QString one = run_batch(s, {q(clean)}).result.message;
    EXPECT_FALSE(one.contains("decoded")) << one.toStdString();
    EXPECT_EQ(run_batch(s, {q(damaged)}).result.message, QString(one).replace("clean", "damaged") + sentence);
    const batch_run r = run_batch(s, {q(clean), q(damaged)});
    EXPECT_TRUE(r.told.isEmpty()) << r.told.join(" | ").toStdString();
    EXPECT_EQ(r.result.message, "2 files vorozad for single copy." + sentence);
}

namespace {

// The edge of cell `c` of a 72 dpi render along which the page's head (its dark top band) lies: 'l', 'r',
// 'b' or 't', '?' when none or more than one is dark.
char head_side(const pdftest::Pixmap& p, const ups_test::placement& c) {
    const auto dark = [&](double x, double y) {
        return p.gray(static_cast<int>(x), p.height - 1 - static_cast<int>(y)) < 60;
    };
    const std::pair<char, bool> sides[] = {{'l', dark(c.x + 8, c.y + c.h / 2)},
                                           {'r', dark(c.x + c.w - 8, c.y + c.h / 2)},
                                           {'b', dark(c.x + c.w / 2, c.y + 8)},
                                           {'t', dark(c.x + c.w / 2, c.y + c.h - 8)}};
    char found = '?';
    for (const auto& [side, is_dark] : sides) {
        if (is_dark) {
            if (found != '?') {
                return '?';
            }
            found = side;
        }
    }
    return found;
}

// The head of every copy on output page `page`, which must be one edge for all.
char heads_of(const std::string& out, int page) {
    const auto cells = ups_test::placements(out, page);
    EXPECT_FALSE(cells.empty());
    const pdftest::Pixmap p = pdftest::render(out, page);
    char side = cells.empty() ? '?' : head_side(p, cells.front());
    for (const auto& c : cells) {
        EXPECT_EQ(head_side(p, c), side) << "page " << page << " cell at " << c.x << ", " << c.y;
    }
    return side;
}

} // namespace

TEST(single_job, backs_read_the_same_way_up_as_their_fronts_in_every_layout) {
    // Pages 200 x 300 with a dark band along their top edge; a 650 x 420 sheet holds 3 upright copies or
    // 4 turned ones.
    pdftest::PageSpec headed;
    headed.media = "[0 0 200 300]";
    headed.content = "0 g 0 270 200 30 re f";
    const std::string in = pdftest::pages_pdf("backs/heads.pdf", {headed, headed});
    struct layout {
        const char* what;
        bool single;
        bool auto_rotate;
        const char* rows; // a row count given turns every page with single copy's "Rotate"
        char front_head;
    };
    const layout layouts[] = {{"n-up upright", false, false, "", 't'},
                              {"n-up Auto Rotate", false, true, "", 'l'},
                              {"single copy upright", true, false, "", 't'},
                              {"single copy Auto Rotate", true, true, "", 'r'},
                              {"single copy Rotate", true, true, "1", 'l'}};
    for (const layout& l : layouts) {
        for (const bool flip : {false, true}) {
            SCOPED_TRACE(std::string(l.what) + (flip ? ", Flip Back" : ""));
            std::string out;
            if (l.single) {
                single_form s = points_sheet();
                s.sh_wd = s.prt_wd = QStringLiteral("650");
                s.sh_ht = s.prt_ht = QStringLiteral("420");
                s.rows = QString::fromLatin1(l.rows);
                s.columns.clear();
                s.auto_rotate = l.auto_rotate;
                s.auto_rotate_caption =
                    s.rows.isEmpty() ? QStringLiteral("Auto Rotate") : QStringLiteral("Rotate");
                s.duplex = true;
                s.flip_back = flip;
                s.repeat = QStringLiteral("Repeat On");
                const batch_run r = run_batch(s, {q(in)});
                ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
                out = mergix::single_output(q(in)).toStdString();
            } else {
                mergix::ups_form s = ups_test::pt_settings("650", "420", "650", "420");
                s.auto_rotate = l.auto_rotate;
                s.duplex = true;
                s.flip_back = flip;
                const mergix::job_result r = mergix::run_job(mergix::ups_job(ups_test::typed(s), {q(in)}));
                ASSERT_TRUE(r.ok) << r.message.toStdString();
                out = mergix::ups_output(q(in)).toStdString();
            }
            const char front = heads_of(out, 1);
            EXPECT_EQ(front, l.front_head);
            // The sheet turned over side to side: left and right change places, and Flip Back turns the back.
            const char back = heads_of(out, 2);
            const std::map<char, char> seen_from_front = {{'l', 'r'}, {'r', 'l'}, {'b', 'b'}, {'t', 't'}};
            const std::map<char, char> flipped = {{'l', 'r'}, {'r', 'l'}, {'b', 't'}, {'t', 'b'}};
            const char expected = flip ? flipped.at(front) : front;
            ASSERT_TRUE(seen_from_front.count(back)) << back;
            EXPECT_EQ(seen_from_front.at(back), expected) << "front " << front << ", back " << back;
        }
    }
}
