// The viewer's page view: the fit of each page into the 325 x 460 box, the part shown at each zoom, the
// paper size and clicks measured in every unit and from every corner, the point rows in each mode, the
// margin box, and page pictures against poppler's pdftoppm.
#include "pdf/pdf_tools.h"
#include "print/page_view.h"
#include "print/view_pdf_fixture.h"
#include "support/qt_print.h"
#include "viewer/viewer_measuring.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

preview_view viewer_view() {
    preview_view v;
    v.cmax_w = 325;
    v.cmax_h = 460;
    return v;
}

} // namespace

TEST(ViewerGeometry, FitCentreAndShownPartAtEachZoom) {
    struct geometry_case {
        const char* page;
        double w, h; // points
        double res;
        QSize picture, canvas;
        double img_width, img_height, pic_x, pic_y;
        int zoom;
        QSize range;             // the scroll bars run from -range to +range
        double shown_w, shown_h; // the shown part at that zoom
    };
    const geometry_case cases[] = {
        {"letter", 612, 792, 72, {612, 792}, {325, 420}, 325, 420.588, 306, 396, 200, {153, 198}, 306, 396},
        {"tall", 612, 1008, 72, {612, 1008}, {279, 460}, 279.286, 460, 306, 504, 100, {0, 0}, 612, 1008},
        {"landscape", 842, 595, 72, {842, 595}, {325, 229}, 325, 229.661, 421, 297.5, 100, {0, 0}, 842, 595},
        {"595x842",
         595,
         842,
         150,
         {1239, 1754},
         {324, 460},
         324.937,
         460,
         619.5,
         877,
         100,
         {0, 0},
         1239,
         1754},
        {"a4",
         595.276,
         841.89,
         150,
         {1240, 1753},
         {325, 459},
         325,
         459.456,
         620,
         876.5,
         100,
         {0, 0},
         1240,
         1753},
        {"letter150",
         612,
         792,
         150,
         {1275, 1650},
         {325, 420},
         325,
         420.588,
         637.5,
         825,
         250,
         {382, 495},
         510,
         660},
        {"letter150 max",
         612,
         792,
         150,
         {1275, 1650},
         {325, 420},
         325,
         420.588,
         637.5,
         825,
         1000,
         {573, 742},
         127.5,
         165},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.page);
        const QSize picture = preview_picture_size({c.w, c.h}, c.res);
        EXPECT_EQ(picture, c.picture);
        preview_view v = viewer_view();
        v.fit(picture.width(), picture.height());
        EXPECT_EQ(v.canvas_size(), c.canvas);
        EXPECT_NEAR(v.img_width, c.img_width, 0.001);
        EXPECT_NEAR(v.img_height, c.img_height, 0.001);
        EXPECT_DOUBLE_EQ(v.pic_x, c.pic_x);
        EXPECT_DOUBLE_EQ(v.pic_y, c.pic_y);
        EXPECT_EQ(v.p_x, 0);
        EXPECT_EQ(v.p_y, 0);
        EXPECT_EQ(v.set_zoom(c.zoom), c.range);
        EXPECT_DOUBLE_EQ(v.pw_width, c.shown_w);
        EXPECT_DOUBLE_EQ(v.pw_height, c.shown_h);
        EXPECT_DOUBLE_EQ(v.p_x, (c.picture.width() - c.shown_w) / 2); // centred at every zoom
        EXPECT_DOUBLE_EQ(v.p_y, (c.picture.height() - c.shown_h) / 2);
        v.fit(picture.width(), picture.height()); // a new page: the whole page again
        EXPECT_DOUBLE_EQ(v.pc_x, c.pic_x);
    }
    EXPECT_EQ(viewer_view().set_zoom(300), QSize()); // no picture: nothing moves
}

TEST(ViewerGeometry, PaperSizeInEachUnit) {
    struct paper_case {
        double w, h, res;
        const char* unit;
        const char *x, *y;
    };
    const paper_case cases[] = {
        {595, 842, 150, "mm", "209.80", "297.01"}, {595.276, 841.89, 150, "mm", "209.97", "296.84"},
        {842, 595, 150, "mm", "297.01", "209.80"}, {612, 792, 150, "in", "8.50", "11.00"},
        {595, 842, 72, "pt", "595.00", "842.00"},  {612, 792, 150, "cm", "21.59", "27.94"},
    };
    for (const paper_case& c : cases) {
        const QSize picture = preview_picture_size({c.w, c.h}, c.res);
        EXPECT_EQ(exact_length_text(picture.width(), c.res, c.unit), c.x) << c.w << " " << c.unit;
        EXPECT_EQ(exact_length_text(picture.height(), c.res, c.unit), c.y) << c.h << " " << c.unit;
    }
    // The pixels go to points and to the unit before one rounding: 22 px at 150 dpi are 3.7253 mm.
    EXPECT_EQ(exact_length_text(22, 150, "mm"), "3.73");
    EXPECT_EQ(exact_length_text(22, 0, "mm"), "");
}

TEST(ViewerGeometry, ClicksMeasuredInEveryUnitAndAtAnyZoom) {
    // A Letter page at 150 dpi on a 325 x 420 canvas: canvas point (65, 84) is 1/5 across and down.
    preview_view v = viewer_view();
    v.fit(1275, 1650);
    struct unit_case {
        const char* unit;
        page_edges edges;
    };
    const unit_case cases[] = {
        {"pt", {"122.40", "158.40", "489.60", "633.60"}},
        {"in", {"1.70", "2.20", "6.80", "8.80"}},
        {"mm", {"43.18", "55.88", "172.72", "223.52"}},
        {"cm", {"4.32", "5.59", "17.27", "22.35"}},
    };
    for (const unit_case& c : cases) {
        const auto e = measure_edges(v, 65, 84, 325, 420, 150, c.unit);
        ASSERT_TRUE(e) << c.unit;
        EXPECT_EQ(e->left, c.edges.left) << c.unit;
        EXPECT_EQ(e->top, c.edges.top) << c.unit;
        EXPECT_EQ(e->right, c.edges.right) << c.unit;
        EXPECT_EQ(e->bottom, c.edges.bottom) << c.unit;
    }
    // Zoomed in 2x and scrolled, the same page point lies under another canvas point and measures the same.
    v.set_zoom(200);
    v.scroll(-100, 50);
    const auto shown = picture_point(v, 0, 0, 325, 420);
    ASSERT_TRUE(shown);
    EXPECT_DOUBLE_EQ(shown->x(), 637.5 - 318.75 - 100);
    const double cx = (255 - v.p_x) / v.pw_width * 325, cy = (330 - v.p_y) / v.pw_height * 420;
    const auto same = measure_edges(v, cx, cy, 325, 420, 150, "pt");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->left, "122.40");
    EXPECT_EQ(same->bottom, "633.60");
    // The worked example: Letter at 72 dpi, zoom 2, the canvas's top-left corner.
    preview_view w = viewer_view();
    w.fit(612, 792);
    w.set_zoom(200);
    const auto corner = measure_edges(w, 0, 0, 325, 420, 72, "pt");
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->left, "153.00");
    EXPECT_EQ(corner->top, "198.00");
    EXPECT_EQ(corner->right, "459.00");
    EXPECT_EQ(corner->bottom, "594.00");
    EXPECT_FALSE(measure_edges(viewer_view(), 10, 10, 325, 460, 150, "mm")); // no page: nothing
}

TEST(ViewerMeasuring, RowsByModeAndOrigin) {
    const page_edges a{"10.00", "20.00", "90.00", "80.00"}; // left, top, right, bottom
    const page_edges b{"25.50", "5.30", "74.50", "94.70"};
    struct mode_case {
        viewer_mode mode;
        viewer_anchor anchor;
        QString p1[2], p2[2], third[2];
    };
    const mode_case cases[] = {
        {viewer_mode::distance,
         viewer_anchor::top_left,
         {"10.00", "20.00"},
         {"25.50", "5.30"},
         {"15.50", "14.70"}},
        {viewer_mode::centre,
         viewer_anchor::top_left,
         {"10.00", "20.00"},
         {"25.50", "5.30"},
         {"17.75", "12.65"}},
        {viewer_mode::distance,
         viewer_anchor::bottom_right,
         {"90.00", "80.00"},
         {"74.50", "94.70"},
         {"15.50", "14.70"}},
        {viewer_mode::distance,
         viewer_anchor::top_right,
         {"90.00", "20.00"},
         {"74.50", "5.30"},
         {"15.50", "14.70"}},
        // Margins: point 1 from the left and top, point 2 from the right and bottom.
        {viewer_mode::margins, viewer_anchor::top_left, {"10.00", "20.00"}, {"74.50", "94.70"}, {"", ""}},
    };
    for (const mode_case& c : cases) {
        viewer_points p;
        p.set_mode(c.mode);
        if (c.mode != viewer_mode::margins) {
            p.set_anchor(c.anchor);
        }
        EXPECT_EQ(p.c_point, 1);
        p.click(a);
        EXPECT_EQ(p.c_point, 2);
        p.click(b);
        EXPECT_EQ(p.px[1], c.p1[0]);
        EXPECT_EQ(p.py[1], c.p1[1]);
        EXPECT_EQ(p.px[2], c.p2[0]);
        EXPECT_EQ(p.py[2], c.p2[1]);
        EXPECT_EQ(p.px[3], c.third[0]);
        EXPECT_EQ(p.py[3], c.third[1]);
    }

    // One point: every click replaces point 1, the third row repeats it, point 2 stays empty.
    viewer_points one;
    one.set_mode(viewer_mode::one_point);
    EXPECT_EQ(one.anchor, viewer_anchor::bottom_left);
    one.click(a);
    one.click(b);
    EXPECT_EQ(one.px[1], "25.50");
    EXPECT_EQ(one.py[1], "94.70");
    EXPECT_EQ(one.px[3], "25.50");
    EXPECT_EQ(one.px[2], "");
    one.choose_point2(); // no second point in this mode
    EXPECT_EQ(one.c_point, 1);

    // Successive: each click measures from the one before.
    viewer_points s;
    s.set_mode(viewer_mode::distance);
    s.set_anchor(viewer_anchor::top_left);
    s.set_successive(true);
    EXPECT_EQ(s.px[1], "0");
    s.click(a);
    s.click(b);
    s.click({"30.00", "30.00", "70.00", "70.00"});
    EXPECT_EQ(s.px[1], "25.50");
    EXPECT_EQ(s.px[2], "30.00");
    EXPECT_EQ(s.px[3], "4.50");
    EXPECT_EQ(s.py[3], "24.70");
    s.choose_point1();
    EXPECT_EQ(s.py[3], "0");
    EXPECT_EQ(s.c_point, 2);

    // The controls after each mode.
    viewer_points m;
    m.set_mode(viewer_mode::margins);
    EXPECT_EQ(m.p1_caption, "Left Top");
    EXPECT_EQ(m.p2_caption, "Right Bottom");
    EXPECT_FALSE(m.anchor_enabled);
    EXPECT_FALSE(m.successive_enabled);
    EXPECT_TRUE(m.save_enabled);
    m.set_mode(viewer_mode::centre);
    EXPECT_TRUE(m.anchor_enabled);
    EXPECT_TRUE(m.successive_enabled);
    EXPECT_FALSE(m.save_enabled);
    EXPECT_EQ(m.p1_caption, "Point 1");
    // Before any measuring control was used, the first click sets point 2.
    viewer_points fresh;
    fresh.click(a);
    EXPECT_EQ(fresh.px[1], "");
    EXPECT_EQ(fresh.px[2], "10.00");
}

TEST(ViewerMeasuring, MarginBoxClampedAndOrdered) {
    const QRect canvas(60, 68, 325, 420);
    margin_drag d;
    EXPECT_FALSE(d.press(59, 100, canvas));
    EXPECT_FALSE(d.press(100, 489, canvas));
    EXPECT_TRUE(d.press(385, 488, canvas)); // the far edges belong to the canvas
    d.drag(300, 400);
    d.drag(10, 20); // past the left and top: stops there
    EXPECT_EQ(d.drect_width, 60 - 385);
    EXPECT_EQ(d.drect_height, 68 - 488);
    const auto lines = d.lines();
    EXPECT_EQ(lines[0], QLine(385, 488, 60, 488));
    EXPECT_EQ(lines[1], QLine(60, 488, 60, 68));
    EXPECT_EQ(lines[2], QLine(60, 68, 385, 68));
    EXPECT_EQ(lines[3], QLine(385, 488, 385, 68));
    const auto [top_left, bottom_right] = d.release(100, 100);
    EXPECT_EQ(top_left, QPoint(100, 100));
    EXPECT_EQ(bottom_right, QPoint(385, 488));
    EXPECT_FALSE(d.active);

    // Released where it was pressed: the point measured from all four edges.
    preview_view v = viewer_view();
    v.fit(612, 792);
    viewer_points p;
    p.set_mode(viewer_mode::margins);
    const auto e = measure_edges(v, 65, 84, 325, 420, 72, "pt");
    ASSERT_TRUE(e);
    p.margin_box(*e, *e);
    EXPECT_EQ(p.px[1], "122.40");
    EXPECT_EQ(p.py[1], "158.40");
    EXPECT_EQ(p.px[2], "489.60");
    EXPECT_EQ(p.py[2], "633.60");
    EXPECT_EQ(p.c_point, 2);
}

TEST(ViewerRender, PagesMatchPdftoppmAtTheSameResolution) {
    using mergix_test::page_spec;
    const std::string content = "0 g 40 40 50 50 re f 1 0 0 rg 200 300 120 80 re f 0 0 1 RG 4 w 60 700 m 500 "
                                "100 l S";
    const std::string path =
        mergix_test::make_view_pdf("render.pdf", {page_spec{mergix_test::letter, nullptr, 0, content},
                                                  page_spec{mergix_test::letter, nullptr, 90, content},
                                                  page_spec{mergix_test::a4, "[30 40 530 780]", 0, content},
                                                  page_spec{mergix_test::letter, nullptr, -180, content}});
    preview_document doc;
    ASSERT_TRUE(doc.open(QString::fromStdString(path)));
    ASSERT_EQ(doc.page_count(), 4);
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto ours = doc.render(page, 150);
        ASSERT_TRUE(ours);
        const QImage& image = ours->image;
        const std::string base = path + ".p" + std::to_string(page);
        // pdftoppm scales before it turns the page.
        const QSize unturned = page == 2 ? image.size().transposed() : image.size();
        ASSERT_EQ(pdftest::run("pdftoppm -cropbox -r 150 -scale-to-x " + std::to_string(unturned.width()) +
                               " -scale-to-y " + std::to_string(unturned.height()) + " -f " +
                               std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
                               pdftest::quoted(path) + " " + pdftest::quoted(base))
                      .code,
                  0);
        const pdftest::Pixmap reference = pdftest::read_ppm(base + ".ppm");
        ASSERT_EQ(reference.width, image.width());
        ASSERT_EQ(reference.height, image.height());
        double total = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width() * 3; ++x) {
                total +=
                    std::abs(int(line[x]) - int(reference.rgb[(std::size_t(y) * image.width()) * 3 + x]));
            }
        }
        EXPECT_LT(total / double(reference.rgb.size()), 1.0);
    }
    EXPECT_EQ(doc.render(2, 150)->image.size(), QSize(1650, 1275)); // turned pages swap their sides
    EXPECT_EQ(doc.render(3, 150)->image.size(), QSize(1041, 1541));
}

namespace {

// The centre of the dark pixels of a picture, in pixels from its top-left corner.
template <typename Dark>
QPointF dark_centre(int width, int height, Dark dark) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dark(x, y)) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

} // namespace

// Crop boxes larger than the media box, partly off it and with their corners swapped, at each turn: the
// page shows the crop box within the media box at one scale, its mark where pdftoppm puts it, and the
// mark measures where it lies on the page.
TEST(ViewerRender, CropBoxesBeyondTheMediaShowAtOneScaleWherePdftoppmDoes) {
    using mergix_test::page_spec;
    // A 10 pt black square centred on (150, 200) of a 300 x 400 pt media box.
    const std::string mark = "0 g 145 195 10 10 re f";
    struct crop_case {
        const char* crop;
        double w, h;      // the crop box within the media box, unturned
        double left, top; // the mark from that box's top-left corner, unturned
    };
    const crop_case crops[] = {
        {"[-50 -50 400 500]", 300, 400, 150, 200}, // larger than the media box
        {"[100 -50 400 300]", 200, 300, 50, 100},  // partly off it
        {"[250 350 50 50]", 200, 300, 100, 150},   // corners swapped
    };
    std::vector<page_spec> pages;
    for (const crop_case& c : crops) {
        for (const int turn : {0, 90, 270}) {
            pages.push_back(page_spec{"[0 0 300 400]", c.crop, turn, mark});
        }
    }
    const std::string path = mergix_test::make_view_pdf("crops_beyond.pdf", pages);
    preview_document doc;
    ASSERT_TRUE(doc.open(QString::fromStdString(path)));
    const double res = 150;
    for (int page = 1; page <= int(pages.size()); ++page) {
        const crop_case& c = crops[(page - 1) / 3];
        const int turn = pages[std::size_t(page - 1)].rotate;
        SCOPED_TRACE(std::string(c.crop) + " /Rotate " + std::to_string(turn));
        const auto ours = doc.render(page, res);
        ASSERT_TRUE(ours);
        const bool turned = turn != 0;
        const double w = turned ? c.h : c.w, h = turned ? c.w : c.h;
        EXPECT_DOUBLE_EQ(ours->points.w, w);
        EXPECT_DOUBLE_EQ(ours->points.h, h);
        EXPECT_DOUBLE_EQ(ours->full.width(), w / 72 * res);
        const QImage& image = ours->image;
        const QPointF at = dark_centre(image.width(), image.height(),
                                       [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; });
        const pdftest::Pixmap poppler = pdftest::render(path, page, int(res));
        const QPointF theirs = dark_centre(poppler.width, poppler.height, [&](int x, int y) {
            return poppler.rgb[(std::size_t(y) * poppler.width + x) * 3] < 128;
        });
        EXPECT_NEAR(at.x(), theirs.x(), 0.5);
        EXPECT_NEAR(at.y(), theirs.y(), 0.5);
        // Where the mark truly lies from the shown page's top-left corner: /Rotate turns clockwise.
        const QPointF truly = turn == 0    ? QPointF(c.left, c.top)
                              : turn == 90 ? QPointF(c.h - c.top, c.left)
                                           : QPointF(c.top, c.w - c.left);
        EXPECT_NEAR(at.x() * 72 / res, truly.x(), 0.3);
        EXPECT_NEAR(at.y() * 72 / res, truly.y(), 0.3);
        // Measured through the view, shown whole on the viewer's canvas, in millimetres.
        preview_view v = viewer_view();
        v.fit(ours->full.width(), ours->full.height());
        const QSize canvas = v.canvas_size();
        const auto edges =
            measure_edges(v, at.x() / v.pdf_width * canvas.width(), at.y() / v.pdf_height * canvas.height(),
                          canvas.width(), canvas.height(), res, "pt");
        ASSERT_TRUE(edges);
        EXPECT_NEAR(edges->left.toDouble(), truly.x(), 0.3);
        EXPECT_NEAR(edges->top.toDouble(), truly.y(), 0.3);
        EXPECT_NEAR(edges->right.toDouble(), w - truly.x(), 0.3);
        EXPECT_NEAR(edges->bottom.toDouble(), h - truly.y(), 0.3);
    }
}
