// The shared PDF drawing helpers, checked in what they write: qpdf re-reads the files, pdftoppm renders them
// and Ghostscript separates them into their plates.
#include "pdf/document.h"
#include "pdf/media_test_support.h"
#include "pdf/pdf_tools.h"
#include "print/pdf_drawing.h"
#include "support/test_paths.h"

#include <QString>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

using rgb = std::array<int, 3>;
using cmyk = std::array<double, 4>;

std::string out(const std::string& name) {
    return mergix_test::output_path("pdf_drawing/" + name);
}

// The colour of the render at (x, y) in page points, y upward.
rgb at(const pdftest::Pixmap& p, double x, double y, int dpi) {
    const int px = static_cast<int>(x * dpi / 72);
    const int py = static_cast<int>(p.height - y * dpi / 72);
    return {p.channel(px, py, 0), p.channel(px, py, 1), p.channel(px, py, 2)};
}

// The ink of a 72 dpi plate at (x, y) in page points, y upward.
int ink(const pdftest::Plate& plate, double x, double y) {
    return plate.at(static_cast<int>(x), static_cast<int>(plate.height - y));
}

bool near(rgb a, rgb b, int tolerance = 3) {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

bool is_white(rgb c) {
    return c[0] > 240 && c[1] > 240 && c[2] > 240;
}
bool is_dark(rgb c) {
    return c[0] < 80 && c[1] < 80 && c[2] < 80;
}

std::string text(const rgb& c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

constexpr double centre_x = 250;
constexpr double centre_y = 20;

// Centre of patch k on the left and on the right of the strip.
double left_patch(int k) {
    return centre_x - 25.51 - 11.34 * k + 5.67;
}
double right_patch(int k) {
    return centre_x + 14.17 + 11.34 * k + 5.67;
}

const std::array<cmyk, 12> control_colors = {{
    {1, 0, 0, 0},
    {0, 1, 0, 0},
    {.65, .57, .5, 0},
    {0, 0, 0, .7},
    {0, 0, 1, 0},
    {0, 0, 0, 1},
    {.5, 0, 0, 0},
    {0, .5, 0, 0},
    {.27, .20, .18, 0},
    {0, 0, 0, .3},
    {0, 0, .5, 0},
    {0, 0, 0, .5},
}};

// A strip reaching `reach` points to either side of the centre of a 500 x 40 page. Before it, the page is
// left in the device space `space_before` with a magenta fill colour, which the target must not take up.
// After it a black square is drawn at the lower-left corner with the state the strip left.
std::string strip_page(const std::string& name, double reach, int space_before = pdf::device_space::cmyk) {
    const std::string path = out(name);
    pdf::Document doc;
    EXPECT_TRUE(doc.create_new_pdf(path).ok());
    EXPECT_TRUE(doc.append_page().ok());
    EXPECT_TRUE(doc.set_page_width(500).ok());
    EXPECT_TRUE(doc.set_page_height(40).ok());
    const cmyk magenta = {0, 1, 0, 0};
    EXPECT_TRUE(doc.set_fill_color(magenta).ok());
    EXPECT_TRUE(doc.set_color_space(space_before).ok());
    EXPECT_TRUE(draw_color_bar(doc, centre_x, centre_y, 0, centre_x - reach).ok());
    EXPECT_EQ(doc.color_space(), space_before);
    const cmyk black = {0, 0, 0, 1};
    EXPECT_TRUE(doc.set_color_space(pdf::device_space::cmyk).ok());
    EXPECT_TRUE(doc.set_fill_color(black).ok());
    EXPECT_TRUE(doc.rectangle(0, 0, 5, 5, pdf::fill_mode::fill).ok());
    EXPECT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(path));
    return path;
}

} // namespace

TEST(ColorBar, PatchesRunAsFarAsTheReach) {
    constexpr int dpi = 300;
    // Reach 20: too short for a patch, the target alone.
    const pdftest::Pixmap alone = pdftest::render(strip_page("strip_reach_20.pdf", 20), 1, dpi);
    EXPECT_TRUE(is_white(at(alone, left_patch(0), centre_y, dpi)));
    EXPECT_TRUE(is_white(at(alone, right_patch(0), centre_y, dpi)));
    EXPECT_TRUE(is_dark(at(alone, centre_x + 4.25, centre_y, dpi)));       // the ring
    EXPECT_TRUE(is_dark(at(alone, centre_x, centre_y + 5, dpi)));          // the cross
    EXPECT_TRUE(is_white(at(alone, centre_x + 2, centre_y + 2, dpi)));     // inside the ring: not filled
    EXPECT_TRUE(is_white(at(alone, centre_x + 5.5, centre_y + 5.5, dpi))); // outside the ring

    // Reach 30: one cyan patch a side (the next would end 36.85 points out).
    const pdftest::Pixmap one = pdftest::render(strip_page("strip_reach_30.pdf", 30), 1, dpi);
    const rgb cyan = at(one, left_patch(0), centre_y, dpi);
    EXPECT_TRUE(cyan[0] < 80 && cyan[1] > 120 && cyan[2] > 180) << text(cyan);
    EXPECT_TRUE(near(at(one, right_patch(0), centre_y, dpi), cyan));
    EXPECT_TRUE(is_white(at(one, left_patch(1), centre_y, dpi)));
    EXPECT_TRUE(is_white(at(one, right_patch(1), centre_y, dpi)));
    // Patches are 4 mm high, centred on the target's horizontal arm.
    EXPECT_TRUE(near(at(one, left_patch(0), centre_y + 5.4, dpi), cyan));
    EXPECT_TRUE(near(at(one, left_patch(0), centre_y - 5.4, dpi), cyan));
    EXPECT_TRUE(is_white(at(one, left_patch(0), centre_y + 6, dpi)));
    EXPECT_TRUE(is_white(at(one, left_patch(0), centre_y - 6, dpi)));
    // The state after the strip is the state before it.
    EXPECT_TRUE(is_dark(at(one, 2, 2, dpi)));
}

TEST(ColorBar, ColoursRepeatAlongALongStrip) {
    constexpr int dpi = 300;
    // Reach 240, left in RGB before the strip: 19 patches a side.
    const pdftest::Pixmap strip =
        pdftest::render(strip_page("strip_long.pdf", 240, pdf::device_space::rgb), 1, dpi);
    for (int k = 0; k < 19; ++k) {
        const rgb left = at(strip, left_patch(k), centre_y, dpi);
        EXPECT_FALSE(is_white(left)) << k;
        EXPECT_TRUE(near(at(strip, right_patch(k), centre_y, dpi), left)) << k;
        EXPECT_TRUE(near(at(strip, left_patch(k % 12), centre_y, dpi), left)) << k;
    }
    EXPECT_TRUE(is_white(at(strip, left_patch(19), centre_y, dpi)));
    EXPECT_TRUE(is_white(at(strip, right_patch(19), centre_y, dpi)));
    EXPECT_TRUE(is_dark(at(strip, 2, 2, dpi)));
}

TEST(ColorBar, PlatesCarryTheTargetAndTheControlColours) {
    const std::string base = pdftest::separate(strip_page("strip_plates.pdf", 240));
    const std::array<std::string, 4> inks = {"Cyan", "Magenta", "Yellow", "Black"};
    for (size_t p = 0; p < inks.size(); ++p) {
        const pdftest::Plate plate = pdftest::plate(base, inks[p]);
        ASSERT_EQ(plate.width, 500) << inks[p];
        // The registration target, ring and cross, on every plate; nothing inside the ring.
        EXPECT_GT(ink(plate, centre_x + 4.25, centre_y), 200) << inks[p];
        EXPECT_GT(ink(plate, centre_x - 4.25, centre_y), 200) << inks[p];
        EXPECT_GT(ink(plate, centre_x, centre_y + 5), 200) << inks[p];
        EXPECT_EQ(ink(plate, centre_x + 2, centre_y + 2), 0) << inks[p];
        // Each patch puts exactly its control colour on the plates, on both sides, the list repeating.
        for (int k = 0; k < 19; ++k) {
            const int expected =
                static_cast<int>(control_colors.at(static_cast<size_t>(k % 12))[p] * 255 + 0.5);
            EXPECT_NEAR(ink(plate, left_patch(k), centre_y), expected, 2) << inks[p] << " left " << k;
            EXPECT_NEAR(ink(plate, right_patch(k), centre_y), expected, 2) << inks[p] << " right " << k;
        }
    }
}

TEST(TintFunction, WorkedTexts) {
    const struct {
        std::vector<double> values;
        const char* body;
    } cases[] = {
        {{0, .35, 1, 0}, "{0 1 index 0.35 mul 2 index 0 5 4 roll pop}"},
        {{1, 0, 0, 0, 0, .5, 0, 0}, "{1 index 0 add 0 2 index 0.5 mul add 0 0 add 0 0 add 6 4 roll pop pop}"},
        {{}, "{4 4 roll}"},
        {{1, 1, 1, 1}, "{0 index 1 index 2 index 3 index 5 4 roll pop}"},
        {{0.35, 0, 0, 0, 1}, "{0 index 0.35 mul 0 0 0 5 4 roll pop}"}, // a value short of four is ignored
    };
    for (const auto& c : cases) {
        const QString body = tint_function(c.values);
        EXPECT_EQ(body, QString::fromLatin1(c.body));
        const int colorants = static_cast<int>(c.values.size() / 4);
        if (colorants > 0) { // what the engine takes: it runs the text and finds four numbers left
            EXPECT_TRUE(pdf::check_tint_function(body.toStdString(), colorants).ok()) << c.body;
        }
    }
    QString term;
    tint_function_term(term, 0, 3);
    tint_function_term(term, 1, 3);
    tint_function_term(term, 0.5, 3);
    EXPECT_EQ(term, "0 3 index 3 index 0.5 mul ");
}

TEST(TintFunction, SpotColoursSeparateAndShowTheirCmyk) {
    const std::string path = out("spot_plates.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(path).ok());
    ASSERT_TRUE(doc.append_page().ok());
    EXPECT_TRUE(doc.set_page_width(300).ok());
    EXPECT_TRUE(doc.set_page_height(100).ok());
    const pdf::Result<pdf::ColorSpace> gold = doc.create_devicen_color_space(
        {"Gold"}, tint_function({0, .35, 1, 0}).toStdString(), pdf::Alternate::cmyk);
    ASSERT_TRUE(gold.ok()) << gold.status.message();
    const pdf::Result<pdf::ColorSpace> pair = doc.create_devicen_color_space(
        {"Teal", "Rose"}, tint_function({1, 0, 0, 0, 0, .5, 0, 0}).toStdString(), pdf::Alternate::cmyk);
    ASSERT_TRUE(pair.ok()) << pair.status.message();

    // Upper row: spot fills; lower row: the CMYK each should show as.
    auto spot = [&](pdf::ColorSpace space, std::vector<std::uint8_t> tints, double x) {
        ASSERT_TRUE(doc.set_ext_color_space(space).ok());
        ASSERT_TRUE(doc.set_fill_color_ex(tints).ok());
        ASSERT_TRUE(doc.rectangle(x, 60, 40, 30, pdf::fill_mode::fill).ok());
    };
    auto process = [&](cmyk c, double x) {
        ASSERT_TRUE(doc.set_fill_color(c).ok());
        ASSERT_TRUE(doc.rectangle(x, 10, 40, 30, pdf::fill_mode::fill).ok());
    };
    spot(gold.value, {255}, 10);
    process({0, .35, 1, 0}, 10);
    spot(gold.value, {128}, 60);
    process({0, .35 * 128 / 255, 128.0 / 255, 0}, 60);
    spot(pair.value, {255, 255}, 110);
    process({1, .5, 0, 0}, 110);
    spot(pair.value, {0, 255}, 160);
    process({0, .5, 0, 0}, 160);
    ASSERT_TRUE(doc.close_file().ok());
    ASSERT_TRUE(pdftest::qpdf_clean(path));

    const pdftest::Pixmap page = pdftest::render(path, 1, 72);
    for (const double x : {30, 80, 130, 180}) {
        const rgb shown = at(page, x, 75, 72);
        const rgb meant = at(page, x, 25, 72);
        EXPECT_FALSE(is_white(shown)) << x;
        EXPECT_TRUE(near(shown, meant)) << x << ": " << text(shown) << " against " << text(meant);
    }

    const std::string base = pdftest::separate(path);
    const pdftest::Plate gold_plate = pdftest::plate(base, "Gold");
    ASSERT_EQ(gold_plate.width, 300);
    EXPECT_EQ(ink(gold_plate, 30, 75), 255);
    EXPECT_NEAR(ink(gold_plate, 80, 75), 128, 2);
    EXPECT_EQ(ink(gold_plate, 30, 25), 0); // the process reference is not on the spot plate
    EXPECT_EQ(ink(gold_plate, 130, 75), 0);
    const pdftest::Plate teal = pdftest::plate(base, "Teal");
    const pdftest::Plate rose = pdftest::plate(base, "Rose");
    EXPECT_EQ(ink(teal, 130, 75), 255);
    EXPECT_EQ(ink(rose, 130, 75), 255);
    EXPECT_EQ(ink(teal, 180, 75), 0);
    EXPECT_EQ(ink(rose, 180, 75), 255);
    // The spot fills stay off the process plates.
    for (const char* process_ink : {"Cyan", "Magenta", "Yellow", "Black"}) {
        const pdftest::Plate plate = pdftest::plate(base, process_ink);
        for (const double x : {30, 80, 130, 180}) {
            EXPECT_EQ(ink(plate, x, 75), 0) << process_ink << " " << x;
        }
    }
}

TEST(RotatePageCoords, TurnedPagesLandInThePageArea) {
    // A 200 x 100 page whose marker is a bar along its bottom edge from the lower-left corner (0..40 x
    // 0..10).
    const struct {
        int angle;
        double out_width, out_height;
        double on_x, on_y;   // inside the bar where it lands
        double off_x, off_y; // where a wrong turn or a mirror would put it
    } cases[] = {
        {90, 100, 200, 95, 35, 5, 35}, {180, 200, 100, 165, 95, 165, 5}, {270, 100, 200, 5, 165, 95, 35},
        {0, 200, 100, 35, 5, 5, 35},   {45, 200, 100, 35, 5, 5, 35},     {360, 200, 100, 35, 5, 5, 35},
        {-90, 200, 100, 35, 5, 5, 35},
    };
    for (const auto& c : cases) {
        const std::string path = out("turned_" + std::to_string(c.angle) + ".pdf");
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(path).ok());
        ASSERT_TRUE(doc.append_page().ok());
        EXPECT_TRUE(doc.set_page_width(c.out_width).ok());
        EXPECT_TRUE(doc.set_page_height(c.out_height).ok());
        EXPECT_TRUE(rotate_page_coords(doc, c.angle, 200, 100).ok());
        EXPECT_TRUE(doc.rectangle(0, 0, 40, 10, pdf::fill_mode::fill).ok());
        ASSERT_TRUE(doc.close_file().ok());
        const pdftest::Pixmap page = pdftest::render(path, 1, 72);
        ASSERT_EQ(page.width, static_cast<int>(c.out_width)) << c.angle;
        EXPECT_TRUE(is_dark(at(page, c.on_x, c.on_y, 72))) << c.angle;
        EXPECT_TRUE(is_white(at(page, c.off_x, c.off_y, 72))) << c.angle;
        EXPECT_TRUE(is_white(at(page, c.out_width / 2, c.out_height / 2, 72))) << c.angle;
    }
}

namespace {

media_test::TiffOptions tiff_options(int photometric, int samples, int extra = -1) {
    media_test::TiffOptions o;
    o.photometric = photometric;
    o.samples = samples;
    o.extra = extra;
    return o;
}

media_test::Pixels flat(int samples) {
    return [samples](int, int) { return std::vector<unsigned>(static_cast<size_t>(samples), 128); };
}

} // namespace

TEST(ImageColorType, FromTheHeaderOfJpegAndTiffFiles) {
    media_test::write_jpeg(out("gray.jpg"), 8, 8, 1, flat(1));
    media_test::write_jpeg(out("rgb.jpeg"), 8, 8, 3, flat(3));
    media_test::write_jpeg(out("cmyk.JPG"), 8, 8, 4, flat(4));
    media_test::write_jpeg(out("photo.jpe"), 8, 8, 1, flat(1));
    media_test::write_tiff(out("gray.tif"), 8, 8, flat(1), tiff_options(PHOTOMETRIC_MINISBLACK, 1));
    media_test::write_tiff(out("rgb.TIFF"), 8, 8, flat(3), {});
    media_test::write_tiff(out("cmyk.tiff"), 8, 8, flat(4), tiff_options(PHOTOMETRIC_SEPARATED, 4));
    media_test::write_tiff(out("gray_alpha.tif"), 8, 8, flat(2),
                           tiff_options(PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_UNASSALPHA));
    media_test::write_tiff(out("rgba.tif"), 8, 8, flat(4),
                           tiff_options(PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA));
    media_test::write_file(out("not_a_jpeg.jpg"), "plain text");
    media_test::write_file(out(".jpg"), "plain text");
    media_test::write_file(out("notes.txt"), "plain text");

    const struct {
        const char* name;
        int code;
        pdf::Code status;
    } cases[] = {
        {"gray.jpg", 2, pdf::Code::ok},
        {"rgb.jpeg", 0, pdf::Code::ok},
        {"cmyk.JPG", 1, pdf::Code::ok},
        {"photo.jpe", 0, pdf::Code::ok}, // not a type this looks into
        {"notes.txt", 0, pdf::Code::ok},
        {"gray.tif", 2, pdf::Code::ok},
        {"rgb.TIFF", 0, pdf::Code::ok},
        {"cmyk.tiff", 1, pdf::Code::ok},
        {"gray_alpha.tif", 2, pdf::Code::ok}, // the alpha channel is no colour component
        {"rgba.tif", 0, pdf::Code::ok},
        {"not_a_jpeg.jpg", 0, pdf::Code::image_unreadable},
        {".jpg", 0, pdf::Code::image_unreadable},
        {"missing.tif", 0, pdf::Code::file_not_found},
    };
    for (const auto& c : cases) {
        const pdf::Result<int> type = image_color_type(QString::fromStdString(out(c.name)));
        EXPECT_EQ(type.value, c.code) << c.name;
        EXPECT_EQ(type.status.code, c.status) << c.name << ": " << type.status.message();
        if (!type.ok()) {
            EXPECT_NE(type.status.detail.find(c.name), std::string::npos) << type.status.detail;
        }
    }
}
