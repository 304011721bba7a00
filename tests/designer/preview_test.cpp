// The template preview: page pictures against poppler's own renderer, the canvas fit, zoom and page
// moves, and clicks turned into the measured values of the point rows and the element row.
#include "designer/preview_model.h"
#include "pdf/pdf_tools.h"
#include "support/test_paths.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace mergix;

namespace {

// Boxes are written as PDF arrays, left, bottom, right, top in points. A null crop or a zero
// rotate leaves that key out of the page, so the viewer's defaults apply.
struct page_spec {
    const char* media;
    const char* crop = nullptr;
    int rotate = 0;
};

// A PDF of the given pages, each with a black square near its lower-left corner.
std::string make_preview_pdf(const std::string& name, const std::vector<page_spec>& pages) {
    const std::string path = mergix_test::output_path("preview/" + name);
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    for (const page_spec& spec : pages) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::parse(spec.media));
        if (spec.crop) {
            page.replaceKey("/CropBox", QPDFObjectHandle::parse(spec.crop));
        }
        if (spec.rotate) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
        }
        page.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
        // Black fill, then a square of 50 pt with its lower-left corner at (40, 40). It needs no
        // font or image, so the empty resources above are enough.
        page.replaceKey("/Contents", q.newStream("0 g 40 40 50 50 re f"));
        // False appends the page at the end, which keeps the pages in the order of the list.
        helper.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return path;
}

// pdftoppm's side length less the partial pixel it adds when `exact` is not whole.
int whole_pixels(int poppler, double exact) {
    // A4 at 150 dpi is 595.276 * 150 / 72 = 1240.16 pixels wide: pdftoppm makes 1241, and 1240 is
    // returned. Letter gives exactly 1275 and stays as it is.
    return exact == std::trunc(exact) ? poppler : poppler - 1;
}

// The media box rendered by pdftoppm.
pdftest::Pixmap media_render(const std::string& file, int dpi) {
    // The resolution is part of the name, so renders of one file at several resolutions do not
    // overwrite each other. With -singlefile pdftoppm adds no page number, only ".ppm"; without
    // -cropbox it draws the media box.
    const std::string base = file + ".media" + std::to_string(dpi);
    pdftest::run("pdftoppm -singlefile -r " + std::to_string(dpi) + " '" + file + "' '" + base + "'");
    return pdftest::read_ppm(base + ".ppm");
}

// A4 has fractions of a point and so leaves partial pixels at the edges, while letter is whole at
// each resolution tested.
const char* const a4 = "[0 0 595.276 841.89]";
const char* const letter = "[0 0 612 792]";

} // namespace

TEST(Preview, PictureSizesMatchPoppler) {
    struct Case {
        const char* name;
        page_spec page;
        int w150, h150;           // the picture at 150 dpi
        // Taken after turning and cropping: the turned A4 has its sides swapped, and the crop from
        // 36 to 324 and 36 to 468 leaves 288 by 432 pt, which is 600 by 900 pixels at 150 dpi.
        double w72, h72;          // the shown size in points
        bool media_shown = false; // a crop box under 1 pt wide: the media box is shown
    };
    const Case cases[] = {
        {"a4.pdf", {a4}, 1240, 1753, 595.276, 841.89},
        {"letter.pdf", {letter}, 1275, 1650, 612, 792},
        {"a4_turned.pdf", {a4, nullptr, 90}, 1753, 1240, 841.89, 595.276},
        {"cropped.pdf", {letter, "[36 36 324 468]"}, 600, 900, 288, 432},
        {"narrow_crop.pdf", {a4, "[10 10 10.5 500]"}, 1240, 1753, 595.276, 841.89, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = make_preview_pdf(c.name, {c.page});
        preview_document doc;
        ASSERT_TRUE(doc.open(QString::fromStdString(file)).ok());
        for (int dpi : {72, 150, 300}) {
            const auto picture = doc.render(1, dpi);
            ASSERT_TRUE(picture.ok()) << picture.message().toStdString();
            // The narrow crop is only 0.5 pt wide, so the reference has to be the media box, as
            // that is what the preview shows.
            const pdftest::Pixmap poppler =
                c.media_shown ? media_render(file, dpi) : pdftest::render(file, 1, dpi);
            // pdftoppm counts a partial pixel at the edge as a whole one; the preview drops it.
            EXPECT_EQ(picture->width(), whole_pixels(poppler.width, c.w72 * dpi / 72)) << dpi;
            EXPECT_EQ(picture->height(), whole_pixels(poppler.height, c.h72 * dpi / 72)) << dpi;
            // Fixed numbers for one resolution, so that the sizes do not rest on pdftoppm and
            // whole_pixels alone.
            if (dpi == 150) {
                EXPECT_EQ(picture->width(), c.w150);
                EXPECT_EQ(picture->height(), c.h150);
            }
        }
    }
}

TEST(Preview, PictureShowsThePageAsAViewerDoes) {
    const std::string file = make_preview_pdf("square.pdf", {{letter, "[36 36 324 468]"}});
    preview_document doc;
    ASSERT_TRUE(doc.open(QString::fromStdString(file)).ok());
    // At 72 dpi a pixel is a point, so the crop gives 288 by 432 pixels and the square covers 4 to
    // 54 from the left and from the bottom. The dark sample lies 20 from both edges, inside it.
    const QImage picture = doc.render(1, 72).value();
    const pdftest::Pixmap poppler = pdftest::render(file, 1, 72);
    // The square 4 pt inside the crop box's lower-left corner is black in both pictures, the middle white.
    for (auto [x, y, dark] : {std::tuple{20, poppler.height - 20, true}, std::tuple{200, 200, false}}) {
        EXPECT_EQ(qGray(picture.pixel(x, y)) < 128, dark) << x << "," << y;
        // The pixmap has three bytes a pixel, with rows from the top. The page is only black and
        // white, so the red byte is enough to tell them apart.
        const std::size_t at = (static_cast<std::size_t>(y) * poppler.width + x) * 3;
        EXPECT_EQ(poppler.rgb[at] < 128, dark);
    }
}

TEST(Preview, FilesThatCannotBeReadLeaveNothingOpen) {
    const std::string good = make_preview_pdf("two_pages.pdf", {{a4}, {letter}});
    const QString bad = QString::fromStdString(mergix_test::output_path("preview/not_a.pdf"));
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no PDF");
    // Closing writes out the buffered text, so the preview finds it on disk.
    junk.close();

    preview_document doc;
    // Opening gives the number of pages. The same document object then gets the bad file, to show
    // that a failed open also drops the PDF that was open before.
    ASSERT_EQ(doc.open(QString::fromStdString(good)).value(), 2);
    const auto refused = doc.open(bad);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains("not_a.pdf"));
    EXPECT_FALSE(doc.is_open());
    EXPECT_FALSE(doc.render(1, 150).ok());
    EXPECT_FALSE(doc.open("/nonexistent/x.pdf").ok());
    EXPECT_EQ(loaded_caption(1), "PDF Loaded - 1 page");
    EXPECT_EQ(loaded_caption(12), "PDF Loaded - 12 pages");
}

TEST(Preview, ResolutionAndPageNumbersAreBounded) {
    EXPECT_EQ(preview_resolution("150"), 150);
    // Text without a usable number, or a number below the range, gives the lowest resolution; a
    // number above it gives the highest.
    EXPECT_EQ(preview_resolution(""), preview_min_resolution);
    EXPECT_EQ(preview_resolution("-20"), preview_min_resolution);
    EXPECT_EQ(preview_resolution("90000"), preview_max_resolution);

    // The text in the page field before and after a step, and the page then shown, in a document
    // of 12 pages.
    struct Case {
        page_step step;
        const char* field;
        const char* after;
        int page;
    };
    // A fraction stays in the field but not in the page: "2.5" and next give "3.5" and page 3.
    // Results outside 1 to 12 are brought back to the nearest end, so "-4" and next give 1, and
    // text that is no number also gives 1.
    const Case cases[] = {
        {page_step::first, "7", "1", 1},    {page_step::last, "2", "12", 12},
        {page_step::next, "2.5", "3.5", 3}, {page_step::previous, "2.5", "1.5", 1},
        {page_step::previous, "1", "1", 1}, {page_step::next, "12", "12", 12},
        {page_step::go, "5", "5", 5},       {page_step::go, "999", "12", 12},
        {page_step::go, "0", "1", 1},       {page_step::go, "abc", "1", 1},
        {page_step::next, "-4", "1", 1},
    };
    for (const Case& c : cases) {
        const page_move move = move_page(c.step, c.field, 12);
        EXPECT_EQ(move.field, c.after) << c.field;
        EXPECT_EQ(move.page, c.page) << c.field;
    }
    // Without pages there is no valid page number, and 0 says so instead of the usual lowest page
    // 1.
    EXPECT_EQ(move_page(page_step::go, "1", 0).page, 0);
}

TEST(Preview, CanvasFitAndZoom) {
    preview_view view;
    view.fit(1240, 1753);
    // The width becomes 320 and the height follows the picture: 320 * 1753 / 1240 = 452.4, cut to
    // 452.
    EXPECT_EQ(view.canvas_size(), QSize(320, 452));
    view.fit(1753, 1240);
    EXPECT_EQ(view.canvas_size(), QSize(320, 226));
    view.fit(320, 460); // the height at full width equals the largest height
    EXPECT_EQ(view.canvas_size(), QSize(320, 460));

    view.fit(1240, 1753);
    // The size returned is half of what the zoom hides, in picture pixels, which is how far the
    // centre can move each way. At 150 % the view is 1240 / 1.5 = 826.7 wide, 413.3 are hidden,
    // and half of that is 206.
    EXPECT_EQ(view.set_zoom(150), QSize(206, 292));
    EXPECT_EQ(view.set_zoom(200), QSize(310, 438));
    view.scroll(50, 0);
    // The centre starts at half the width, 620, and moves with the scroll. At 200 % the view is
    // 620 wide, so its left edge lies 310 to the left of the centre, at 360.
    EXPECT_DOUBLE_EQ(view.pc_x, 620 + 50);
    EXPECT_DOUBLE_EQ(view.p_x, 670 - 310);
    // Back at 100 % nothing is hidden, so there is no room to scroll and the centre returns to the
    // middle, dropping the scroll of 50.
    EXPECT_EQ(view.set_zoom(100), QSize(0, 0));
    EXPECT_DOUBLE_EQ(view.pc_x, 620);

    // With no picture fitted, a zoom is refused: the size is the invalid QSize(), not 0 by 0, and
    // the zoom factor stays 1.
    preview_view empty;
    EXPECT_EQ(empty.set_zoom(300), QSize());
    EXPECT_DOUBLE_EQ(empty.z_value, 1);
}

TEST(Preview, ClicksMeasureFromTheBottomLeftCorner) {
    // 5 pixels at 150 dpi are 2.4 pt, about 0.847 mm, yet the text expected is 0.84, so rounding
    // the millimetres directly to two places would fail here.
    EXPECT_EQ(preview_length_text(5, 150, "mm"), "0.84"); // the pixels are rounded as points first
    EXPECT_EQ(preview_length_text(37, 72, "pt"), "37.00");

    preview_view view;
    view.fit(595, 841); // A4 at 72 dpi
    const QSize canvas = view.canvas_size();
    struct Case {
        double x, y;
        const char *mx, *my;
    };
    // Canvas y runs down from the top but the measured y runs up from the bottom, so a click at
    // the full canvas height measures 0 and one at the top measures 841.
    const Case cases[] = {
        {0, double(canvas.height()), "0.00", "0.00"},
        {double(canvas.width()), 0, "595.00", "841.00"},
        {canvas.width() / 2.0, canvas.height() / 2.0, "297.50", "420.50"},
    };
    for (const Case& c : cases) {
        const auto point = measure_click(view, c.x, c.y, canvas.width(), canvas.height(), 72, "pt");
        ASSERT_TRUE(point);
        EXPECT_EQ(point->x, c.mx);
        EXPECT_EQ(point->y, c.my);
    }
    // Zoomed 200 % and scrolled to the left edge: the canvas's left edge is the page's left edge.
    view.set_zoom(200);
    // The half width hidden is 148.75, but the scroll reaches only 148, so the left edge ends at
    // 0.75 and not at 0. The height is not scrolled: the view shows the middle half of 841, whose
    // lower edge is at 210.25.
    view.scroll(-148, 0);
    const auto left = measure_click(view, 0, canvas.height(), canvas.width(), canvas.height(), 72, "pt");
    EXPECT_EQ(left->x, "0.75");
    EXPECT_EQ(left->y, "210.25");

    EXPECT_FALSE(measure_click(preview_view{}, 10, 10, 320, 460, 150, "mm")); // no picture: nothing
}

TEST(Preview, MeasuringModesFillThePointRowsAndTheRow) {
    struct Angle {
        double x1, y1, x2, y2;
        const char* text;
    };
    // Angles run counterclockwise from the right, from the first point to the second, with y
    // pointing up: straight down is 270. Three digits and one decimal are always written here, and
    // two equal points give 000.0.
    for (const Angle& a :
         {Angle{10, 10, 20, 20, "045.0"}, Angle{10, 10, 10, 5, "270.0"}, Angle{20, 10, 10, 10, "180.0"},
          Angle{10, 10, 20, 10, "000.0"}, Angle{10, 5, 10, 10, "090.0"}, Angle{10, 10, 10, 10, "000.0"}}) {
        EXPECT_EQ(point_angle_text(a.x1, a.y1, a.x2, a.y2), a.text);
    }

    measure_state m;
    m.set_mode(3, true);
    EXPECT_EQ(m.result_label, "Angle & Distance");
    EXPECT_TRUE(m.enter_x && m.enter_y && !m.enter_a && m.enter_enabled);
    // Off after set_mode, so it is turned on by hand; the four cells of the second click then
    // include the angle, in column 4.
    m.enter_a = true;
    auto cells = m.click("10.00", "10.00", true);
    EXPECT_EQ(m.c_point, 2);
    EXPECT_EQ(m.px[3], "10.00");
    // Both differences are 10, which gives 45 degrees and a distance of 14.14, the square root of
    // 200.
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
    // This mode gives the middle of the two clicks, (10 + 15) / 2 = 12.50 and (20 + 30) / 2 =
    // 25.00. The last cell is the horizontal difference, 15 - 10 = 5.00, not the vertical one of
    // 10.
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
    // Clearing empties the texts but keeps the chosen point, so point 2 is still the current one.
    m.clear_points();
    EXPECT_EQ(m.c_point, 2);
    EXPECT_TRUE(m.px[1].isEmpty());
    EXPECT_FALSE(m.enter_enabled);
}
