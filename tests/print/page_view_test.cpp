// Viewing a page: page pictures against poppler's own renderer, the canvas fit, zoom and page moves, and
// clicks turned into measured values.
#include "pdf/pdf_tools.h"
#include "print/page_view.h"
#include "print/view_pdf_fixture.h"
#include "support/child_process.h"
#include "support/hang_limit.h"
#include "support/peak_memory.h"
#include "support/test_paths.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace mergix;
using namespace mergix_test;

namespace {

// pdftoppm's side length less the partial pixel it adds when `exact` is not whole.
int whole_pixels(int poppler, double exact) {
    return exact == std::trunc(exact) ? poppler : poppler - 1;
}

// The media box rendered by pdftoppm.
pdftest::Pixmap media_render(const std::string& file, int dpi) {
    const std::string base = file + ".media" + std::to_string(dpi);
    pdftest::run("pdftoppm -singlefile -r " + std::to_string(dpi) + " '" + file + "' '" + base + "'");
    return pdftest::read_ppm(base + ".ppm");
}

using mergix_test::peak_kb;
using mergix_test::reset_peak_kb;

// A file of `count` pages under nodes of 100, its pages' paper size and font given by the nodes they
// inherit from; page N says "Record N".
std::string long_pdf(const std::string& name, int count) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string root_kids;
    for (int first = 0; first < count; first += 100) {
        const int node = static_cast<int>(objects.size()) + 1;
        root_kids += std::to_string(node) + " 0 R ";
        objects.emplace_back();
        std::string kids;
        const int last = std::min(count, first + 100);
        for (int page = first; page < last; ++page) {
            const int number = static_cast<int>(objects.size()) + 1;
            kids += std::to_string(number) + " 0 R ";
            const std::string content =
                "BT /F1 24 Tf 72 700 Td (Record " + std::to_string(page + 1) + ") Tj ET";
            objects.push_back("<< /Type /Page /Parent " + std::to_string(node) + " 0 R /Contents " +
                              std::to_string(number + 1) + " 0 R >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                              "\nendstream");
        }
        objects[node - 1] = "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(last - first) +
                            " /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Kids [" + kids +
                            "] >>";
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + root_kids + "] >>";
    const std::string path = mergix_test::output_path("page_view/" + name);
    pdftest::write_raw_pdf(path, objects);
    return path;
}

} // namespace

// A file of 100,000 pages opens and shows its first and last pages reading those alone: its memory is not
// that of every page read (some 900 MB here), and each page shows its own text at the size it inherits.
// The same with its pages packed in object streams, as other producers write them.
TEST(PageView, ALongFileShowsAPageWithoutReadingEveryPage) {
    const std::string plain = long_pdf("long.pdf", 100000);
    const std::string packed = mergix_test::output_path("page_view/long_object_streams.pdf");
    ASSERT_EQ(pdftest::run("qpdf --object-streams=generate '" + plain + "' '" + packed + "'").code, 0);
    for (const std::string& file : {plain, packed}) {
        SCOPED_TRACE(file);
        const auto o = run_in_child(
            [&]() -> std::string {
                preview_document doc;
                const auto opened = doc.open(QString::fromStdString(file));
                if (!opened || *opened != 100000) {
                    return "open: " + opened.message().toStdString();
                }
                std::string wrong;
                for (const int page : {1, 100000, 99999}) {
                    const auto picture = doc.render(page, 72);
                    if (!picture || picture->image.size() != QSize(595, 842)) {
                        wrong += "page " + std::to_string(page) + " not rendered at A4\n";
                    }
                    const auto text = doc.text_in(page, {0, 0, 595, 842});
                    if (!text || *text != QStringLiteral("Record %1").arg(page)) {
                        wrong +=
                            "page " + std::to_string(page) + " text: " + text.message().toStdString() + "\n";
                    }
                }
                return wrong;
            },
            300);
        EXPECT_EQ(o.how, child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
        EXPECT_LT(o.peak_mib, 400);
        std::cout << file << ": " << o.seconds << " s, " << o.peak_mib << " MiB" << std::endl;
    }
}

// A page that names an image of more than 4 GiB (a hole in a sparse file) shows without reading it; one that
// draws it says which it is. In a child capped at 2 GiB, which a copy of the image would overrun.
TEST(PageView, APageDrawingAStreamTooLargeToDrawNamesIt) {
    for (const bool drawn : {false, true}) {
        const std::string name = drawn ? "draws_huge.pdf" : "names_huge.pdf";
        SCOPED_TRACE(name);
        const std::string path = mergix_test::output_path("page_view/" + name);
        pdftest::write_sparse_pdf(
            path, {{"<< /Type /Catalog /Pages 2 0 R >>"},
                   {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
                    "/XObject << /Im0 5 0 R >> >> >>"},
                   {pdftest::stream(std::string("0 g 10 10 50 50 re f") + (drawn ? " /Im0 Do" : ""))},
                   {" /Type /XObject /Subtype /Image /Width 65536 /Height 65537 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceGray",
                    65536ull * 65537ull}});
        const auto o = run_in_child(
            [&]() -> std::string {
                preview_document doc;
                if (const auto opened = doc.open(QString::fromStdString(path)); !opened) {
                    return "open: " + opened.message().toStdString();
                }
                const auto picture = doc.render(1, 72);
                return picture ? "shown" : picture.message().toStdString();
            },
            static_cast<int>(mergix_test::hang_limit_seconds(1)), std::uint64_t{2} << 30);
        EXPECT_EQ(o.how, child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output,
                  drawn ? "Page 1 of draws_huge.pdf could not be rendered: its image /Im0 is stored in "
                          "more bytes than can be drawn."
                        : "shown");
    }
}

TEST(PageView, PictureSizesMatchPoppler) {
    struct Case {
        const char* name;
        page_spec page;
        int w150, h150;           // the picture at 150 dpi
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
        const std::string file = make_view_pdf(c.name, {c.page});
        preview_document doc;
        ASSERT_TRUE(doc.open(QString::fromStdString(file)).ok());
        for (int dpi : {72, 150, 300}) {
            const auto picture = doc.render(1, dpi);
            ASSERT_TRUE(picture.ok()) << picture.message().toStdString();
            const pdftest::Pixmap poppler =
                c.media_shown ? media_render(file, dpi) : pdftest::render(file, 1, dpi);
            // pdftoppm counts a partial pixel at the edge as a whole one; the preview drops it.
            const QImage& image = picture->image;
            EXPECT_EQ(image.width(), whole_pixels(poppler.width, c.w72 * dpi / 72)) << dpi;
            EXPECT_EQ(image.height(), whole_pixels(poppler.height, c.h72 * dpi / 72)) << dpi;
            EXPECT_EQ(picture->page, 1);
            EXPECT_EQ(picture->res, dpi);
            if (dpi == 150) {
                EXPECT_EQ(image.width(), c.w150);
                EXPECT_EQ(image.height(), c.h150);
            }
        }
    }
}

TEST(PageView, PictureShowsThePageAsAViewerDoes) {
    const std::string file = make_view_pdf("square.pdf", {{letter, "[36 36 324 468]"}});
    preview_document doc;
    ASSERT_TRUE(doc.open(QString::fromStdString(file)).ok());
    const QImage picture = doc.render(1, 72).value().image;
    const pdftest::Pixmap poppler = pdftest::render(file, 1, 72);
    // The square 4 pt inside the crop box's lower-left corner is black in both pictures, the middle white.
    for (auto [x, y, dark] : {std::tuple{20, poppler.height - 20, true}, std::tuple{200, 200, false}}) {
        EXPECT_EQ(qGray(picture.pixel(x, y)) < 128, dark) << x << "," << y;
        const std::size_t at = (static_cast<std::size_t>(y) * poppler.width + x) * 3;
        EXPECT_EQ(poppler.rgb[at] < 128, dark);
    }
}

// The picture is the bitmap poppler rendered the page into: rendering takes that bitmap and poppler's
// coverage plane beside it (a third of its size), never a second picture.
TEST(PageView, PictureIsTheBitmapThePageWasRenderedInto) {
    const std::string file = make_view_pdf(
        "colours.pdf", {{a4, nullptr, 0, "1 0 0 rg 40 40 200 200 re f 0 0.5 1 rg 300 500 200 200 re f"}});
    preview_document doc;
    ASSERT_TRUE(doc.open(QString::fromStdString(file)).ok());
    const auto small = doc.render(1, 72);
    ASSERT_TRUE(small.ok());
    const pdftest::Pixmap poppler = pdftest::render(file, 1, 72);
    for (auto [x, y] : {std::pair{140, 702}, std::pair{400, 242}, std::pair{560, 60}}) {
        const std::size_t at = (static_cast<std::size_t>(y) * poppler.width + x) * 3;
        EXPECT_EQ(small->image.pixel(x, y), qRgb(poppler.rgb[at], poppler.rgb[at + 1], poppler.rgb[at + 2]))
            << x << "," << y;
    }

    const long before = reset_peak_kb();
    ASSERT_GT(before, 0);
    const auto large = doc.render(1, 400);
    const long grown = peak_kb() - before;
    ASSERT_TRUE(large.ok());
    const double picture_kb = static_cast<double>(large->image.sizeInBytes()) / 1024;
    EXPECT_GT(picture_kb, 40000);
    EXPECT_LT(grown, picture_kb * 1.5) << "a picture of " << picture_kb << " kB";
    EXPECT_EQ(large->image.pixel(400 * 140 / 72, 400 * 702 / 72), qRgb(255, 0, 0));
}

TEST(PageView, FilesThatCannotBeReadLeaveNothingOpen) {
    const std::string good = make_view_pdf("two_pages.pdf", {{a4}, {letter}});
    const QString bad = QString::fromStdString(mergix_test::output_path("page_view/not_a.pdf"));
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no PDF");
    junk.close();

    preview_document doc;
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

TEST(PageView, ResolutionAndPageNumbersAreBounded) {
    EXPECT_EQ(preview_resolution("150"), 150);
    EXPECT_EQ(preview_resolution(""), preview_min_resolution);
    EXPECT_EQ(preview_resolution("-20"), preview_min_resolution);
    EXPECT_EQ(preview_resolution("90000"), preview_max_resolution);

    struct Case {
        page_step step;
        const char* field;
        const char* after;
        int page;
    };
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
    EXPECT_EQ(move_page(page_step::go, "1", 0).page, 0);
}

TEST(PageView, CanvasFitAndZoom) {
    preview_view view;
    view.fit(1240, 1753);
    EXPECT_EQ(view.canvas_size(), QSize(320, 452));
    view.fit(1753, 1240);
    EXPECT_EQ(view.canvas_size(), QSize(320, 226));
    view.fit(320, 460); // the height at full width equals the largest height
    EXPECT_EQ(view.canvas_size(), QSize(320, 460));

    view.fit(1240, 1753);
    EXPECT_EQ(view.set_zoom(150), QSize(206, 292));
    EXPECT_EQ(view.set_zoom(200), QSize(310, 438));
    view.scroll(50, 0);
    EXPECT_DOUBLE_EQ(view.pc_x, 620 + 50);
    EXPECT_DOUBLE_EQ(view.p_x, 670 - 310);
    EXPECT_EQ(view.set_zoom(100), QSize(0, 0));
    EXPECT_DOUBLE_EQ(view.pc_x, 620);

    preview_view empty;
    EXPECT_EQ(empty.set_zoom(300), QSize());
    EXPECT_DOUBLE_EQ(empty.z_value, 1);
}

TEST(PageView, ClicksMeasureFromTheBottomLeftCorner) {
    EXPECT_EQ(preview_length_text(5, 150, "mm"), "0.84"); // the pixels are rounded as points first
    EXPECT_EQ(preview_length_text(37, 72, "pt"), "37.00");

    preview_view view;
    view.fit(595, 841); // A4 at 72 dpi
    const QSize canvas = view.canvas_size();
    struct Case {
        double x, y;
        const char *mx, *my;
    };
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
    view.scroll(-148, 0);
    const auto left = measure_click(view, 0, canvas.height(), canvas.width(), canvas.height(), 72, "pt");
    EXPECT_EQ(left->x, "0.75");
    EXPECT_EQ(left->y, "210.25");

    EXPECT_FALSE(measure_click(preview_view{}, 10, 10, 320, 460, 150, "mm")); // no picture: nothing
}

TEST(PageView, AnglesBetweenTwoPoints) {
    struct Angle {
        double x1, y1, x2, y2;
        const char* text;
    };
    for (const Angle& a :
         {Angle{10, 10, 20, 20, "045.0"}, Angle{10, 10, 10, 5, "270.0"}, Angle{20, 10, 10, 10, "180.0"},
          Angle{10, 10, 20, 10, "000.0"}, Angle{10, 5, 10, 10, "090.0"}, Angle{10, 10, 10, 10, "000.0"}}) {
        EXPECT_EQ(point_angle_text(a.x1, a.y1, a.x2, a.y2), a.text);
    }
}
