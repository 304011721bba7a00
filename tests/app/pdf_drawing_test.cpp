#include "app/pdf_drawing.h"
#include "pdf/document.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#define POINTERHOLDER_TRANSITION 4
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace mergix;

namespace {

struct rgb {
    int r, g, b;
};

// The page rendered at `dpi`; pixels read with the origin at the top left.
class rendered {
public:
    rendered(const std::string& path, double dpi) : dpi_(dpi) {
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
        EXPECT_NE(doc, nullptr) << path;
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        poppler::page_renderer renderer;
        image_ = renderer.render_page(page.get(), dpi, dpi);
        height_pt_ = page->page_rect().height();
    }

    // The colour at (x, y) in page points, y upward.
    rgb at(double x, double y) const {
        const int px = static_cast<int>(x * dpi_ / 72);
        const int py = static_cast<int>((height_pt_ - y) * dpi_ / 72);
        const auto* row =
            reinterpret_cast<const unsigned char*>(image_.const_data()) + py * image_.bytes_per_row();
        const unsigned char* p = row + px * 4; // BGRA
        return {p[2], p[1], p[0]};
    }

private:
    double dpi_;
    double height_pt_ = 0;
    poppler::image image_;
};

bool is_white(rgb c) {
    return c.r > 240 && c.g > 240 && c.b > 240;
}
bool is_cyan(rgb c) {
    return c.r < 80 && c.g > 120 && c.b > 180;
}
bool is_magenta(rgb c) {
    return c.r > 180 && c.g < 80;
}
bool is_yellow(rgb c) {
    return c.r > 200 && c.g > 200 && c.b < 80;
}
bool is_dark(rgb c) {
    return c.r < 80 && c.g < 80 && c.b < 80;
}

void check_pdf(const std::string& path) {
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(path)});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

// A strip on a page of its own, `reach` points to either side of the centre; returns the file's path.
std::string strip_page(const std::string& name, double reach, int space_before = pdf::device_space::cmyk) {
    const std::string path = mergix_test::output_path("pdf_drawing/" + name);
    pdf::Document doc;
    EXPECT_TRUE(doc.create_new_pdf(path).ok());
    EXPECT_TRUE(doc.append_page().ok());
    doc.set_page_width(500);
    doc.set_page_height(40);
    doc.set_color_space(space_before);
    draw_color_bar(doc, 250, 20, 0, 250 - reach);
    EXPECT_EQ(doc.color_space(), space_before);
    // The state after the strip is the state before it: a black square drawn now is black.
    const double black[] = {0, 0, 0, 1};
    doc.set_color_space(pdf::device_space::cmyk);
    doc.set_fill_color(black);
    doc.rectangle(0, 0, 5, 5, pdf::fill_mode::fill);
    EXPECT_TRUE(doc.close_file().ok());
    return path;
}

// Left edge of patch k on the left and on the right of a strip centred at 250.
double left_patch(int k) {
    return 250 - 25.51 - 11.34 * k;
}
double right_patch(int k) {
    return 250 + 14.17 + 11.34 * k;
}

} // namespace

TEST(ColorBar, PatchesRunAsFarAsTheReach) {
    // Too short for a patch: the target alone.
    const rendered short_strip(strip_page("strip_reach_20.pdf", 20), 144);
    EXPECT_TRUE(is_white(short_strip.at(left_patch(0) + 5.67, 20)));
    EXPECT_TRUE(is_white(short_strip.at(right_patch(0) + 5.67, 20)));
    EXPECT_FALSE(is_white(short_strip.at(250 + 4.25, 20))); // the target's circle
    EXPECT_FALSE(is_white(short_strip.at(250, 20 + 3)));    // its cross

    // One cyan patch on either side.
    const rendered one(strip_page("strip_reach_30.pdf", 30), 144);
    EXPECT_TRUE(is_cyan(one.at(left_patch(0) + 5.67, 20)));
    EXPECT_TRUE(is_cyan(one.at(right_patch(0) + 5.67, 20)));
    EXPECT_TRUE(is_white(one.at(left_patch(1) + 5.67, 20)));
    EXPECT_TRUE(is_white(one.at(right_patch(1) + 5.67, 20)));
    // A stroked target: its centre stays white.
    EXPECT_TRUE(is_white(one.at(250 + 2, 20 + 2)));
}

TEST(ColorBar, TargetIsInAllFourInks) {
    const std::string path = strip_page("strip_target.pdf", 20);
    QPDF pdf;
    pdf.processFile(path.c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1U);
    Pl_Buffer buffer("content");
    pages.front().pipeContents(&buffer);
    std::unique_ptr<Buffer> content(buffer.getBuffer());
    const std::string text(reinterpret_cast<const char*>(content->getBuffer()), content->getSize());
    EXPECT_NE(text.find("1 1 1 1 K"), std::string::npos) << text;
}

TEST(ColorBar, ColoursRepeatAlongALongStrip) {
    const std::string path = strip_page("strip_long.pdf", 240, pdf::device_space::rgb);
    check_pdf(path);
    const rendered strip(path, 144);
    // Reach 240: 19 patches a side; the colours repeat from cyan after twelve.
    for (const int k : {0, 12}) {
        EXPECT_TRUE(is_cyan(strip.at(left_patch(k) + 5.67, 20))) << k;
        EXPECT_TRUE(is_cyan(strip.at(right_patch(k) + 5.67, 20))) << k;
    }
    EXPECT_TRUE(is_magenta(strip.at(left_patch(1) + 5.67, 20)));
    EXPECT_TRUE(is_yellow(strip.at(right_patch(4) + 5.67, 20)));
    EXPECT_TRUE(is_dark(strip.at(right_patch(5) + 5.67, 20)));
    EXPECT_FALSE(is_white(strip.at(left_patch(18) + 5.67, 20)));
    EXPECT_TRUE(is_white(strip.at(left_patch(19) + 5.67, 20)));
    EXPECT_TRUE(is_white(strip.at(right_patch(19) + 5.67, 20)));
    // Patches are 4 mm high, centred on the target.
    EXPECT_TRUE(is_cyan(strip.at(left_patch(0) + 5.67, 20 + 5)));
    EXPECT_TRUE(is_white(strip.at(left_patch(0) + 5.67, 20 + 7)));
    EXPECT_TRUE(is_dark(strip.at(2, 2)));
}

TEST(RotatePageCoords, TurnedPagesLandInThePageArea) {
    // A 200 x 100 page placed turned; its lower-left corner is marked.
    const struct {
        int angle;
        double out_width, out_height;
        double mark_x, mark_y; // where the mark lands on the output page
    } cases[] = {
        {90, 100, 200, 95, 5}, {180, 200, 100, 195, 95}, {270, 100, 200, 5, 195},
        {0, 200, 100, 5, 5},   {45, 200, 100, 5, 5},     {360, 200, 100, 5, 5},
    };
    for (const auto& c : cases) {
        const std::string path =
            mergix_test::output_path("pdf_drawing/turned_" + std::to_string(c.angle) + ".pdf");
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(path).ok());
        ASSERT_TRUE(doc.append_page().ok());
        doc.set_page_width(c.out_width);
        doc.set_page_height(c.out_height);
        rotate_page_coords(doc, c.angle, 200, 100);
        const double black[] = {0, 0, 0, 1};
        doc.set_fill_color(black);
        doc.rectangle(0, 0, 10, 10, pdf::fill_mode::fill);
        ASSERT_TRUE(doc.close_file().ok());
        const rendered page(path, 72);
        EXPECT_TRUE(is_dark(page.at(c.mark_x, c.mark_y))) << c.angle;
        EXPECT_TRUE(is_white(page.at(c.out_width / 2, c.out_height / 2))) << c.angle;
    }
}
