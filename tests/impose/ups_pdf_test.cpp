// The n-up batch writes its sheets: outputs re-read with qpdf (sizes, pages, where each form is placed),
// their text extracted and their pages rendered by poppler.
#include "impose/single_job.h"
#include "impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "print/frame_fixtures.h"
#include "support/qt_print.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mergix;
using ups_test::placements;
using ups_test::pt_settings;
using ups_test::typed;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

bool exists(const std::string& path) {
    return QFile::exists(q(path));
}

// Pages of one size, page k filled with the gray 0.2 k, with the black marker square in its corner.
std::string gray_pages(const std::string& name, int count, double w, double h) {
    std::vector<pdftest::PageSpec> pages;
    for (int k = 1; k <= count; ++k) {
        pdftest::PageSpec p = ups_test::marked_page(w, h);
        p.content = std::to_string(0.15 * k) + " g 0 0 " + std::to_string(w) + " " + std::to_string(h) +
                    " re f " + p.content;
        pages.push_back(p);
    }
    return pdftest::pages_pdf(name, pages);
}

std::string out_of(const std::string& in) {
    return ups_output(q(in)).toStdString();
}

// The gray of the render at sheet point (x, y) (y up).
int gray_at(const pdftest::Pixmap& p, double x, double y) {
    return p.gray(static_cast<int>(x), p.height - 1 - static_cast<int>(y));
}

} // namespace

TEST(UpsPdf, FittedGridShowsEachPageWhereItBelongs) {
    const std::string in = ups_test::marked_pdf("in.pdf", 3, 200, 300);
    ups_form s = pt_settings("640", "640", "620", "610");
    s.xg = QStringLiteral("10");
    s.yg = QStringLiteral("20");
    s.auto_rotate = true;
    const job_result r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "in_ups.pdf file created with 2 columns and 2 rows.");
    const std::string out = out_of(in);
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(frame_test::page_count(out), 3);
    EXPECT_EQ(ups_test::media_size(out, 2), (std::pair<double, double>{640, 640}));
    EXPECT_EQ(pdftest::objects_with(out, "/Subtype", "/Form"), 3); // one form per page, however many cells
    const auto cells = placements(out, 1);
    ASSERT_EQ(cells.size(), 4u);
    const double xs[] = {10, 330, 10, 330}, ys[] = {115, 115, 325, 325};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cells[i].x, xs[i], 0.01) << i;
        EXPECT_NEAR(cells[i].y, ys[i], 0.01) << i;
        EXPECT_NEAR(cells[i].w, 300, 0.01);
        EXPECT_NEAR(cells[i].h, 200, 0.01);
        EXPECT_EQ(cells[i].turn, 90);
    }
    // Turned a quarter turn: the page's lower-left square lies at the cell's lower right.
    const pdftest::Pixmap p = pdftest::render(out, 1);
    EXPECT_LT(gray_at(p, 290, 135), 60);       // black square
    EXPECT_NEAR(gray_at(p, 30, 295), 128, 30); // gray square at the cell's upper left
    EXPECT_GT(gray_at(p, 150, 135), 200);      // paper
    EXPECT_LT(gray_at(p, 330 + 280, 325 + 20), 60);
}

TEST(UpsPdf, LayoutsPlaceEveryCopy) {
    struct layout_case {
        const char* what;
        const char* file;
        ups_form settings;
        double w, h;
        std::vector<ups_test::placement> expected; // in placing order; only the first few checked
        std::size_t count;
    };
    ups_form mixed = pt_settings("1200", "700", "1150", "620");
    mixed.xg = mixed.yg = QStringLiteral("10");
    mixed.mixed = true;
    ups_form head = pt_settings("1000", "700", "1000", "700");
    head.columns = head.rows = QStringLiteral("2");
    head.head = true;
    ups_form fixed = pt_settings("1000", "700", "1000", "700");
    fixed.columns = QStringLiteral("3");
    fixed.rows = QStringLiteral("1");
    fixed.left_margin = QStringLiteral("20");
    fixed.bottom_margin = QStringLiteral("30");
    fixed.xg = QStringLiteral("5");
    const layout_case cases[] = {
        {"mixed layout",
         "layout_mixed.pdf",
         mixed,
         300,
         200,
         {{35, 40, 300, 200, 0}, {345, 40, 300, 200, 0}},
         11},
        {"head to head",
         "layout_head.pdf",
         head,
         200,
         300,
         {{300, 50, 200, 300, 0}, {500, 50, 200, 300, 0}, {300, 350, 200, 300, 180}},
         4},
        {"fixed grid with margins",
         "layout_fixed.pdf",
         fixed,
         200,
         300,
         {{20, 30, 200, 300, 0}, {225, 30, 200, 300, 0}},
         3},
    };
    for (const layout_case& c : cases) {
        const std::string in = ups_test::marked_pdf(c.file, 1, c.w, c.h);
        ASSERT_TRUE(run_job(ups_job(typed(c.settings), {q(in)})).ok) << c.what;
        const auto cells = placements(out_of(in), 1);
        ASSERT_EQ(cells.size(), c.count) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(cells[i].x, c.expected[i].x, 0.01) << c.what << " " << i;
            EXPECT_NEAR(cells[i].y, c.expected[i].y, 0.01) << c.what << " " << i;
            EXPECT_NEAR(cells[i].w, c.expected[i].w, 0.01) << c.what << " " << i;
            EXPECT_EQ(cells[i].turn, c.expected[i].turn) << c.what << " " << i;
        }
    }
    // The mixed layout's turned column: right of the grid, a quarter turn, centred on the sheet's height.
    const auto cells = placements(out_of(mergix_test::output_path("layout_mixed.pdf")), 1);
    EXPECT_NEAR(cells[9].x, 35 + 900 + 20 + 10, 0.01);
    EXPECT_NEAR(cells[9].y, 45, 0.01);
    EXPECT_NEAR(cells[10].y, 355, 0.01);
    EXPECT_EQ(cells[10].turn, 90);
    EXPECT_NEAR(cells[10].w, 200, 0.01);
}

TEST(UpsPdf, RotatedPagesAreTurnedNeverStretched) {
    // One file per rotation, each imposed 1-up on a sheet of its own shown size: the sheet looks like the
    // page in a viewer. A crop box larger than the media box shows the media box.
    QStringList files;
    std::vector<std::string> sources;
    const std::pair<int, std::string> cases[] = {{0, ""},
                                                 {90, ""},
                                                 {-90, ""},
                                                 {180, ""},
                                                 {270, ""},
                                                 {-270, "[10 20 190 280]"},
                                                 {450, "[10 20 190 280]"},
                                                 {90, "[-50 -60 400 500]"}};
    for (const auto& [rotate, crop] : cases) {
        const std::string name = "rot" + std::to_string(rotate) + (crop.empty() ? "" : "_crop") + ".pdf";
        sources.push_back(pdftest::pages_pdf(name, {ups_test::marked_page(200, 300, rotate, crop)}));
        files << q(sources.back());
    }
    ups_form s = pt_settings("", "", "", "");
    s.auto_sheet = true;
    s.columns = s.rows = QStringLiteral("1");
    const job_result r = run_job(ups_job(typed(s), files));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "8 files vorozad.");
    for (const std::string& src : sources) {
        const std::string out = out_of(src);
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_LT(pdftest::mismatch(pdftest::render(out, 1), pdftest::render(src, 1)), 0.002) << src;
    }
    EXPECT_EQ(ups_test::media_size(out_of(sources.back()), 1), (std::pair<double, double>{300, 200}));
    const auto cells = placements(out_of(sources.back()), 1);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].w, 300, 0.01);
    EXPECT_NEAR(cells[0].h, 200, 0.01);
}

TEST(UpsPdf, PagesInUserUnitsAreLaidOutAtTheirSizeInPoints) {
    // A page of 200 x 300 units of 2 pt is 400 x 600 pt: sheets grow from that size, copies are placed at
    // it, and the sheet shows the page as large as a viewer that counts the unit shows it.
    struct unit_case {
        const char* file;
        const char* unit;
        int rotate;
        const char* crop;
        double w, h; // the page's size in points
    };
    const unit_case cases[] = {{"unit2.pdf", "2", 0, "", 400, 600},
                               {"unit3_turned.pdf", "3", -90, "[10 20 190 280]", 780, 540},
                               {"unit_half.pdf", "0.5", 180, "", 100, 150}};
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.file);
        pdftest::PageSpec page = ups_test::marked_page(200, 300, c.rotate, c.crop);
        page.extra = std::string(" /UserUnit ") + c.unit;
        const std::string in = pdftest::pages_pdf(c.file, {page});
        ups_form s = pt_settings("", "", "", "");
        s.auto_sheet = true;
        s.columns = QStringLiteral("2");
        s.rows = QStringLiteral("1");
        s.xg = QStringLiteral("10");
        const job_result r = run_job(ups_job(typed(s), {q(in)}));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const std::string out = out_of(in);
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_EQ(ups_test::media_size(out, 1), (std::pair<double, double>{2 * c.w + 10, c.h}));
        const auto cells = placements(out, 1);
        ASSERT_EQ(cells.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(cells[i].x, static_cast<double>(i) * (c.w + 10), 0.01);
            EXPECT_NEAR(cells[i].y, 0, 0.01);
            EXPECT_NEAR(cells[i].w, c.w, 0.01);
            EXPECT_NEAR(cells[i].h, c.h, 0.01);
        }
        // The left cell, cut out of the sheet's render, is the page as MuPDF shows it.
        const pdftest::Pixmap sheet = pdftest::render_mupdf(out, 1), source = pdftest::render_mupdf(in, 1);
        ASSERT_EQ(source.width, static_cast<int>(c.w));
        ASSERT_EQ(source.height, static_cast<int>(c.h));
        pdftest::Pixmap left{source.width, source.height, {}};
        for (int y = 0; y < source.height; ++y) {
            const auto row = sheet.rgb.begin() + static_cast<std::ptrdiff_t>(y) * sheet.width * 3;
            left.rgb.insert(left.rgb.end(), row, row + source.width * 3);
        }
        EXPECT_LT(pdftest::mismatch(left, source), 0.002);
    }
}

TEST(UpsPdf, WhatAPagesAnnotationsPrintIsOnEveryCopy) {
    // Two copies side by side, 40 pt apart: each shows what its page prints, turned as the page is, the
    // gutter stays clean of the square outside the crop box, and no field or link is on the sheet.
    for (const int rotate : {0, 90, -90, 180}) {
        for (const bool unprinted : {false, true}) {
            SCOPED_TRACE(std::to_string(rotate) + (unprinted ? " with fields that do not print" : ""));
            const std::string in = ups_test::annotated_pdf("annotated" + std::to_string(rotate + 90) +
                                                               (unprinted ? "_screen" : "") + ".pdf",
                                                           rotate, unprinted);
            ups_form s = pt_settings("", "", "", "");
            s.auto_sheet = true;
            s.columns = QStringLiteral("2");
            s.rows = QStringLiteral("1");
            s.xg = QStringLiteral("40");
            const job_result r = run_job(ups_job(typed(s), {q(in)}));
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            const std::string out = out_of(in);
            ASSERT_TRUE(pdftest::qpdf_clean(out));
            // Every stream decodes: an appearance that does not is left off.
            EXPECT_EQ(
                pdftest::run("qpdf --decode-level=all --qdf " + pdftest::quoted(out) + " /dev/null").output,
                "");
            EXPECT_EQ(pdftest::objects_with(out, "/Type", "/Annot"), 0);
            const bool quarter = rotate == 90 || rotate == -90;
            const int w = quarter ? 400 : 300, h = quarter ? 300 : 400;
            EXPECT_EQ(ups_test::media_size(out, 1), (std::pair<double, double>{2 * w + 40, h}));
            // Each copy is a form with the page's own box and matrix, as a page without annotations is.
            const auto cells = placements(out, 1);
            ASSERT_EQ(cells.size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                EXPECT_NEAR(cells[i].x, static_cast<double>(i) * (w + 40), 0.01);
                EXPECT_NEAR(cells[i].w, w, 0.01);
                EXPECT_NEAR(cells[i].h, h, 0.01);
                EXPECT_EQ(cells[i].turn, (360 - (rotate + 360) % 360) % 360);
            }
            const std::string text = pdftest::page_text(out, 1);
            for (const char* word : {"FILLED", "ON", "STAMP", "BODY"}) {
                EXPECT_NE(text.find(word), std::string::npos) << word;
            }
            for (const char* word : {"NOPRINT", "HIDDEN", "OFF"}) {
                EXPECT_EQ(text.find(word), std::string::npos) << word;
            }
            const pdftest::Pixmap p = pdftest::render(out, 1);
            if (!unprinted) {
                EXPECT_LT(pdftest::mismatch(ups_test::top_left(p, w, h), pdftest::render(in, 1)), 0.002);
            }
            for (int y = 0; y < p.height; y += 5) {
                for (int x = w + 2; x < w + 38; x += 5) {
                    ASSERT_GT(p.gray(x, y), 200) << x << "," << y;
                }
            }
        }
    }
}

TEST(UpsPdf, PagesOfMixedSizesAndRotationsEachGetTheirOwnGrid) {
    const std::string in = pdftest::pages_pdf(
        "mixed_sizes.pdf",
        {ups_test::marked_page(200, 300), ups_test::marked_page(200, 300, -90),
         ups_test::marked_page(100, 100), ups_test::marked_page(300, 500, 0, "[50 50 250 350]")});
    const ups_form s = pt_settings("600", "600", "600", "600");
    const job_result r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const std::string out = out_of(in);
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    const std::pair<std::size_t, std::pair<double, double>> sheets[] = {
        {6, {200, 300}}, {6, {300, 200}}, {36, {100, 100}}, {6, {200, 300}}};
    for (int page = 1; page <= 4; ++page) {
        const auto& [count, size] = sheets[page - 1];
        EXPECT_EQ(ups_test::media_size(out, page), (std::pair<double, double>{600, 600}));
        const auto cells = placements(out, page);
        ASSERT_EQ(cells.size(), count) << "sheet " << page;
        EXPECT_NEAR(cells[0].w, size.first, 0.01) << "sheet " << page;
        EXPECT_NEAR(cells[0].h, size.second, 0.01) << "sheet " << page;
    }
    // The page turned by -90 shows its squares where a viewer shows them: black at the lower right of
    // each cell, gray at its upper left.
    const auto cells = placements(out, 2);
    const pdftest::Pixmap p = pdftest::render(out, 2);
    EXPECT_LT(gray_at(p, cells[0].x + 280, cells[0].y + 20), 60);
    EXPECT_NEAR(gray_at(p, cells[0].x + 20, cells[0].y + 180), 128, 30);
    EXPECT_GT(gray_at(p, cells[0].x + 20, cells[0].y + 20), 200);
}

TEST(UpsPdf, DuplexBacksMirrorAndFlip) {
    const std::string in = gray_pages("duplex.pdf", 2, 200, 300);
    ups_form s = pt_settings("1000", "400", "1000", "400");
    s.columns = QStringLiteral("2");
    s.rows = QStringLiteral("1");
    s.left_margin = QStringLiteral("100");
    s.duplex = s.flip_back = true;
    ASSERT_TRUE(run_job(ups_job(typed(s), {q(in)})).ok);
    const std::string out = out_of(in);
    const auto front = placements(out, 1), back = placements(out, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(front[0].x, 100, 0.01);
    EXPECT_EQ(front[0].turn, 0);
    EXPECT_NEAR(back[0].x, 700, 0.01); // laid from the right
    EXPECT_NEAR(back[1].x, 500, 0.01);
    EXPECT_EQ(back[0].turn, 180);
    const pdftest::Pixmap p = pdftest::render(out, 2);
    EXPECT_LT(gray_at(p, 880, 330), 60); // the black square at the upper right of the flipped cell
}

TEST(UpsPdf, DuplexBacksBackUpTheirFronts) {
    // Turned over side to side, every copy of a back lies on a copy of its front: the back's boxes are the
    // front's mirrored about the sheet's vertical centre line, margins typed or not, turned blocks beside
    // or above the grid included.
    struct backing_case {
        const char* what;
        const char *left, *bottom, *rows, *columns;
        bool mixed;
        double w, h;
    };
    const backing_case cases[] = {
        {"centred grid", "", "", "", "", false, 200, 300},
        {"typed margins", "15", "25", "", "", false, 200, 300},
        {"turned column beside the grid, centred", "", "", "", "", true, 300, 200},
        {"turned column beside the grid, typed margin", "5", "", "", "", true, 300, 200},
        {"two turned columns, typed margin", "5", "", "3", "2", true, 300, 200},
        {"turned row above the grid, typed margin", "20", "10", "2", "", true, 250, 300},
    };
    for (const backing_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = gray_pages("backed.pdf", 2, c.w, c.h);
        ups_form s = pt_settings("1200", "1000", "1150", "950");
        s.xg = s.yg = QStringLiteral("10");
        s.left_margin = QString::fromLatin1(c.left);
        s.bottom_margin = QString::fromLatin1(c.bottom);
        s.rows = QString::fromLatin1(c.rows);
        s.columns = QString::fromLatin1(c.columns);
        s.mixed = c.mixed;
        s.duplex = true;
        const job_result r = run_job(ups_job(typed(s), {q(in)}));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const std::string out = out_of(in);
        auto boxes = [&](int page, bool mirrored) {
            std::vector<std::array<double, 4>> b;
            for (const auto& cell : placements(out, page)) {
                const double x = mirrored ? 1200 - cell.x - cell.w : cell.x;
                b.push_back({std::round(x * 100) / 100, std::round(cell.y * 100) / 100, cell.w, cell.h});
            }
            std::sort(b.begin(), b.end());
            return b;
        };
        const auto front = boxes(1, true), back = boxes(2, false);
        EXPECT_GT(front.size(), 4u);
        EXPECT_EQ(front, back);
    }
}

TEST(UpsPdf, CopiesThatExactlyFillThePrintAreaAllFit) {
    // Print areas typed as whole copies and gutters: the quotients are whole numbers in decimals, a
    // hair below them in binary arithmetic.
    struct fit_case {
        const char* what;
        const char* unit;
        const char *sheet_w, *sheet_h, *print_w, *print_h, *gutter;
        double w, h;
        bool turn;
        const char* message;
        std::size_t cells;
    };
    const fit_case cases[] = {
        {"A4 landscape, 2 x 297 mm + 1 mm", "mm", "600", "430", "595", "421", "1", 841.89, 595.28, false,
         "exact_ups.pdf file created with 2 columns and 2 rows.", 4},
        {"55 mm cards, 7 across without a gutter", "pt", "1100", "500", "1091.37", "481.88", "0", 155.91,
         240.94, false, "exact_ups.pdf file created with 7 columns and 2 rows.", 14},
        {"work and turn", "mm", "600", "430", "595", "421", "1", 841.89, 595.28, true,
         "exact_ups.pdf file created with 2 columns and 2 rows.", 4},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = ups_test::marked_pdf("exact.pdf", c.turn ? 4 : 1, c.w, c.h);
        ups_form s = pt_settings(c.sheet_w, c.sheet_h, c.print_w, c.print_h);
        s.unit = QString::fromLatin1(c.unit);
        s.xg = s.yg = QString::fromLatin1(c.gutter);
        s.turn = c.turn;
        const job_result r = run_job(ups_job(typed(s), {q(in)}));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        const auto cells = placements(out_of(in), 1);
        EXPECT_EQ(cells.size(), c.cells);
        for (const auto& cell : cells) {
            EXPECT_GE(cell.x, -0.01);
        }
    }
}

TEST(UpsPdf, PagesOfOneSizeWithCropBoxesAtOtherOriginsPair) {
    // Both A5 pages are 419.53 x 595.28: the second's crop box starts 0.08 pt in, where the subtraction of
    // its corners comes out a hair over 419.53 in binary. 0.01 pt more is a page of another size.
    const auto pair = [](double right) {
        return pdftest::pages_pdf(
            "a5_pair.pdf",
            {ups_test::marked_page(500, 650, 0, "[0 0 419.53 595.28]"),
             ups_test::marked_page(500, 650, 0, "[0.08 0 " + std::to_string(right) + " 595.28]")});
    };
    for (const bool turn : {false, true}) {
        SCOPED_TRACE(turn ? "work and turn" : "duplex");
        ups_form s = pt_settings("1000", "700", "1000", "700");
        s.duplex = !turn;
        s.turn = turn;
        std::string in = pair(419.61);
        job_result r = run_job(ups_job(typed(s), {q(in)}));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(exists(out_of(in)));
        in = pair(419.62);
        r = run_job(ups_job(typed(s), {q(in)}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "a5_pair.pdf: Pages 1 and 2 are of different sizes.");
    }
}

TEST(UpsPdf, RefusedFilesAreNamedAndMakeNoOutput) {
    const std::string good = ups_test::marked_pdf("good.pdf", 1, 200, 300);
    const std::string plain = ups_test::marked_pdf("plain.pdf", 1, 200, 300);
    const std::string locked = mergix_test::output_path("locked.pdf");
    frame_test::make_encrypted(plain, locked, "secret");
    const std::string empty = mergix_test::output_path("empty.pdf");
    pdftest::run("qpdf --empty " + pdftest::quoted(empty));
    const std::string text = mergix_test::output_path("notes.pdf");
    frame_test::write_text_file(text, "not a pdf");
    const std::string sizes = pdftest::pages_pdf(
        "sizes.pdf", {ups_test::marked_page(200, 300), ups_test::marked_page(200, 300.01)});
    pdftest::PageSpec no_box = ups_test::marked_page(200, 300);
    no_box.media.clear();
    const std::string nobox = pdftest::pages_pdf("nobox.pdf", {ups_test::marked_page(200, 300), no_box});
    pdftest::PageSpec huge_box = ups_test::marked_page(200, 300);
    huge_box.media = "[0 0 1e300 1e300]";
    const std::string huge = pdftest::pages_pdf("huge.pdf", {ups_test::marked_page(200, 300), huge_box});
    ups_form s = pt_settings("1000", "1000", "1000", "1000");
    struct refusal {
        std::string file;
        ups_form settings;
        const char* message;
    };
    ups_form duplex = s, turn = s;
    duplex.duplex = true;
    turn.turn = true;
    const refusal cases[] = {
        {locked, s, "locked.pdf is protected by a password."},
        {empty, s, "empty.pdf has no pages."},
        {text, s, "notes.pdf is not a PDF file."},
        {mergix_test::output_path("missing.pdf"), s, "PDF missing.pdf not found"},
        {sizes, duplex, "sizes.pdf: Pages 1 and 2 are of different sizes."},
        {good, turn, "good.pdf: Page count is not even."},
        {nobox, s, "nobox.pdf: the size of page 2 cannot be read (it has no media box)."},
        {huge, s, "huge.pdf: the size of page 2 cannot be read (its media box cannot be read)."},
    };
    for (const refusal& c : cases) {
        QFile::remove(q(out_of(good)));
        const QStringList files = c.file == good ? QStringList{q(good)} : QStringList{q(good), q(c.file)};
        const job_result r = run_job(ups_job(typed(c.settings), files));
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(exists(out_of(c.file))) << c.message;
        EXPECT_EQ(exists(out_of(good)), c.file != good) << c.message; // the file before it stays done
    }
    // An output that is another input of the batch is refused before anything is written.
    const std::string a = ups_test::marked_pdf("a.pdf", 1, 200, 300);
    const std::string a_ups = ups_test::marked_pdf("a_ups.pdf", 1, 200, 300);
    const std::string before = pdftest::read_file(a_ups);
    const job_result same = run_job(ups_job(typed(s), {q(a), q(a_ups)}));
    EXPECT_FALSE(same.ok);
    EXPECT_TRUE(same.message.contains(QStringLiteral("a_ups.pdf"))) << same.message.toStdString();
    EXPECT_EQ(pdftest::read_file(a_ups), before);

    // A sheet too small ends the file: its sheets written so far are gone.
    ups_form small = pt_settings("100", "100", "100", "100");
    const job_result r = run_job(ups_job(typed(small), {q(plain)}));
    EXPECT_EQ(r.message, "plain.pdf: Sheet size is small.");
    EXPECT_FALSE(exists(out_of(plain)));
}

// The OPA dots and L marks stand at the sheet's corners: a sheet too small to keep them off the copies is
// refused, by n-up and single copy alike, and a larger one takes them clear of the copies.
TEST(UpsPdf, CornerMarksNeverLieOverTheCopies) {
    const std::string in = ups_test::marked_pdf("corner.pdf", 1, 56.69, 85.04); // 20 x 30 mm
    for (const bool opa : {true, false}) {
        const QString words = opa ? QStringLiteral("OPA marks") : QStringLiteral("L marks");
        const QString refusal =
            QStringLiteral("corner.pdf: The %1 would lie over the pages: please check the sheet size and the "
                           "marks' margins.")
                .arg(words);
        ups_form s = pt_settings("30", "40", "30", "40");
        s.unit = QStringLiteral("mm");
        s.opa = opa;
        s.lmark = !opa;
        EXPECT_EQ(run_job(ups_job(typed(s), {q(in)})).message, refusal);
        EXPECT_FALSE(exists(out_of(in)));
        single_form one;
        one.unit = QStringLiteral("mm");
        one.sh_wd = one.prt_wd = QStringLiteral("30");
        one.sh_ht = one.prt_ht = QStringLiteral("40");
        one.cut_marks = false;
        one.duplex = false;
        one.cut_stack = false;
        one.opa = opa;
        one.lmark = !opa;
        const auto single = read_single_settings(one);
        ASSERT_TRUE(single.ok()) << single.message().toStdString();
        EXPECT_EQ(run_job(single_job(*single, {q(in)})).message, refusal);
        EXPECT_FALSE(exists(single_output(q(in)).toStdString()));
        // On 60 x 80 mm the marks stand clear of one copy.
        s.rows = s.columns = QStringLiteral("1");
        s.sh_wd = s.prt_wd = QStringLiteral("60");
        s.sh_ht = s.prt_ht = QStringLiteral("80");
        const job_result fits = run_job(ups_job(typed(s), {q(in)}));
        EXPECT_TRUE(fits.ok) << fits.message.toStdString();
        EXPECT_TRUE(pdftest::qpdf_clean(out_of(in)));
        std::filesystem::remove(out_of(in));
    }
}

// A file already at the output's name that is a link (to a proof kept elsewhere, or to nothing), that
// was made read-only, or a named pipe is not written over: the batch is refused before its first file is
// written, the linked file, or where the dangling link points, is as it was, and no temporary file is left.
TEST(UpsPdf, AnOutputNameThatIsALinkOrAReadOnlyFileIsNotWrittenOver) {
    namespace fs = std::filesystem;
    const std::string folder = frame_test::fresh_folder("UpsPdf.kept_outputs");
    const std::string elsewhere = frame_test::fresh_folder("UpsPdf.kept_outputs_elsewhere");
    const std::string proof = elsewhere + "/proof.pdf";
    const std::string good = ups_test::marked_pdf("UpsPdf.kept_outputs/good.pdf", 1, 200, 300);
    const std::string in = ups_test::marked_pdf("UpsPdf.kept_outputs/leaflet.pdf", 1, 200, 300);
    const std::string out = out_of(in);
    struct kept {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    const kept cases[] = {
        {"a link to a file elsewhere",
         [&] {
             frame_test::write_text_file(proof, "approved proof");
             fs::create_symlink(proof, out);
         },
         "it is a link to " + proof},
        {"a link to nothing", [&] { fs::create_symlink(elsewhere + "/missing.pdf", out); },
         "it is a link to " + elsewhere + "/missing.pdf"},
        {"a read-only file",
         [&] {
             frame_test::write_text_file(out, "approved proof");
             fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "the file is read-only"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); },
         "it is a pipe or a device, not a file"},
    };
    for (const kept& c : cases) {
        fs::remove(out);
        fs::remove(proof);
        fs::remove(out_of(good));
        c.make();
        const fs::file_type type = fs::symlink_status(out).type();
        const job_result r =
            run_job(ups_job(typed(pt_settings("1000", "1000", "1000", "1000")), {q(good), q(in)}));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message.toStdString(), "Unable to write leaflet_ups.pdf: " + c.why + ".") << c.what;
        EXPECT_EQ(frame_test::listing(folder),
                  (std::vector<std::string>{"good.pdf", "leaflet.pdf", "leaflet_ups.pdf"}))
            << c.what;
        EXPECT_EQ(frame_test::listing(elsewhere),
                  fs::exists(proof) ? std::vector<std::string>{"proof.pdf"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(fs::symlink_status(out).type(), type) << c.what;
        if (fs::exists(proof)) {
            EXPECT_EQ(pdftest::read_file(proof), "approved proof") << c.what;
        } else if (fs::is_regular_file(fs::symlink_status(out))) {
            EXPECT_EQ(pdftest::read_file(out), "approved proof") << c.what;
        }
    }
}

TEST(UpsPdf, WorkAndTurnAndTumblePairFrontsWithBacks) {
    const std::string in = gray_pages("pairs.pdf", 4, 200, 300);
    ups_form s = pt_settings("1000", "700", "960", "660");
    s.xg = s.yg = QStringLiteral("10");
    s.turn = true;
    s.flip_back = true;
    s.job_desc = QStringLiteral("[filename] [pageof]");
    job_result r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "pairs_ups.pdf file created with 4 columns and 2 rows.");
    std::string out = out_of(in);
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(frame_test::page_count(out), 1);
    EXPECT_NE(pdftest::page_text(out, 1).find("pairs.pdf 1 of 1"), std::string::npos);
    // The job description reads upwards from 5 mm right of the grid and 5 mm above its foot: (929.17, 59.17).
    const auto word = ups_test::word_box(out, "pairs.pdf");
    EXPECT_GT(word[2], 929);
    EXPECT_LT(word[2], 933);
    EXPECT_NEAR(word[3], 700 - 59.17, 0.5);
    auto cells = placements(out, 1);
    ASSERT_EQ(cells.size(), 4u); // the upper row's positions are blanks
    const double xs[] = {85, 295, 505, 715};
    const int pages[] = {1, 3, 4, 2};
    const pdftest::Pixmap p = pdftest::render(out, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cells[i].x, xs[i], 0.01);
        EXPECT_NEAR(cells[i].y, 45, 0.01);
        EXPECT_EQ(cells[i].turn, i < 2 ? 0 : 180); // the backs' half flipped
        EXPECT_NEAR(gray_at(p, xs[i] + 100, 195), 255 * 0.15 * pages[i], 12) << "cell " << i;
    }

    s.turn = false;
    s.tumble = true;
    s.flip_back = false;
    r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    cells = placements(out, 1);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_NEAR(cells[1].y, 355, 0.01); // page 2 above page 1, upside down
    EXPECT_EQ(cells[1].turn, 180);
    EXPECT_NEAR(cells[2].x, 295, 0.01);
}

TEST(UpsPdf, EveryMarkAndTextOnOneSheet) {
    const std::string in = ups_test::marked_pdf("marks.pdf", 2, 200, 300);
    ups_form s = pt_settings("900", "1000", "800", "900");
    s.cut_marks = s.inner = true;
    s.bleed = QStringLiteral("9");
    s.bleed_length = QStringLiteral("12");
    s.bleed_offset = QStringLiteral("3");
    s.fold_h = QStringLiteral("1");
    s.xg = s.yg = QStringLiteral("30");
    s.mixed = true;
    s.sheet_outline = s.sheet_centre = s.r_mark = s.top_strip = s.opa = s.side_lay = true;
    s.r_offset = QStringLiteral("10");
    s.job_color_picker = QStringLiteral("Cyan");
    s.job_color = QStringLiteral("1 0 0 0");
    s.job_desc = QStringLiteral("[page] [pageof] [filename]");
    s.plate_desc = QStringLiteral("Plate [page]");
    const job_result r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message.right(7), " cards.");
    const std::string out = out_of(in);
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_NE(pdftest::page_text(out, 2).find("2 2 of 2 marks.pdf"), std::string::npos);
    const pdftest::Pixmap p = pdftest::render(out, 1);
    EXPECT_LT(p.channel(895, 450, 0), 60); // the cyan job-ID bar at the right edge
    EXPECT_GT(p.channel(895, 450, 2), 200);
    // The side-lay scales across the left and right edges: "0.0" of the right one centred 4 mm in from it.
    const auto zero = ups_test::word_box(out, "0.0");
    EXPECT_NEAR((zero[0] + zero[2]) / 2, 900 - 11.34, 0.5);
    EXPECT_NE(pdftest::page_text(out, 1).find("4.5"), std::string::npos);
}

TEST(UpsPdf, MarksPrintOnTheirOwnPlates) {
    pdftest::PageSpec blank;
    blank.media = "[0 0 200 300]";
    const std::string in = pdftest::pages_pdf("blank.pdf", {blank});
    ups_form s = pt_settings("600", "600", "600", "600");
    s.columns = s.rows = QStringLiteral("1");
    s.cut_marks = true;
    s.bleed_length = QStringLiteral("10");
    s.bleed_offset = QStringLiteral("5");
    s.cut_mark_color = QStringLiteral("0 0 0 1");
    ASSERT_TRUE(run_job(ups_job(typed(s), {q(in)})).ok);
    std::string base = pdftest::separate(out_of(in));
    // The left cut mark of the cell (200, 150): 5 pt off its edge, 10 pt long, on the trim line y = 150.
    const auto ink_near = [](const pdftest::Plate& p, int x, int y) {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            most = std::max(most, p.at(x, p.height - y + dy));
        }
        return most;
    };
    EXPECT_GT(ink_near(pdftest::plate(base, "Black"), 190, 150), 128);
    EXPECT_EQ(ink_near(pdftest::plate(base, "Cyan"), 190, 150), 0);
    EXPECT_EQ(ink_near(pdftest::plate(base, "Black"), 180, 150), 0); // beyond the mark's length

    s.cut_mark_color = QStringLiteral("1 0 0 0");
    ASSERT_TRUE(run_job(ups_job(typed(s), {q(in)})).ok);
    base = pdftest::separate(out_of(in));
    EXPECT_GT(ink_near(pdftest::plate(base, "Cyan"), 190, 150), 128);
    EXPECT_EQ(ink_near(pdftest::plate(base, "Black"), 190, 150), 0);
}

// An input that opened repaired and a page copied as it stands onto every cell of its sheet: the closing
// message says so after its usual words; a clean input's message is unchanged.
TEST(UpsPdf, ARepairedInputIsToldAfterTheUsualMessage) {
    const ups_form s = pt_settings("1300", "1700", "1280", "1680");
    const job_result clean =
        run_job(ups_job(typed(s), {q(pdftest::damaged_labels_pdf("clean/in.pdf", 3, 0, false))}));
    ASSERT_TRUE(clean.ok) << clean.message.toStdString();
    EXPECT_EQ(clean.message, "in_ups.pdf file created with 2 columns and 2 rows.");
    const job_result damaged =
        run_job(ups_job(typed(s), {q(pdftest::damaged_labels_pdf("damaged/in.pdf", 3, 2, true))}));
    ASSERT_TRUE(damaged.ok) << damaged.message.toStdString();
    EXPECT_EQ(damaged.message,
              clean.message + " The file in.pdf was damaged and has been repaired; the content of page 2 of "
                              "in.pdf cannot be decoded and was copied as it stands.");
}

// A job description in Helvetica over a file named in Cyrillic, CJK and Arabic: the closing message names
// each character the face lacks (they print as empty boxes) after the usual words; the Cyrillic and Greek it
// has are drawn and copy out.
TEST(UpsPdf, ADescriptionTellsTheCharactersItsFontLacks) {
    const std::string in = gray_pages(
        "\u0414\u043E\u0433\u043E\u0432\u043E\u0440 \u5408\u540C \u0639\u0642\u062F.pdf", 1, 200, 300);
    ups_form s = pt_settings("1000", "700", "960", "660");
    s.default_font = QStringLiteral("Helvetica");
    s.job_desc = QString::fromUtf8("[filename] \u03A9\u03BC\u03AD\u03B3\u03B1 \u2713 [pageof]");
    const job_result r = run_job(ups_job(typed(s), {q(in)}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QString message = r.message;
    EXPECT_TRUE(message.endsWith(
        QString::fromUtf8(" has no glyph for \"\u5408\" (U+5408), \"\u540C\" (U+540C), \"\u0639\" (U+0639), "
                          "\"\u0642\" (U+0642), "
                          "\"\u062F\" (U+062F), \"\u2713\" (U+2713); they print as empty boxes.")))
        << message.toStdString();
    EXPECT_TRUE(
        message.startsWith(QString::fromUtf8("\u0414\u043E\u0433\u043E\u0432\u043E\u0440 \u5408\u540C "
                                             "\u0639\u0642\u062F_ups.pdf file created with ")))
        << message.toStdString();
    const std::string out = out_of(in);
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_NE(pdftest::page_text(out, 1).find("\u0414\u043E\u0433\u043E\u0432\u043E\u0440"),
              std::string::npos);
}
