/*
 * Checks the colour code found for picture files. The test writes small JPEG and TIFF files with
 * known components, adds files that are no pictures, and compares the code for each name with a
 * table.
 */
#include "app/picture_color.h"
#include "pdf/media_test_support.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

std::string fixture(const std::string& name) {
    return mergix_test::output_path("picture_color/" + name);
}

media_test::TiffOptions tiff_options(int photometric, int samples, int extra = -1) {
    media_test::TiffOptions o;
    o.photometric = photometric;
    o.samples = samples;
    o.extra = extra;
    return o;
}

// Every component of every pixel is 128, so the files differ in their format and component count,
// not in what they picture.
media_test::Pixels flat(int components) {
    return [components](int, int) { return std::vector<unsigned>(static_cast<size_t>(components), 128); };
}

} // namespace

TEST(PictureColor, FromTheHeaderOfJpegAndTiffFiles) {
    media_test::write_jpeg(fixture("gray.jpg"), 8, 8, 1, flat(1));
    media_test::write_jpeg(fixture("rgb.jpeg"), 8, 8, 3, flat(3));
    media_test::write_jpeg(fixture("cmyk.JPG"), 8, 8, 4, flat(4));
    media_test::write_jpeg(fixture("photo.jpe"), 8, 8, 1, flat(1));
    media_test::write_tiff(fixture("gray.tif"), 8, 8, flat(1), tiff_options(PHOTOMETRIC_MINISBLACK, 1));
    media_test::write_tiff(fixture("rgb.TIFF"), 8, 8, flat(3), {});
    media_test::write_tiff(fixture("cmyk.tiff"), 8, 8, flat(4), tiff_options(PHOTOMETRIC_SEPARATED, 4));
    media_test::write_tiff(fixture("gray_alpha.tif"), 8, 8, flat(2),
                           tiff_options(PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_UNASSALPHA));
    // The extension promises a JPEG but the content is text; the next file has nothing before its
    // extension.
    media_test::write_file(fixture("not_a_jpeg.jpg"), "plain text");
    media_test::write_file(fixture(".jpg"), "plain text");

    // Grey is 2, CMYK 1 and grey with alpha 4. RGB shares 0 with files that cannot be read or are
    // missing, and photo.jpe gets 0 although it holds the same grey picture as gray.jpg.
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"gray.jpg", 2},       {"rgb.jpeg", 0}, {"cmyk.JPG", 1},    {"photo.jpe", 0},
        {"gray.tif", 2},       {"rgb.TIFF", 0}, {"cmyk.tiff", 1},   {"gray_alpha.tif", 4},
        {"not_a_jpeg.jpg", 0}, {".jpg", 0},     {"missing.tif", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(image_color_type(QString::fromStdString(fixture(c.name))), c.code) << c.name;
    }
}
