// Rendering and text extraction of output pages through pdf::Document.
#include "media_test_support.h"
#include "pdf/document.h"
#include "pdf/internal/render.h"
#include "pdf/pdf_tools.h"
#include "support/test_paths.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace media_test;

namespace {

std::string out(const std::string& name) {
    return mergix_test::output_path("render_document/" + name);
}

} // namespace

// A file too large to be read whole (33 MB of an unused stream before its pages) has its page tree listed
// from the file, a page whose dictionary runs past the part of the file read at once among them, and its
// pages render at their own sizes: those of their own boxes and of the box they inherit.
TEST(PdfDocumentRender, PagesOfAFileReadAsNeededRenderAtTheirSizes) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 300 "
        "200] >>",
        "<< /Length 34603008 >>\nstream\n" + std::string(34603008, ' ') + "\nendstream"};
    std::string long_array;
    for (int i = 0; i < 60000; ++i)
        long_array += std::to_string(i) + ' ';
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 60] /Extra [" + long_array + "] >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R >>");
    const std::string path = out("read_as_needed.pdf");
    pdftest::write_raw_pdf(path, objects);

    pdf::Document doc;
    const auto opened = doc.open_import_file(path);
    ASSERT_EQ(opened.status.code, pdf::Code::ok) << opened.status.message();
    ASSERT_EQ(doc.import_page_count().value, 3);
    ASSERT_TRUE(doc.create_new_pdf());
    const int sizes[][2] = {{100, 50}, {120, 60}, {300, 200}};
    for (const int page : {3, 1, 2}) {
        SCOPED_TRACE(page);
        const auto shown = doc.displayed_page_size(page);
        ASSERT_TRUE(shown.ok());
        EXPECT_EQ(shown.value.w, sizes[page - 1][0]);
        EXPECT_EQ(shown.value.h, sizes[page - 1][1]);
        ASSERT_TRUE(doc.import_pdf_page(page));
        const auto picture = doc.render_page(doc.page_count());
        ASSERT_TRUE(picture.ok()) << picture.status.message();
        EXPECT_EQ(picture.value.width, sizes[page - 1][0]);
        EXPECT_EQ(picture.value.height, sizes[page - 1][1]);
    }
}

// A page shows the attributes it inherits along its /Parent, as the import measures it, whether a node
// above it holds them or its /Parent names another node than the one that lists it; where nothing holds
// any, a page's own entries are what it shows. Through the import (the renderer takes the page list the
// import made) and through a renderer of its own.
TEST(PdfDocumentRender, APageShowsWhatItInheritsAlongItsParent) {
    struct Case {
        const char* name;
        const char* root; // more entries of the root node, which lists object 4 or 5 as its kid
        const char* page; // the page's /Parent and entries
        int w, h;         // the picture at 72 dpi
    };
    // Object 3: a node listed nowhere, turned a quarter and 200 x 100; object 5, under the root, lists the
    // page (object 4) in the last case, turned a quarter.
    const Case cases[] = {
        {"own.pdf", "/Kids [4 0 R]", "/Parent 2 0 R /MediaBox [0 0 300 150]", 300, 150},
        {"root.pdf", "/Kids [4 0 R] /MediaBox [0 0 200 100]", "/Parent 2 0 R", 200, 100},
        {"other_node.pdf", "/Kids [4 0 R]", "/Parent 3 0 R /MediaBox [0 0 300 150]", 150, 300},
        {"between.pdf", "/Kids [5 0 R]", "/Parent 5 0 R /MediaBox [0 0 300 150]", 150, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = out(c.name);
        pdftest::write_raw_pdf(path,
                               {"<< /Type /Catalog /Pages 2 0 R >>",
                                std::string("<< /Type /Pages /Count 1 ") + c.root + " >>",
                                "<< /Type /Pages /Count 0 /Kids [] /Rotate 90 /MediaBox [0 0 200 100] >>",
                                std::string("<< /Type /Page ") + c.page + " >>",
                                "<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [4 0 R] /Rotate 90 >>"});
        pdf::Document doc;
        ASSERT_EQ(doc.open_import_file(path).status.code, pdf::Code::ok);
        ASSERT_TRUE(doc.create_new_pdf());
        const auto shown = doc.displayed_page_size(1);
        ASSERT_TRUE(shown.ok());
        EXPECT_EQ(shown.value.w, c.w);
        EXPECT_EQ(shown.value.h, c.h);
        ASSERT_TRUE(doc.import_pdf_page(1));
        const auto picture = doc.render_page(doc.page_count());
        ASSERT_TRUE(picture.ok()) << picture.status.message();
        EXPECT_EQ(picture.value.width, c.w);
        EXPECT_EQ(picture.value.height, c.h);
        pdf::PageRenderer alone;
        const auto raster = alone.render(path, 1, c.w, c.h);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        const auto size = alone.shown_size(path, 1);
        ASSERT_TRUE(size.ok());
        EXPECT_EQ(size.value.w, c.w);
        EXPECT_EQ(size.value.h, c.h);
    }
}

TEST(PdfDocumentRender, ImportedPagesRenderAtTheirShownSize) {
    const std::string input = out("mixed.pdf");
    FixturePage turned{a4, std::nullopt, 90, "", false};
    FixturePage narrow{a4, pdf::Rect{0, 0, 0.5, 400}, 0, "", false};
    make_pdf(input, {FixturePage{a4, std::nullopt, 0, "", false},
                     FixturePage{letter, std::nullopt, 0, "", false}, turned, narrow});
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input).ok());
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_EQ(doc.page_count(), 4);
    const int expected[4][2] = {{1240, 1753}, {1275, 1650}, {1753, 1240}, {1240, 1753}};
    for (int page = 1; page <= 4; ++page) {
        const auto size = doc.displayed_page_size(page);
        ASSERT_TRUE(size.ok());
        // As the callers compute it: the factor first, then truncated.
        const double factor = 150.0 / 72;
        const int w = static_cast<int>(std::trunc(factor * size.value.w));
        const int h = static_cast<int>(std::trunc(factor * size.value.h));
        EXPECT_EQ(w, expected[page - 1][0]) << "page " << page;
        EXPECT_EQ(h, expected[page - 1][1]) << "page " << page;
        const auto raster = doc.render_page(page, w, h);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        EXPECT_EQ(raster.value.width, w);
        EXPECT_EQ(raster.value.height, h);
        const auto at72 = doc.render_page(page);
        ASSERT_TRUE(at72.ok());
        EXPECT_EQ(at72.value.width, static_cast<int>(std::trunc(size.value.w))) << "page " << page;
        EXPECT_EQ(at72.value.height, static_cast<int>(std::trunc(size.value.h))) << "page " << page;
    }
    EXPECT_EQ(doc.render_page(5, 10, 10).status.code, pdf::Code::page_out_of_range);
    EXPECT_EQ(doc.render_page(0).status.code, pdf::Code::page_out_of_range);
    EXPECT_EQ(doc.render_page(1, 0, 10).status.code, pdf::Code::invalid_argument);
    EXPECT_EQ(doc.render_page(1, 10001, 10001).status.code, pdf::Code::invalid_argument);
    EXPECT_TRUE(doc.free_pdf());
    EXPECT_EQ(doc.render_page(1).status.code, pdf::Code::no_document);
}

TEST(PdfDocumentRender, GreyTestAndDrawnPages) {
    const std::string input = out("grey.pdf");
    make_pdf(input,
             {FixturePage{
                  letter, std::nullopt, 0,
                  "BT /F1 24 Tf 0 0 0 1 k 72 600 Td (Black ink only) Tj ET 0 0 0 0.4 k 72 72 200 200 re f\n",
                  false},
              FixturePage{
                  letter, std::nullopt, 0,
                  "BT /F1 24 Tf 0 0 0 1 k 72 600 Td (Black text) Tj ET 1 0 0 RG 0.2 w 72 100 m 500 100 l S\n",
                  false}});
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input).ok());
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_page(1));
    ASSERT_TRUE(doc.import_pdf_page(2));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.end_page());
    const auto black = doc.render_page(1);
    ASSERT_TRUE(black.ok()) << black.status.message();
    EXPECT_TRUE(pdf::is_gray(black.value, 0));
    const auto hairline = doc.render_page(2);
    ASSERT_TRUE(hairline.ok());
    EXPECT_FALSE(pdf::is_gray(hairline.value, 0));
    // The rendered K patch: 40 % black, neutral.
    const pdf::Rgb patch = black.value.pixel(150, 792 - 150);
    EXPECT_EQ(patch.r, patch.g);
    EXPECT_EQ(patch.g, patch.b);
    EXPECT_NEAR(patch.r, 255 - 0.4 * (255 - 33), 2);
    // A drawn page's content is not kept for rendering.
    EXPECT_EQ(doc.render_page(3).status.code, pdf::Code::not_supported);
    EXPECT_EQ(doc.extract_text(3, pdf::Rect{0, 0, 100, 100}).status.code, pdf::Code::not_supported);
}

TEST(PdfDocumentText, ExtractsTheWordsOfARectangle) {
    const std::string input = out("words.pdf");
    make_pdf(input,
             {FixturePage{letter, std::nullopt, 0,
                          "BT /F1 12 Tf 72 700 Td (Alpha Beta Gamma) Tj 0 -20 Td (Delta Epsilon) Tj ET\n",
                          false}});
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input).ok());
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_page(1));
    const auto text = doc.extract_text(1, pdf::Rect{60, 690, 200, 715});
    ASSERT_TRUE(text.ok()) << text.status.message();
    EXPECT_EQ(text.value, "Alpha Beta Gamma");
    EXPECT_EQ(doc.extract_text(1, pdf::Rect{60, 670, 200, 715}).value, "Alpha Beta Gamma\nDelta Epsilon");
    EXPECT_EQ(doc.extract_text(2, pdf::Rect{0, 0, 10, 10}).status.code, pdf::Code::page_out_of_range);
}

TEST(PdfDocumentText, APageInUserUnitsIsMeasuredAndReadInPoints) {
    // Letter drawn in units of 2 pt: 306 x 396 units, its words where those of a letter page in points are.
    pdftest::PageSpec page;
    page.media = "[0 0 306 396]";
    page.extra = " /UserUnit 2";
    page.content = "BT /F1 6 Tf 36 350 Td (Alpha Beta Gamma) Tj 0 -10 Td (Delta Epsilon) Tj ET";
    const std::string input = pdftest::pages_pdf("render_document/units.pdf", {page});
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input).ok());
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_page(1));
    const auto size = doc.displayed_page_size(1);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value.w, 612);
    EXPECT_EQ(size.value.h, 792);
    const auto at72 = doc.render_page(1);
    ASSERT_TRUE(at72.ok()) << at72.status.message();
    EXPECT_EQ(at72.value.width, 612);
    EXPECT_EQ(at72.value.height, 792);
    EXPECT_EQ(doc.extract_text(1, pdf::Rect{60, 690, 200, 715}).value, "Alpha Beta Gamma");
    EXPECT_EQ(doc.extract_text(1, pdf::Rect{60, 670, 200, 715}).value, "Alpha Beta Gamma\nDelta Epsilon");
}

// A layer of optional content that is off in the file's settings is neither drawn nor read, in the viewer's
// render as in pdftoppm's and pdftotext's; one that is on is.
TEST(PdfDocumentRender, ALayerThatIsOffIsNeitherDrawnNorRead) {
    const std::string input = out("layers.pdf");
    const auto page = [](const char* layer) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> "
               "/Properties << /L " +
               std::string(layer) + " >> >> /Contents 7 0 R >>";
    };
    pdftest::write_raw_pdf(
        input,
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D << /OFF [4 0 R] >> >> >>",
         "<< /Type /Pages /Kids [6 0 R 8 0 R] /Count 2 >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "<< /Type /OCG /Name (Off) >>",
         "<< /Type /OCG /Name (On) >>", page("4 0 R"),
         pdftest::stream("/OC /L BDC 1 0 0 rg 20 20 100 100 re f BT /F1 20 Tf 20 150 Td (Proof) Tj ET EMC"),
         page("5 0 R")});
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input).ok());
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_file(1));
    for (int p = 1; p <= 2; ++p) {
        const auto raster = doc.render_page(p, 100, 100);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        const pdftest::Pixmap theirs = pdftest::render(input, p, 36);
        bool their_grey = true;
        for (int y = 0; y < theirs.height; ++y)
            for (int x = 0; x < theirs.width; ++x)
                their_grey = their_grey && theirs.channel(x, y, 0) == theirs.channel(x, y, 1);
        EXPECT_EQ(pdf::is_gray(raster.value, 0), p == 1) << "page " << p;
        EXPECT_EQ(their_grey, p == 1) << "page " << p;
        const auto text = doc.extract_text(p, {0, 0, 200, 200});
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.value, p == 1 ? "" : "Proof") << "page " << p;
        EXPECT_EQ(pdftest::run_command("pdftotext -q -f " + std::to_string(p) + " -l " + std::to_string(p) +
                                       " " + pdftest::quoted(input) + " - | tr -d '\\f\\n'")
                      .output,
                  p == 1 ? "" : "Proof");
    }
}
