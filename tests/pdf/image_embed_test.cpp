// Images read from JPEG, PNG and TIFF files and written as image XObjects, checked with pdfimages, qpdf
// and renders of the written page.
#include "media_test_support.h"
#include "pdf/document.h"
#include "pdf/internal/image_embed.h"
#include "pdf/internal/image_reader.h"
#include "pdf/internal/render.h"
#include "support/test_paths.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace media_test;

namespace {

// Builds the path of a file under the tests' "image/" output folder. Every picture here is named
// through it, and place_alone puts its PDF beside the picture.
std::string out(const std::string& name) {
    return mergix_test::output_path("image/" + name);
}

// What place_alone leaves behind: the path of the saved PDF and the number of the image object in
// it. The number lets a test ask qpdf for that one object instead of searching the file.
struct Written {
    std::string pdf;
    int object = 0;
};

// One page of w x h points holding the image of `file` over the whole page.
Written place_alone(const std::string& file, double w, double h, int index = 1) {
    // The index counts pictures from 1, so the default takes the first one, and for a TIFF it
    // picks the directory.
    auto image = pdf::read_image(file, index);
    // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros return without a
    // value, which a function returning Written cannot do. A failure is recorded and the helper
    // runs on.
    EXPECT_TRUE(image.ok()) << image.status.message();
    PageWriter writer;
    auto object = pdf::write_image(writer, image.value);
    EXPECT_TRUE(object.ok());
    // Most callers pass the pixel size as the page size, so one pixel covers one point and a pixel
    // of the picture can be found again at the same place in a render.
    writer.place(object.value, 0, 0, w, h);
    // The name comes from the picture alone, so placing the same file twice writes the same PDF
    // again.
    const std::string pdf = file + ".pdf";
    writer.save(pdf, w, h);
    // qpdf exits with 0 only when it has neither errors nor warnings to report, so a file that
    // merely draws a warning fails here too.
    EXPECT_EQ(run("qpdf --check '" + pdf + "' >/dev/null").status, 0) << pdf;
    return {pdf, object.value};
}

// Renders page 1 at w x h pixels and reads one of them. With the page's size in points as w and h,
// the scale is one pixel per point, so x and y are also the picture's own pixel coordinates when
// it was placed that way.
pdf::Rgb rendered_pixel(const std::string& pdf, int x, int y, int w, int h) {
    pdf::PageRenderer renderer;
    auto raster = renderer.render(pdf, 1, w, h);
    EXPECT_TRUE(raster.ok()) << raster.status.message();
    // A failed render has already been reported above; the default colour keeps the test going
    // without reading a raster that was not made.
    return raster.ok() ? raster.value.pixel(x, y) : pdf::Rgb{};
}

} // namespace

TEST(PdfImageJpeg, PassedThroughUnchangedInItsOwnSpace) {
    struct Case {
        const char* name;
        int components;
        bool progressive;
        const char* color;
    };
    const Case cases[] = {{"gray.jpg", 1, false, "gray"},
                          {"rgb.jpg", 3, false, "rgb"},
                          {"progressive.jpg", 3, true, "rgb"},
                          {"cmyk.jpg", 4, false, "cmyk"}};
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        // The largest sample is 23 * 10 + 15 = 245, which fits in 8 bits. Four values are returned
        // whatever the component count, so one generator serves the gray, RGB and CMYK files.
        write_jpeg(file, 24, 16, c.components,
                   [](int x, int y) { return std::vector<unsigned>(4, unsigned(x * 10 + y)); },
                   {c.progressive, 0, ""});
        const Written w = place_alone(file, 24, 16);
        const auto rows = image_list(w.pdf);
        // Stops the test before rows[0] is read from an empty list, and also shows that a JPEG
        // brings no second image, such as a mask, with it.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0][enc], "jpeg") << c.name;
        EXPECT_EQ(rows[0][color], c.color) << c.name;
        EXPECT_EQ(rows[0][bpc], "8") << c.name;
        // --raw-stream-data gives the stream as stored, with no filter undone. For a
        // passed-through JPEG that has to be the whole file, byte for byte, so any re-encoding
        // would show.
        const Command raw =
            run("qpdf --show-object=" + std::to_string(w.object) + " --raw-stream-data '" + w.pdf + "'");
        // Comparing inside EXPECT_TRUE keeps two binary strings out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(raw.out == read_file(file)) << c.name << ": the JPEG stream differs from the file";
    }
}

TEST(PdfImageJpeg, AdobeCmykRendersInkWhereTheFileHasInk) {
    // Adobe-marked CMYK JPEGs store 255 - ink: this file is 100 % cyan on the left, 100 % black on the right.
    const std::string file = out("adobe_cmyk.jpg");
    // Left pixels store 0 for cyan, which means 255 - 0 = 255 of ink, and 255 for the other three,
    // which means none. Right pixels do the same for black.
    write_jpeg(file, 32, 16, 4, [](int x, int) {
        return x < 16 ? std::vector<unsigned>{0, 255, 255, 255} : std::vector<unsigned>{255, 255, 255, 0};
    });
    const Written w = place_alone(file, 32, 16);
    // Each "1 0" pair turns one component round, so a stored 255 is painted as no ink. The JPEG
    // data itself stays as it is in the file; only the dictionary tells a viewer how to read it.
    EXPECT_NE(run("qpdf --show-object=" + std::to_string(w.object) + " '" + w.pdf + "'")
                  .out.find("/Decode [ 1 0 1 0 1 0 1 0 ]"),
              std::string::npos);
    const pdf::Rgb cyan = rendered_pixel(w.pdf, 8, 8, 32, 16);
    // The checks are bounds and not exact colours, since JPEG is lossy and the way from CMYK to
    // RGB is the renderer's. Read without the inversion, the left half would be full magenta,
    // yellow and black, and green and blue would miss their bounds.
    EXPECT_LT(cyan.r, 60);
    EXPECT_GT(cyan.g, 140);
    EXPECT_GT(cyan.b, 200);
    const pdf::Rgb black = rendered_pixel(w.pdf, 24, 8, 32, 16);
    EXPECT_LT(int(black.r) + black.g + black.b, 200);
}

TEST(PdfImageJpeg, DamagedUnsupportedAndMissingFilesAreRefused) {
    const std::string good = out("whole.jpg");
    write_jpeg(good, 64, 64, 3, [](int x, int y) {
        return std::vector<unsigned>{unsigned(x * 4), unsigned(y * 4), 128};
    });
    const std::string data = read_file(good);
    const std::string cut = out("cut.jpg");
    // The first half still starts like a proper JPEG, so the refusal has to come from the picture
    // data breaking off and not from the file's signature.
    write_file(cut, data.substr(0, data.size() / 2));

    // A 12-bit frame header: SOI, SOF1 with precision 12, then the end.
    const std::string twelve = out("twelve.jpg");
    write_file(twelve,
               std::string("\xFF\xD8\xFF\xC1\x00\x0B\x0C\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17));
    const std::string text = out("notes.jpg");
    write_file(text, "these are notes, not a picture\n");
    const std::string gif = out("logo.gif");
    write_file(gif, "GIF89a\x01\x00\x01\x00\x00\x00\x00;");

    struct Case {
        std::string file;
        int index;
        pdf::Code code;
    };
    // The codes tell three things apart: content that cannot be read as a picture (the cut file,
    // the text), a known kind that is not taken (12-bit JPEG, GIF), and a wrong call. Index 2 of a
    // one-picture file is unreadable, while index 0 is an invalid argument because counting starts
    // at 1.
    const Case cases[] = {{cut, 1, pdf::Code::image_unreadable},
                          {twelve, 1, pdf::Code::image_unsupported},
                          {text, 1, pdf::Code::image_unreadable},
                          {gif, 1, pdf::Code::image_unsupported},
                          {out("absent.jpg"), 1, pdf::Code::file_not_found},
                          {good, 2, pdf::Code::image_unreadable},
                          {good, 0, pdf::Code::invalid_argument}};
    for (const Case& c : cases)
        EXPECT_EQ(pdf::read_image(c.file, c.index).status.code, c.code) << c.file << " " << c.index;

    // A header claiming 100000 x 100000 RGBA pixels of 16 bits is refused before any memory is taken.
    std::string ihdr("IHDR\0\x01\x86\xA0\0\x01\x86\xA0\x10\x06\0\0\0", 17);
    // A PNG chunk's CRC covers its type and its data but not its length. The string summed here is
    // therefore the 4 letters of the type and the 13 bytes of data, 17 in all, and the length
    // field goes into the other string.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
    std::string huge("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12);
    huge += ihdr;
    // PNG numbers are stored with the high byte first, so the shifts run 24, 16, 8, 0. A wrong CRC
    // would have the file refused as damaged, and the size limit would not be reached.
    for (int shift = 24; shift >= 0; shift -= 8)
        huge += static_cast<char>((crc >> shift) & 0xFF);
    // An empty IDAT chunk (its CRC is that of "IDAT"), then IEND.
    huge += std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E\0\0\0\0IEND\xAE\x42\x60\x82", 24);
    const std::string huge_png = out("huge.png");
    write_file(huge_png, huge);
    // The header alone reads well, which shows that the refusal below is about the size: 100000 *
    // 100000 pixels * 4 samples * 2 bytes would be 80 billion bytes.
    EXPECT_EQ(pdf::image_info(huge_png).value.width, 100000);
    EXPECT_EQ(pdf::read_image(huge_png).status.code, pdf::Code::image_unsupported);

    // The header of the 12-bit file still reads, for the callers that only look at it.
    const auto info = pdf::image_info(twelve);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value.bits_per_component, 12);
    EXPECT_EQ(info.value.components, 1);
}

TEST(PdfImageInfo, HeadersGiveSizeResolutionComponentsAndAlpha) {
    const std::string jpeg300 = out("info300.jpg"), jpeg = out("info.jpg"), png = out("info.png"),
                      tiff = out("info.tif");
    // The options are the progressive flag, the resolution and an extra block, in that order, so
    // this file states 300 ppi. The next JPEG is given no resolution.
    write_jpeg(jpeg300, 600, 300, 4, [](int, int) { return std::vector<unsigned>(4, 0); }, {false, 300, ""});
    write_jpeg(jpeg, 30, 20, 1, [](int, int) { return std::vector<unsigned>{0}; });
    PngOptions po;
    po.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    po.dpi = 150;
    write_png(
        png, 15, 10,
        [](int, int) {
            return std::vector<unsigned>{1, 2, 3, 4};
        },
        po);
    TiffOptions to;
    to.photometric = PHOTOMETRIC_SEPARATED;
    to.samples = 4;
    to.dpi = 200;
    write_tiff(
        tiff, 40, 20,
        [](int, int) {
            return std::vector<unsigned>{0, 0, 0, 0};
        },
        to);

    struct Case {
        std::string file;
        int w, h;
        double dpi;
        int components;
        bool alpha;
        pdf::ImageFormat format;
    };
    // A camera-style JPEG: no JFIF header, 240 ppi in its Exif block (little-endian, first directory).
    const std::string exif_jpeg = out("exif.jpg");
    // The literal holds NUL bytes, at which a plain C string would end, so its length is given: 6
    // + 8 + 2 + 36 + 4 + 16 = 72. Each term belongs to one part of the block, and a part that
    // changes size needs its term changed with it.
    const std::string exif("Exif\0\0"
                           "II*\0\x08\0\0\0"
                           "\x03\0"
                           "\x1A\x01\x05\0\x01\0\0\0\x32\0\0\0"
                           "\x1B\x01\x05\0\x01\0\0\0\x3A\0\0\0"
                           "\x28\x01\x03\0\x01\0\0\0\x02\0\0\0"
                           "\0\0\0\0"
                           "\xF0\0\0\0\x01\0\0\0\xF0\0\0\0\x01\0\0\0",
                           6 + 8 + 2 + 36 + 4 + 16);
    write_jpeg(exif_jpeg, 24, 12, 3,
               [](int, int) {
                   return std::vector<unsigned>{1, 2, 3};
               },
               {false, 0, exif});
    // Components count colour only: the RGBA file reports 3 and sets alpha apart. The plain JPEG,
    // for which no resolution was passed, is expected to report 72.
    const Case cases[] = {{jpeg300, 600, 300, 300, 4, false, pdf::ImageFormat::jpeg},
                          {exif_jpeg, 24, 12, 240, 3, false, pdf::ImageFormat::jpeg},
                          {jpeg, 30, 20, 72, 1, false, pdf::ImageFormat::jpeg},
                          {png, 15, 10, 150, 3, true, pdf::ImageFormat::png},
                          {tiff, 40, 20, 200, 4, false, pdf::ImageFormat::tiff}};
    for (const Case& c : cases) {
        const auto info = pdf::image_info(c.file);
        ASSERT_TRUE(info.ok()) << c.file << ": " << info.status.message();
        EXPECT_EQ(info.value.width, c.w) << c.file;
        EXPECT_EQ(info.value.height, c.h) << c.file;
        // The tolerance allows for the units files store. PNG keeps whole pixels per metre, so 150
        // ppi becomes 5906 (from 5905.5) and reads back as about 150.01.
        EXPECT_NEAR(info.value.x_resolution, c.dpi, 0.1) << c.file;
        EXPECT_NEAR(info.value.y_resolution, c.dpi, 0.1) << c.file;
        EXPECT_EQ(info.value.components, c.components) << c.file;
        EXPECT_EQ(info.value.alpha, c.alpha) << c.file;
        EXPECT_EQ(info.value.format, c.format) << c.file;
    }

    // 600 x 300 pixels at 300 ppi placed at their natural 144 x 72 points.
    const Written w = place_alone(jpeg300, 144, 72);
    const auto rows = image_list(w.pdf);
    ASSERT_EQ(rows.size(), 1u);
    // pdfimages works the resolution out from the placed size: 600 pixels over 144 / 72 = 2
    // inches, and 300 pixels over 1 inch, both give 300.
    EXPECT_EQ(rows[0][x_ppi], "300");
    EXPECT_EQ(rows[0][y_ppi], "300");
}

// A look at a picture opens it before it knows what is there: a pipe put at its name is not found, as a
// folder is, and the look does not wait for something to write to it.
TEST(PdfImageInfo, APipeAtAPicturesNameIsNotFoundAndNotWaitedOn) {
    const std::string pipe = out("pipe.jpg");
    // mkfifo fails when the name is already taken, so a pipe left by an earlier run has to go
    // first.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The three looks run on a thread of their own, because opening a pipe for reading can block
    // until a writer comes, and this thread has to stay free to notice that.
    auto looked = std::async(std::launch::async, [&] {
        return std::vector<pdf::Code>{pdf::image_info(pipe).status.code, pdf::image_kind_check(pipe).code,
                                      pdf::read_image(pipe).status.code};
    });
    bool waited = false;
    // Waits at most 100 rounds of 50 ms, about 5 seconds. It goes on after the first release
    // because each of the three looks could block in its turn.
    for (int i = 0; i < 100 && looked.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;
         ++i) {
        // Lets a look that waits for a writer go, so that the test ends either way.
        waited = true;
        // Opening a pipe for writing with O_NONBLOCK fails at once when nobody is reading, and
        // succeeds when a reader is waiting, which also sets that reader free.
        if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    }
    EXPECT_FALSE(waited);
    EXPECT_EQ(looked.get(), std::vector<pdf::Code>(3, pdf::Code::file_not_found));
    std::filesystem::remove(pipe);
}

TEST(PdfImagePng, DecodedInTheirOwnSpaceWithAlphaAsSoftMask) {
    struct Case {
        const char* name;
        int color_type;
        int bit_depth;
        bool palette;
        bool palette_alpha;
        const char* color;
        const char* bpc;
        bool smask;
    };
    const Case cases[] = {
        {"gray.png", PNG_COLOR_TYPE_GRAY, 8, false, false, "gray", "8", false},
        {"gray2.png", PNG_COLOR_TYPE_GRAY, 2, false, false, "gray", "2", false},
        {"rgb16.png", PNG_COLOR_TYPE_RGB, 16, false, false, "rgb", "16", false},
        {"palette.png", PNG_COLOR_TYPE_PALETTE, 4, true, false, "index", "4", false},
        {"palette_trns.png", PNG_COLOR_TYPE_PALETTE, 8, true, true, "index", "8", true},
        {"rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, "rgb", "8", true},
        {"graya16.png", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, "gray", "16", true},
    };
    for (const Case& c : cases) {
        PngOptions o;
        o.color_type = c.color_type;
        o.bit_depth = c.bit_depth;
        if (c.palette)
            o.palette = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
        // Only the first two of the three palette entries get an alpha value. PNG takes entries
        // beyond the list as opaque, so entry 0 alone is transparent.
        if (c.palette_alpha)
            o.palette_alpha = {0, 255};
        // The largest sample at this depth: 3 for 2 bits, 255 for 8, 65535 for 16.
        const unsigned top = (1u << c.bit_depth) - 1;
        const std::string file = out(c.name);
        write_png(
            file, 20, 10,
            [&](int x, int y) {
                if (c.palette)
                    return std::vector<unsigned>{unsigned(x % 3)};
                // Colour samples, then an alpha sample (where there is one) transparent on the left half.
                std::vector<unsigned> v{unsigned(y) % (top + 1), top, top / 2};
                // Keeps three colour samples or one gray sample. In gray2.png, row 5 gives 5 % 4 =
                // 1, so the samples stay in range at every depth.
                v.resize(c.color_type & PNG_COLOR_MASK_COLOR ? 3 : 1);
                v.push_back(x < 10 ? 0 : top);
                return v;
            },
            o);
        const Written w = place_alone(file, 20, 10);
        const auto rows = image_list(w.pdf);
        // pdfimages lists a soft mask as an image in its own row, right after the picture it
        // belongs to, so alpha shows as a second row.
        ASSERT_EQ(rows.size(), c.smask ? 2u : 1u) << c.name;
        EXPECT_EQ(rows[0][type], "image") << c.name;
        EXPECT_EQ(rows[0][enc], "image") << c.name;
        EXPECT_EQ(rows[0][color], c.color) << c.name;
        EXPECT_EQ(rows[0][bpc], c.bpc) << c.name;
        if (c.smask) {
            EXPECT_EQ(rows[1][type], "smask") << c.name;
        }
    }
}

TEST(PdfImagePng, TransparentPixelsShowThePaper) {
    const std::string file = out("half.png");
    PngOptions o;
    o.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    write_png(
        file, 20, 10,
        [](int x, int) {
            return std::vector<unsigned>{255, 0, 0, x < 10 ? 0u : 255u};
        },
        o);
    const Written w = place_alone(file, 20, 10);
    // The parentheses around the colour are needed: without them the preprocessor would split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(rendered_pixel(w.pdf, 4, 5, 20, 10), (pdf::Rgb{255, 255, 255}));
    EXPECT_EQ(rendered_pixel(w.pdf, 15, 5, 20, 10), (pdf::Rgb{255, 0, 0}));

    // A transparent colour (tRNS of an RGB image): red is transparent, green is not.
    const std::string keyed = out("keyed.png");
    PngOptions k;
    // The fields are palette index, red, green, blue and gray, so the 255 in second place is red.
    k.key = png_color_16{0, 255, 0, 0, 0};
    write_png(
        keyed, 20, 10,
        [](int x, int) {
            return x < 10 ? std::vector<unsigned>{255, 0, 0} : std::vector<unsigned>{0, 255, 0};
        },
        k);
    const Written wk = place_alone(keyed, 20, 10);
    EXPECT_EQ(rendered_pixel(wk.pdf, 4, 5, 20, 10), (pdf::Rgb{255, 255, 255}));
    EXPECT_EQ(rendered_pixel(wk.pdf, 15, 5, 20, 10), (pdf::Rgb{0, 255, 0}));
}

TEST(PdfImageTiff, DecodedInTheirOwnSpace) {
    struct Case {
        const char* name;
        TiffOptions options;
        const char* color;
        const char* bpc;
        bool smask;
    };
    // Builds the options for one row of the table. An extra of -1 means no extra sample; any other
    // value is the TIFF kind of the last sample.
    auto opts = [](int photometric, int samples, int bits, int extra = -1, bool tiled = false) {
        TiffOptions o;
        o.photometric = photometric;
        o.samples = samples;
        o.bits = bits;
        o.extra = extra;
        o.tiled = tiled;
        if (photometric == PHOTOMETRIC_PALETTE) {
            // A TIFF colour map holds all reds, then all greens, then all blues. With 4 bits n is
            // 16, so the blue of entry 1 is at 2 * 16 + 1 = 33. The rest stays 0, which leaves
            // entries 2 to 15 black.
            const std::size_t n = std::size_t(1) << bits;
            o.colormap.assign(3 * n, 0);
            o.colormap[0] = 65535;         // entry 0 red
            o.colormap[2 * n + 1] = 65535; // entry 1 blue
        }
        if (photometric == PHOTOMETRIC_YCBCR)
            o.compression = COMPRESSION_NONE;
        return o;
    };
    auto planar = [](TiffOptions o) {
        o.planar = true;
        return o;
    };
    // Only an extra sample declared as alpha becomes a soft mask: cmyk_spot.tif has five samples
    // like cmyka.tif, but its fifth is unspecified and leaves no mask. YCbCr is the one space here
    // that comes out as another, RGB.
    const Case cases[] = {
        {"cmyk.tif", opts(PHOTOMETRIC_SEPARATED, 4, 8), "cmyk", "8", false},
        {"cmyk16.tif", opts(PHOTOMETRIC_SEPARATED, 4, 16), "cmyk", "16", false},
        {"white1.tif", opts(PHOTOMETRIC_MINISWHITE, 1, 1), "gray", "1", false},
        {"black8.tif", opts(PHOTOMETRIC_MINISBLACK, 1, 8), "gray", "8", false},
        {"rgb_tiled.tif", opts(PHOTOMETRIC_RGB, 3, 8, -1, true), "rgb", "8", false},
        {"rgba_planar.tif", planar(opts(PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_UNASSALPHA)), "rgb", "8", true},
        {"palette.tif", opts(PHOTOMETRIC_PALETTE, 1, 4), "index", "4", false},
        {"ycbcr.tif", opts(PHOTOMETRIC_YCBCR, 3, 8), "rgb", "8", false},
        {"rgba.tif", opts(PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_ASSOCALPHA), "rgb", "8", true},
        {"cmyka.tif", opts(PHOTOMETRIC_SEPARATED, 5, 8, EXTRASAMPLE_UNASSALPHA), "cmyk", "8", true},
        {"cmyk_spot.tif", opts(PHOTOMETRIC_SEPARATED, 5, 8, EXTRASAMPLE_UNSPECIFIED), "cmyk", "8", false},
    };
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        const unsigned top = (1u << c.options.bits) - 1;
        write_tiff(
            file, 40, 20,
            [&](int x, int) {
                std::vector<unsigned> v(std::size_t(c.options.samples), x < 20 ? 0 : top);
                // The last sample is the alpha or spot value, 0 only in the left quarter. Colour
                // is 0 there as well, so the file with associated alpha holds no colour above its
                // alpha.
                if (c.options.extra >= 0)
                    v.back() = x < 10 ? 0 : top;
                return v;
            },
            c.options);
        const Written w = place_alone(file, 40, 20);
        const auto rows = image_list(w.pdf);
        ASSERT_EQ(rows.size(), c.smask ? 2u : 1u) << c.name;
        EXPECT_EQ(rows[0][color], c.color) << c.name;
        EXPECT_EQ(rows[0][bpc], c.bpc) << c.name;
        EXPECT_EQ(rows[0][width], "40") << c.name;
        if (c.smask) {
            EXPECT_EQ(rows[1][type], "smask") << c.name;
        }
    }
    // Min-is-white: sample 1 is black. Left half 0 (white), right half 1 (black).
    const Written white = place_alone(out("white1.tif"), 40, 20);
    EXPECT_EQ(rendered_pixel(white.pdf, 5, 10, 40, 20), (pdf::Rgb{255, 255, 255}));
    EXPECT_EQ(rendered_pixel(white.pdf, 35, 10, 40, 20), (pdf::Rgb{0, 0, 0}));
    // Palette: entry 0 red (left), entry 15 black (right).
    const Written palette = place_alone(out("palette.tif"), 40, 20);
    EXPECT_EQ(rendered_pixel(palette.pdf, 5, 10, 40, 20), (pdf::Rgb{255, 0, 0}));
}

TEST(PdfImageTiff, AssociatedAlphaIsUnpremultiplied) {
    // Premultiplied RGBA: colour (200, 100, 50) at alpha 128 is stored as (100, 50, 25, 128).
    const std::string file = out("premultiplied.tif");
    TiffOptions o;
    o.samples = 4;
    o.extra = EXTRASAMPLE_ASSOCALPHA;
    write_tiff(
        file, 4, 2,
        [](int, int) {
            return std::vector<unsigned>{100, 50, 25, 128};
        },
        o);
    const auto image = pdf::read_image(file);
    ASSERT_TRUE(image.ok()) << image.status.message();
    // Three bytes for each of the 4 x 2 pixels: the alpha has been taken out of the colour samples
    // and is kept in the mask, one byte a pixel.
    ASSERT_EQ(image.value.samples.size(), 4u * 2 * 3);
    // 100 * 255 / 128 is 199.2, 50 gives 99.6 and 25 gives 49.8; the tolerance of 1 accepts either
    // way of rounding. The cast matters because char may be signed, and 199 would then read as
    // -57.
    EXPECT_NEAR(static_cast<unsigned char>(image.value.samples[0]), 199, 1);
    EXPECT_NEAR(static_cast<unsigned char>(image.value.samples[1]), 100, 1);
    EXPECT_NEAR(static_cast<unsigned char>(image.value.samples[2]), 50, 1);
    ASSERT_EQ(image.value.mask.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(image.value.mask[0]), 128);
}

TEST(PdfImageTiff, SixteenBitSamplesComeOutBigEndianFromEitherByteOrder) {
    // libtiff's "l" and "b" mode letters force little-endian and big-endian files, so one of the
    // two differs from the machine's own order wherever the test runs.
    for (const char* mode : {"wl", "wb"}) {
        const std::string file = out(std::string("gray16_") + mode + ".tif");
        TiffOptions o;
        o.photometric = PHOTOMETRIC_MINISBLACK;
        o.samples = 1;
        o.bits = 16;
        write_tiff(
            file, 2, 1, [](int x, int) { return std::vector<unsigned>{x == 0 ? 0x1234u : 0xABCDu}; }, o,
            mode);
        const auto image = pdf::read_image(file);
        ASSERT_TRUE(image.ok()) << image.status.message();
        // PDF wants the high byte of a 16-bit sample first, so 0x1234 must come out as 12 34 from
        // both files.
        EXPECT_EQ(image.value.samples, std::string("\x12\x34\xAB\xCD", 4)) << mode;
    }
}

TEST(PdfImageTiff, IndexChoosesTheDirectory) {
    const std::string file = out("two.tif");
    TIFF* t = TIFFOpen(file.c_str(), "w");
    TiffOptions o;
    write_tiff_directory(
        t, 8, 4,
        [](int, int) {
            return std::vector<unsigned>{0, 0, 0};
        },
        o);
    // The second directory differs from the first in size and in colour space, so reading the
    // wrong one cannot pass the checks below.
    o.photometric = PHOTOMETRIC_SEPARATED;
    o.samples = 4;
    write_tiff_directory(
        t, 6, 3,
        [](int, int) {
            return std::vector<unsigned>{0, 0, 0, 0};
        },
        o);
    // Closing writes out what libtiff still holds, so the file must be closed before it is read.
    TIFFClose(t);
    const auto second = pdf::read_image(file, 2);
    ASSERT_TRUE(second.ok()) << second.status.message();
    EXPECT_EQ(second.value.width, 6);
    EXPECT_EQ(second.value.space, pdf::ImageSpace::cmyk);
    EXPECT_EQ(pdf::image_info(file, 2).value.components, 4);
    // An index past the last directory is reported like an index past the one picture of a JPEG:
    // unreadable, not an invalid argument.
    EXPECT_EQ(pdf::read_image(file, 3).status.code, pdf::Code::image_unreadable);
    const std::string cut = out("cut.tif");
    const std::string data = read_file(out("cmyk.tif"));
    write_file(cut, data.substr(0, 200));
    EXPECT_EQ(pdf::read_image(cut).status.code, pdf::Code::image_unreadable);
}
