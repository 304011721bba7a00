// A page is rendered from what its content draws: resources it names and never draws are neither read nor
// copied for poppler, whatever their size; every way content reaches a resource still reaches it; a drawn
// stream too large to copy is told by its name. The large streams are holes in sparse files: they cost no
// disk, and a read of one costs what its size says.
#include "hostile_pdfs.h"
#include "pdf/document.h"
#include "pdf_tools.h"
#include "support/child_process.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pdftest::SparseObject;
using pdftest::stream;
using pdftest::write_sparse_pdf;

constexpr std::uint64_t gib = std::uint64_t{1} << 30;
const std::string gray_pixel = " /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray";
// A huge image: 65,536 x 65,537 grey pixels, 4 GiB and some, all in a hole.
const SparseObject huge_image{
    " /Type /XObject /Subtype /Image /Width 65536 /Height 65537 /BitsPerComponent 8 "
    "/ColorSpace /DeviceGray",
    65536ull * 65537ull};

// Imports page 1 of `path` and renders it at 72 dpi, 200 x 200 pixels: the grey of the pixel under each of
// `points` (x, y from the page's lower-left corner), or the status of the render.
std::string render_page(const std::string& path, const std::vector<std::pair<int, int>>& points) {
    pdf::Document doc;
    if (!doc.open_import_file(path) || !doc.create_new_pdf() || !doc.import_pdf_page(1))
        return "import failed";
    const auto raster = doc.render_page(1, 200, 200);
    if (!raster)
        return raster.status.message();
    std::string grays;
    for (const auto& [x, y] : points)
        grays += std::to_string(raster.value.pixel(x, 199 - y).r) + " ";
    return grays;
}

// Runs `work` in a child whose memory is capped at 2 GiB (a copy of a 4 GiB stream fails there at once
// rather than taking the machine's memory) and gives what it returned.
std::string in_child(const std::function<std::string()>& work) {
    const auto o =
        mergix_test::run_in_child(work, static_cast<int>(mergix_test::hang_limit_seconds(2)), 2 * gib);
    EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
    EXPECT_LT(o.peak_mib, 500);
    return o.output;
}

} // namespace

// One page that reaches a small black image in seven ways, each in a 20 pt cell of its own: by a name
// written with an escape, from a form's own resources, from a form that has none (poppler looks the name up
// in the page's), from a tiling pattern's, a Type 3 glyph's and a soft mask's resources, and as the colour
// space of an inline image. It names an image of more than 4 GiB on the page and in a form, and draws
// neither: the page shows as pdftoppm shows it, in a child capped at 2 GiB, as fast as a small page.
TEST(PdfRenderResources, APageDrawsWhatItsContentReachesAndReadsNothingElse) {
    const std::string img = "5 0 R", white = "6 0 R", big = "7 0 R";
    const std::string content = "q 20 0 0 20 10 170 cm /Im#31 Do Q\n"
                                "q 1 0 0 1 40 170 cm /Fm0 Do Q\n"
                                "q 1 0 0 1 70 170 cm /Fm1 Do Q\n"
                                "/Pattern cs /P0 scn 100 170 20 20 re f\n"
                                "BT /T3 20 Tf 130 170 Td (a) Tj ET\n"
                                "q /GS0 gs 0 g 160 170 20 20 re f Q\n"
                                "q 20 0 0 20 10 130 cm BI /W 1 /H 1 /BPC 8 /CS /Ind ID \x01 EI Q\n";
    const std::vector<SparseObject> objects = {
        {"<< /Type /Catalog /Pages 2 0 R >>"},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << "
         "/Im1 " +
         img + " /Up " + img + " /Big " + big +
         " /Fm0 8 0 R /Fm1 9 0 R >> /Pattern << /P0 10 0 R >> /Font << /T3 11 0 R "
         ">> /ExtGState << /GS0 13 0 R >> /ColorSpace << /Ind [/Indexed /DeviceGray 1 <FF00>] >> >> >>"},
        {stream(content)},
        {stream(std::string(1, '\0'), gray_pixel)},
        {stream(std::string(1, '\xFF'), gray_pixel)},
        huge_image,
        {stream("q 20 0 0 20 0 0 cm /In Do Q",
                " /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << "
                "/XObject << /In " +
                    img + " /Huge " + big + " >> >>")},
        {stream("q 20 0 0 20 0 0 cm /Up Do Q", " /Type /XObject /Subtype /Form /BBox [0 0 20 20]")},
        {stream("q 20 0 0 20 0 0 cm /Pi Do Q", " /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] "
                                               "/XStep 20 /YStep 20 /Resources << /XObject << /Pi " +
                                                   img + " >> >>")},
        {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 20 20] /FontMatrix [0.05 0 0 0.05 0 0] /FirstChar 97 "
         "/LastChar 97 /Widths [20] /Encoding << /Differences [97 /a] >> /CharProcs << /a 12 0 R >> "
         "/Resources "
         "<< /XObject << /Gl " +
         img + " >> >> >>"},
        {stream("20 0 d0 q 20 0 0 20 0 0 cm /Gl Do Q")},
        {"<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 14 0 R >> >>"},
        {stream("q 20 0 0 20 160 170 cm /Sm Do Q",
                " /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << "
                "/S /Transparency /CS /DeviceGray >> /Resources << /XObject << "
                "/Sm " +
                    white + " >> >>")},
    };
    const std::string path = mergix_test::output_path("render_drawn/reached.pdf");
    write_sparse_pdf(path, objects);
    // The middle of each cell, then a point drawn by none.
    const std::vector<std::pair<int, int>> cells = {{20, 180},  {50, 180},  {80, 180}, {110, 180},
                                                    {140, 180}, {170, 180}, {20, 140}, {100, 100}};
    const std::string expected = "0 0 0 0 0 0 0 255 ";
    const pdftest::Pixmap shown = pdftest::render(path, 1);
    ASSERT_EQ(shown.width, 200);
    std::string theirs;
    for (const auto& [x, y] : cells)
        theirs += std::to_string(shown.gray(x, 199 - y)) + " ";
    ASSERT_EQ(theirs, expected) << "the fixture is not drawn so by poppler";
    EXPECT_EQ(in_child([&] { return render_page(path, cells); }), expected);
}

// An 8 x 8 black JPEG of 160 bytes.
const std::string black_jpeg(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43"
    "\x00\x03\x02\x02\x02\x02\x02\x03\x02\x02\x02\x03\x03\x03\x03\x04\x06\x04\x04\x04\x04\x04\x08\x06"
    "\x06\x05\x06\x09\x08\x0a\x0a\x09\x08\x09\x09\x0a\x0c\x0f\x0c\x0a\x0b\x0e\x0b\x09\x09\x0d\x11\x0d"
    "\x0e\x0f\x10\x10\x11\x10\x0a\x0c\x12\x13\x12\x10\x13\x0f\x10\x10\x10\xff\xc0\x00\x0b\x08\x00\x08"
    "\x00\x08\x01\x01\x11\x00\xff\xc4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x09\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x2a\x9f\xff\xd9",
    160);

// A stream stored in more than 4 GiB that the page draws is drawn where its decoding reads less than that
// of it (a JPEG, or deflated data, that ends before the hole that follows): the copy holds what is read.
// Otherwise the page is refused by the name the content draws it by, whether it is drawn by the page, from a
// form's resources or as a font's program. In a child capped at 2 GiB, which a copy of the stream whole
// would overrun.
TEST(PdfRenderResources, ADrawnStreamPast4GiBIsDrawnFromWhatItsDecodingReadsOrToldByName) {
    const std::string image = " /Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 "
                              "/ColorSpace /DeviceGray";
    struct Case {
        const char* name;
        std::string content, resources;
        SparseObject big;               // object 5
        std::vector<SparseObject> more; // objects 6 on
        const char* told;               // none: drawn
    };
    const std::string drawn = "q 100 0 0 100 50 50 cm /Big Do Q";
    const Case cases[] = {
        {"jpeg",
         drawn,
         "/XObject << /Big 5 0 R >>",
         {image + " /Filter /DCTDecode", 5 * gib, black_jpeg},
         {},
         nullptr},
        {"deflated",
         drawn,
         "/XObject << /Big 5 0 R >>",
         {image + " /Filter [/FlateDecode]", 5 * gib, hostile_pdfs::deflated(std::string(64, '\0'))},
         {},
         nullptr},
        {"image", drawn, "/XObject << /Big 5 0 R >>", huge_image, {}, "its image /Big"},
        {"jpeg_without_end",
         drawn,
         "/XObject << /Big 5 0 R >>",
         {image + " /Filter /DCTDecode", 5 * gib, black_jpeg.substr(0, 150)},
         {},
         "its image /Big"},
        {"in_a_form",
         "/Fm0 Do",
         "/XObject << /Fm0 6 0 R >>",
         huge_image,
         {{stream("/Big Do",
                  " /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /Big "
                  "5 0 R >> >>")}},
         "its image /Big"},
        {"font_program",
         "BT /F9 12 Tf 10 10 Td (a) Tj ET",
         "/Font << /F9 6 0 R >>",
         huge_image,
         {{"<< /Type /Font /Subtype /TrueType /BaseFont /Huge /FirstChar 97 /LastChar 97 /Widths [500] "
           "/FontDescriptor 7 0 R >>"},
          {"<< /Type /FontDescriptor /FontName /Huge /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
           "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 5 0 R >>"}},
         "its font /F9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SparseObject> objects = {
            {"<< /Type /Catalog /Pages 2 0 R >>"},
            {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << " +
             c.resources + " >> >>"},
            {stream(c.content)},
            c.big,
        };
        objects.insert(objects.end(), c.more.begin(), c.more.end());
        const std::string path = mergix_test::output_path(std::string("render_drawn/") + c.name + ".pdf");
        write_sparse_pdf(path, objects);
        const std::string told = in_child([&] { return render_page(path, {{100, 100}, {10, 10}}); });
        if (c.told) {
            EXPECT_EQ(told, "damaged: " + path + ": page 1: " + c.told +
                                " is stored in more bytes than can be drawn");
        } else {
            EXPECT_EQ(pdftest::render(path, 1).gray(100, 99), 0) << "poppler does not draw the fixture so";
            EXPECT_EQ(told, "0 255 ");
        }
    }
}

// Content that qpdf does not decode (run-length encoded, which poppler decodes) names what it names out of
// sight: every resource of the page is kept, and the image it draws shows.
TEST(PdfRenderResources, ContentThatCannotBeReadPlainlyKeepsEveryResource) {
    // Two literal runs, the second in the midst of the name: /Im0 is nowhere in the stream as it is stored.
    const std::string first = "q 20 0 0 20 10 170 cm /I", second = "m0 Do Q";
    const std::string encoded = std::string(1, static_cast<char>(first.size() - 1)) + first +
                                std::string(1, static_cast<char>(second.size() - 1)) + second + "\x80";
    const std::string path = mergix_test::output_path("render_drawn/run_length.pdf");
    write_sparse_pdf(path, {
                               {"<< /Type /Catalog /Pages 2 0 R >>"},
                               {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                               {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                                "/Resources << /XObject << /Im0 5 0 R >> >> >>"},
                               {stream(encoded, " /Filter /RunLengthDecode")},
                               {stream(std::string(1, '\0'), gray_pixel)},
                           });
    EXPECT_EQ(render_page(path, {{20, 180}, {100, 100}}), "0 255 ");
}

// Pages that share their resources each draw an image of their own: what one page's copy leaves out is the
// file's again for the next, alone or in a run of pages, whichever is shown first.
TEST(PdfRenderResources, PagesSharingResourcesEachKeepWhatTheyDraw) {
    const std::string path = mergix_test::output_path("render_drawn/shared.pdf");
    write_sparse_pdf(path, {
                               {"<< /Type /Catalog /Pages 2 0 R >>"},
                               {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] "
                                "/Resources 5 0 R >>"},
                               {"<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
                               {"<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>"},
                               {"<< /XObject << /ImA 8 0 R /ImB 8 0 R >> >>"},
                               {stream("q 20 0 0 20 10 170 cm /ImA Do Q")},
                               {stream("q 20 0 0 20 100 100 cm /ImB Do Q")},
                               {stream(std::string(1, '\0'), gray_pixel)},
                           });
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(path) && doc.create_new_pdf() && doc.import_pdf_page(1) &&
                doc.import_pdf_page(2));
    for (const int page : {1, 2, 1, 2}) {
        SCOPED_TRACE(page);
        const auto raster = doc.render_page(page, 200, 200);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        const auto gray = [&](int x, int y) { return raster.value.pixel(x, 199 - y).r; };
        EXPECT_EQ(gray(20, 180), page == 1 ? 0 : 255);
        EXPECT_EQ(gray(110, 110), page == 2 ? 0 : 255);
    }
}
