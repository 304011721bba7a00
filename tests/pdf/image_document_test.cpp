// Images placed through pdf::Document: sizes, mirroring, one image object per file and document, errors.
#include "media_test_support.h"
#include "pdf/document.h"
#include "pdf_tools.h"
#include "support/test_paths.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace media_test;

namespace {

// Names that several tests use must keep the same contents, since they land in one folder:
// red_blue.png is written anew by each test that needs it, always with the same pixels.
std::string out(const std::string& name) {
    return mergix_test::output_path("image_document/" + name);
}

// 40 x 20 pixels at 144 ppi (20 x 10 points): red on the left half, blue on the right.
std::string red_blue_png() {
    const std::string file = out("red_blue.png");
    PngOptions o;
    o.dpi = 144;
    write_png(
        file, 40, 20,
        [](int x, int) {
            return x < 20 ? std::vector<unsigned>{255, 0, 0} : std::vector<unsigned>{0, 0, 255};
        },
        o);
    return file;
}

// The cm operands of every image drawn in the file's content ("w 0 0 h x y").
std::vector<std::string> placements(const std::string& pdf) {
    // Works on the content as text, line by line, and takes a line only if it has both " cm /" and
    // " Do", so an image must be drawn on one line to be found. The first two characters are
    // dropped: in "q 144 0 0 72 10 20 cm /Name Do" the " cm /" starts at 18, and the 16 characters
    // from 2 are "144 0 0 72 10 20". The strings come in the order of drawing, which the
    // comparisons rely on.
    std::vector<std::string> found;
    const std::string text = pdftest::qdf_text(pdf);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto cm = line.find(" cm /");
        if (cm != std::string::npos && line.find(" Do") != std::string::npos)
            found.push_back(line.substr(2, cm - 2));
    }
    return found;
}

} // namespace

TEST(PdfDocumentImage, SizesFollowTheFileWhereNotGiven) {
    const std::string png = red_blue_png();
    const std::string jpeg = out("photo.jpg");
    // 600 x 300 pixels at 300 ppi give 600 * 72 / 300 = 144 by 72 points, a 2:1 shape like that of
    // the PNG.
    write_jpeg(jpeg, 600, 300, 3,
               [](int, int) {
                   return std::vector<unsigned>{10, 20, 30};
               },
               {false, 300, ""});
    const std::string pdf = out("sizes.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(pdf));
    ASSERT_TRUE(doc.append_page());
    EXPECT_TRUE(doc.insert_image(10, 20, 0, 0, jpeg).ok());   // natural: 144 x 72
    // A zero stands for a side that is not given and is worked out from the other one: 72 * 72 /
    // 144 = 36 here, and 50 * 20 / 10 = 100 for the PNG below.
    EXPECT_TRUE(doc.insert_image(10, 200, 72, 0, jpeg).ok()); // height from the width: 36
    EXPECT_TRUE(doc.insert_image(10, 300, 0, 50, png).ok());  // width from the height: 100
    EXPECT_TRUE(doc.insert_image(10, 400, 30, 40, png).ok()); // stretched as given
    ASSERT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    // The last two operands are the x and y of each call unchanged, so the point given is the
    // lower left corner when both sizes are positive.
    EXPECT_EQ(placements(pdf), (std::vector<std::string>{"144 0 0 72 10 20", "72 0 0 36 10 200",
                                                         "100 0 0 50 10 300", "30 0 0 40 10 400"}));
    // There is a row for each placement, not for each file, in drawing order: rows 0 and 1 are the
    // JPEG, rows 2 and 3 the PNG. The resolution is that of the placement, 600 pixels over 144
    // points (2 inches), hence 300 in row 0.
    const auto rows = image_list(pdf);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][x_ppi], "300");
    EXPECT_EQ(rows[0][enc], "jpeg");
    EXPECT_EQ(rows[2][enc], "image");
}

TEST(PdfDocumentImage, NegativeSizesMirror) {
    const std::string png = red_blue_png();
    const std::string pdf = out("mirror.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(pdf));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(300));
    ASSERT_TRUE(doc.set_page_height(200));
    ASSERT_TRUE(doc.insert_image(10, 10, 100, 50, png).ok());   // as the file: red left, blue right
    ASSERT_TRUE(doc.insert_image(250, 10, -100, 50, png).ok()); // mirrored: covers 150...250, blue left
    ASSERT_TRUE(doc.insert_image(10, 190, 100, -50, png).ok()); // upside down: covers y 140...190
    ASSERT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    const pdftest::Pixmap page = pdftest::render(pdf, 1);
    // Pixmap rows count from the top while the placements count from the bottom, so y is flipped:
    // 35 from the bottom of a 200 high page is row 164. Points are used directly as pixels, so the
    // page has to be rendered at one pixel per point.
    auto probe = [&](int x, int y_from_bottom) {
        const int y = page.height - 1 - y_from_bottom;
        return pdf::Rgb{page.channel(x, y, 0), page.channel(x, y, 1), page.channel(x, y, 2)};
    };
    // The first image covers x 10...110 and changes colour at 60, so 30 and 90 lie well inside the
    // two halves, away from blended edges. The mirrored one changes at 200 and is probed at 170
    // and 230.
    EXPECT_EQ(probe(30, 35), (pdf::Rgb{255, 0, 0}));
    EXPECT_EQ(probe(90, 35), (pdf::Rgb{0, 0, 255}));
    EXPECT_EQ(probe(170, 35), (pdf::Rgb{0, 0, 255}));
    EXPECT_EQ(probe(230, 35), (pdf::Rgb{255, 0, 0}));
    // The image with the negative height is still red on the left: it is flipped top to bottom
    // only. Had it been turned by 180 degrees, this point would be blue.
    EXPECT_EQ(probe(30, 165), (pdf::Rgb{255, 0, 0}));
    // 130 lies in the gap between 110 and 150. It stays paper white only if the negative width
    // reaches left from 250 by exactly its 100 points and no further.
    EXPECT_EQ(probe(130, 35), (pdf::Rgb{255, 255, 255}));
}

TEST(PdfDocumentImage, EachFileIsOneImageObjectPerDocument) {
    const std::string png = red_blue_png();
    const std::string jpeg = out("logo.jpg");
    // Four components beside the three of the PNG, so the reuse is checked for two different kinds
    // of image at once.
    write_jpeg(jpeg, 16, 16, 4, [](int, int) { return std::vector<unsigned>{0, 255, 255, 255}; });
    pdf::Document doc;
    for (int round = 0; round < 2; ++round) {
        // The same engine object makes two documents in a row; each gets its own copy of each image.
        const std::string pdf = out("once" + std::to_string(round) + ".pdf");
        ASSERT_TRUE(doc.create_new_pdf(pdf));
        for (int page = 0; page < 10; ++page) {
            ASSERT_TRUE(doc.append_page());
            for (int i = 0; i < 10; ++i) {
                ASSERT_TRUE(doc.insert_image(10 + 20 * i, 10, 15, 15, jpeg).ok());
                ASSERT_TRUE(doc.insert_image(10 + 20 * i, 50, 15, 15, png).ok());
            }
        }
        ASSERT_TRUE(doc.close_file().ok());
        EXPECT_TRUE(pdftest::qpdf_clean(pdf));
        const auto rows = image_list(pdf);
        // 10 pages with 10 rounds of 2 images make 200 placements; the set below reduces them to
        // the distinct object numbers, one for each of the two files.
        EXPECT_EQ(rows.size(), 200u);
        std::set<std::string> objects;
        for (const auto& row : rows)
            objects.insert(row[object]);
        EXPECT_EQ(objects.size(), 2u) << pdf;
        EXPECT_EQ(pdftest::objects_with(pdf, "/Subtype", "/Image"), 2) << pdf;
    }
}

TEST(PdfDocumentImage, FailuresDrawNothing) {
    const std::string png = red_blue_png();
    const std::string cut = out("cut.png");
    // A PNG begins with an 8 byte signature and a 25 byte IHDR chunk, so 60 bytes still show the
    // kind and the size of the picture. The reading has to fail on what follows them.
    write_file(cut, read_file(png).substr(0, 60));
    const std::string pdf = out("failures.pdf");
    pdf::Document doc;
    // The order of the calls matters here: the same valid arguments fail first for want of a
    // document, then, once it is created, for want of a page. Only after append_page can the
    // errors about the arguments and the file show.
    EXPECT_EQ(doc.insert_image(0, 0, 10, 10, png).status.code, pdf::Code::no_document);
    ASSERT_TRUE(doc.create_new_pdf(pdf));
    EXPECT_EQ(doc.insert_image(0, 0, 10, 10, png).status.code, pdf::Code::no_page);
    ASSERT_TRUE(doc.append_page());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(doc.insert_image(nan, 0, 10, 10, png).status.code, pdf::Code::invalid_argument);
    EXPECT_EQ(doc.insert_image(0, 0, 10, 10, out("absent.png")).status.code, pdf::Code::file_not_found);
    EXPECT_EQ(doc.insert_image(0, 0, 10, 10, cut).status.code, pdf::Code::image_unreadable);
    EXPECT_EQ(doc.insert_image(0, 0, 10, 10, png, 2).status.code, pdf::Code::image_unreadable);
    // The failed calls must leave the document usable: it still closes without error, as a valid
    // file with one empty page.
    ASSERT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_TRUE(placements(pdf).empty());
    // Stricter than the check of the content: an image object written before the failure was
    // noticed would be counted here even though nothing draws it.
    EXPECT_EQ(pdftest::objects_with(pdf, "/Subtype", "/Image"), 0);
}

TEST(PdfDocumentImage, AlphaBecomesASoftMaskAndCmykTiffStaysCmyk) {
    const std::string png = out("alpha.png");
    PngOptions o;
    o.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    write_png(
        png, 8, 8,
        [](int x, int) {
            // The left half is fully transparent and the right half opaque, so the alpha channel
            // carries real information and cannot be dropped as uniform.
            return std::vector<unsigned>{0, 128, 0, x < 4 ? 0u : 255u};
        },
        o);
    const std::string tiff = out("cmyk.tif");
    TiffOptions t;
    t.photometric = PHOTOMETRIC_SEPARATED;
    t.samples = 4;
    write_tiff(
        tiff, 8, 8,
        [](int, int) {
            return std::vector<unsigned>{255, 0, 0, 0};
        },
        t);
    const std::string pdf = out("alpha_cmyk.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(pdf));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.insert_image(10, 10, 80, 80, png).ok());
    ASSERT_TRUE(doc.insert_image(100, 10, 80, 80, tiff).ok());
    ASSERT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    const auto rows = image_list(pdf);
    // Two pictures give three rows because the PNG's alpha is an image of its own, listed right
    // after the colours it belongs to. The TIFF is therefore row 2, and its colours have not been
    // converted to RGB.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][color], "rgb");
    EXPECT_EQ(rows[1][type], "smask");
    EXPECT_EQ(rows[2][color], "cmyk");
}

namespace {

// Page 1 of `pdf` rendered, its quarters; the page is the picture placed at its natural size.
Quarters placed_quarters(const std::string& file, const std::string& pdf) {
    // The page takes the picture's own size and the picture fills it from the corner at 0, 0, so
    // the quarters of the page are the quarters of the picture. The checks are EXPECT because
    // GoogleTest's ASSERT macros need a function returning void; after a failure the function goes
    // on and still returns quarters.
    const auto info = pdf::image_info(file);
    EXPECT_TRUE(info.ok()) << info.status.message();
    pdf::Document doc;
    EXPECT_TRUE(doc.create_new_pdf(pdf));
    EXPECT_TRUE(doc.append_page());
    EXPECT_TRUE(doc.set_page_width(info.value.width));
    EXPECT_TRUE(doc.set_page_height(info.value.height));
    EXPECT_TRUE(doc.insert_image(0, 0, 0, 0, file).ok()) << file;
    EXPECT_TRUE(doc.close_file().ok());
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    return quarter_middles(pdftest::render(pdf, 1));
}

} // namespace

TEST(PdfDocumentImage, PicturesShowAsTheirOrientationSaysAndAJpegStaysAsStored) {
    std::filesystem::create_directories(out("oriented"));
    for (const OrientedPicture& p : oriented_pictures(out("oriented"))) {
        const auto info = pdf::image_info(p.file);
        ASSERT_TRUE(info.ok()) << p.file;
        EXPECT_EQ(info.value.orientation, p.orientation) << p.file;
        // The size is the one after turning, compared with the pixels of the expected view, so in
        // these files one pixel counts as one point.
        EXPECT_EQ(info.value.width, p.shown.width) << p.file;
        EXPECT_EQ(info.value.height, p.shown.height) << p.file;
        const std::string pdf = p.file + ".pdf";
        EXPECT_TRUE(same_quarters(placed_quarters(p.file, pdf), quarter_middles(p.shown))) << p.file;
        const auto rows = image_list(pdf);
        ASSERT_EQ(rows.size(), 1u) << p.file;
        // The JPEG's own data, stored as it is: the placement turns it.
        EXPECT_EQ(rows[0][enc], p.file.ends_with(".jpg") ? "jpeg" : "image") << p.file;
        // The stored width is 64 whatever the orientation, also where a quarter turn makes that
        // side the shown height. Pixels rearranged before storing would give another width for
        // such pictures.
        EXPECT_EQ(rows[0][width], "64") << p.file;
    }
}

TEST(PdfDocumentImage, ATiffIsItsImageNotTheThumbnailBeforeIt) {
    const std::string file = out("thumbnail_first.tif");
    write_thumbnail_first_tiff(file);
    const auto info = pdf::image_info(file);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value.width, 64);
    // Directories count from 0, so 1 is the one after the thumbnail, and 2 in the next check is
    // past the last. The "[1]" given to ImageMagick below counts the same way and picks the same
    // picture for the comparison.
    EXPECT_EQ(info.value.directory, 1);
    EXPECT_EQ(pdf::image_info(file, 2).status.code, pdf::Code::image_unreadable);
    run("convert '" + file + "[1]' '" + file + ".ppm'");
    EXPECT_TRUE(same_quarters(placed_quarters(file, file + ".pdf"),
                              quarter_middles(pdftest::read_ppm(file + ".ppm"))));
}

TEST(PdfDocumentImage, LinearLightPngsShowAsImageMagickShowsThem) {
    // ImageMagick takes a gAMA above 0.75 for linear light and shows it through the sRGB curve; 0.45455 is
    // sRGB's own and changes nothing.
    struct Case {
        const char* name;
        int color_type;
        double gamma;
    };
    // With a gamma of 1.0 the sample 128 is linear light, 128 / 255 = 0.502, which the sRGB curve
    // shows as about 188; with 0.45455 it stays 128. The grey and palette files check that the
    // curve also reaches samples that are not plain RGB.
    const Case cases[] = {{"linear_rgb.png", PNG_COLOR_TYPE_RGB, 1.0},
                          {"linear_grey.png", PNG_COLOR_TYPE_GRAY, 1.0},
                          {"linear_palette.png", PNG_COLOR_TYPE_PALETTE, 1.0},
                          {"srgb_gamma.png", PNG_COLOR_TYPE_RGB, 0.45455}};
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        PngOptions o;
        o.color_type = c.color_type;
        o.gamma = c.gamma;
        // The palette holds the same two colours that the RGB files use for their left and right
        // halves, index 0 and index 1. It is set in every case, but only the palette file's pixels
        // are indices into it.
        o.palette = {{128, 64, 200}, {30, 200, 90}};
        write_png(
            file, 64, 32,
            [&](int x, int) {
                if (c.color_type == PNG_COLOR_TYPE_PALETTE)
                    return std::vector<unsigned>{x < 32 ? 0u : 1u};
                return x < 32 ? std::vector<unsigned>{128, 64, 200} : std::vector<unsigned>{30, 200, 90};
            },
            o);
        run("convert '" + file + "' '" + file + ".ppm'");
        const Quarters shown = quarter_middles(pdftest::read_ppm(file + ".ppm"));
        const Quarters placed = placed_quarters(file, file + ".pdf");
        // Each channel may differ by 2 levels out of 255, which leaves room for rounding but not
        // for a missing curve, which would move 128 by about 60.
        for (std::size_t q = 0; q < 4; ++q)
            for (std::size_t ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(placed[q][ch], shown[q][ch], 2) << c.name << " quarter " << q;
    }
}

TEST(PdfDocumentImage, KindsNotReadAreRefusedSayingWhichAndArithmeticJpegsAreRead) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Every file is named .jpg whatever it holds, so the kind must come from the bytes and not
    // from the name. Strings with zero bytes that matter are built with an explicit length, as
    // they would otherwise end at the first zero. The HEIC literal is split because the "f" of
    // "ftyp" is a hex digit and would be read as part of \x18.
    const Case cases[] = {
        {"webp.jpg", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "WebP is not read"},
        {"pdf.jpg", "%PDF-1.7\n", "the file is a PDF"},
        {"svg.jpg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
         "SVG is not read"},
        {"heic.jpg",
         std::string("\0\0\0\x18"
                     "ftypheic",
                     12),
         "HEIC is not read"},
        {"bmp.jpg", "BM\x3A\0\0\0", "BMP is not read"},
        {"gif.jpg", "GIF89a\x01\0\x01\0", "GIF is not read"},
        {"twelve.jpg",
         std::string("\xFF\xD8\xFF\xC1\x00\x0B\x0C\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17),
         "12-bit JPEG is not read"},
        {"lossless.jpg",
         std::string("\xFF\xD8\xFF\xC3\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17),
         "lossless JPEG is not read"}};
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        write_file(file, c.bytes);
        const pdf::Status kind = pdf::image_kind_check(file);
        // A kind that is not read has its own code, image_unsupported, apart from the
        // image_unreadable that the cut PNG gives.
        EXPECT_EQ(kind.code, pdf::Code::image_unsupported) << c.name;
        EXPECT_EQ(pdf::image_failure_reason(kind, file), c.reason) << c.name;
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(file + ".pdf"));
        ASSERT_TRUE(doc.append_page());
        // Inserting must lead to the same reason as the check on its own, so a caller learns the
        // same whether it asks beforehand or simply tries. The document then still has to close
        // normally.
        EXPECT_EQ(pdf::image_failure_reason(doc.insert_image(0, 0, 10, 10, file).status, file), c.reason)
            << c.name;
        ASSERT_TRUE(doc.close_file().ok());
    }

    // Arithmetic-coded JPEGs, which not every PDF reader decodes, are placed decoded in their own space.
    for (const int components : {3, 4}) {
        const std::string file = out("arithmetic" + std::to_string(components) + ".jpg");
        JpegOptions o;
        o.arithmetic = true;
        write_jpeg(
            file, 64, 32, components,
            [&](int x, int y) {
                // In the four component file 0 is full ink and 255 is none, so the left half is
                // pure cyan and the right half has no ink at all.
                return components == 3 ? quarter_colour(x, y)
                                       : std::vector<unsigned>{x < 32 ? 0u : 255u, 255, 255, 255};
            },
            o);
        EXPECT_TRUE(pdf::image_kind_check(file).ok()) << file;
        const Quarters placed = placed_quarters(file, file + ".pdf");
        // Only the RGB file is compared with ImageMagick. The look of CMYK depends on how the
        // renderer converts it, so cyan is held to loose bounds: little red, much green and blue.
        if (components == 3) {
            run("convert '" + file + "' '" + file + ".ppm'");
            EXPECT_TRUE(same_quarters(placed, quarter_middles(pdftest::read_ppm(file + ".ppm")))) << file;
        } else {
            // Cyan ink on the left (as the renderer shows cyan), none on the right.
            EXPECT_LT(placed[0][0], 60);
            EXPECT_GT(placed[0][1], 140);
            EXPECT_GT(placed[0][2], 200);
            // Without ink there is nothing to convert, so the right half can be checked for exact
            // white; inverted samples would make it dark.
            EXPECT_EQ(placed[1], (std::array<int, 3>{255, 255, 255}));
        }
        const auto rows = image_list(file + ".pdf");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][color], components == 3 ? "rgb" : "cmyk") << file;
        // Listed as "image" and not "jpeg", unlike the JPEGs that are passed through as stored:
        // the pixels were decoded first, while the colour space above stays that of the file.
        EXPECT_EQ(rows[0][enc], "image") << file;
    }
}
