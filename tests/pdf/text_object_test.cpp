// Text objects as the text writers use them: consecutive writes share one BT...ET, transformations inside
// it are folded, and glyph clips take effect when it ends.
#include "pdf/document.h"
#include "pdf/internal/document_internal.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

using mergix_test::output_path;

namespace {

// A Helvetica font resource on the current page, as the text part registers its fonts.
std::string helvetica(pdf::internal::DocumentInternals& in) {
    const int font = in.sink()->reserve_object();
    EXPECT_TRUE(in.sink()->write_object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    return in.add_resource("Font", font).value;
}

} // namespace

TEST(PdfTextObject, WritesJoinAndTransformationsAreDeferred) {
    const std::string out = output_path("text_object_join.pdf");
    pdf::Document doc;
    auto& in = pdf::internal::internals_of(doc);
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    const std::string font = helvetica(in);
    EXPECT_FALSE(in.text_object_open());
    ASSERT_TRUE(in.append_content("/" + font + " 24 Tf\n1 0 0 1 50 700 Tm\n(Alpha) Tj\n", true));
    EXPECT_TRUE(in.text_object_open());
    ASSERT_TRUE(doc.translate(200, 0));
    ASSERT_TRUE(doc.rotate(90));
    const pdf::Matrix folded = pdf::Matrix{0, 1, -1, 0, 0, 0} * pdf::Matrix{1, 0, 0, 1, 200, 0};
    EXPECT_EQ(in.text_transform(), folded);
    const double red[] = {0, 1, 1, 0};
    ASSERT_TRUE(doc.set_fill_color(red)); // allowed inside the text object: it stays open
    EXPECT_TRUE(in.text_object_open());
    ASSERT_TRUE(in.append_content("0 1 -1 0 200 50 Tm\n(Beta) Tj\n", true));
    ASSERT_TRUE(doc.rectangle(0, 0, 10, 10, pdf::fill_mode::fill)); // ends the text object
    EXPECT_FALSE(in.text_object_open());
    EXPECT_EQ(in.text_transform(), pdf::Matrix());
    ASSERT_TRUE(in.append_content("(Gamma) Tj\n", true)); // a new text object
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    const std::string content = pdftest::qdf_text(out);
    EXPECT_EQ(pdftest::count_of(content, "BT\n"), 2);
    EXPECT_EQ(pdftest::count_of(content, "ET\n"), 2);
    EXPECT_NE(content.find("(Beta) Tj\nET\n0 1 -1 0 200 0 cm\n0 0 10 10 re"), std::string::npos);
    EXPECT_EQ(content.find("Tj\n1 0 0 1 200 0 cm"), std::string::npos); // no cm inside BT...ET
    EXPECT_NE(pdftest::page_text(out, 1).find("Alpha"), std::string::npos);
}

TEST(PdfTextObject, GlyphClipTakesEffectForTheShadingAfterIt) {
    const std::string out = output_path("text_object_clip.pdf");
    pdf::Document doc;
    auto& in = pdf::internal::internals_of(doc);
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    const std::string font = helvetica(in);
    const auto shading = doc.create_axial_shading(0, 0, 595, 0, 1, pdf::pack_cmyk(0, 0, 0, 255),
                                                  pdf::pack_cmyk(0, 0, 0, 255), true, true);
    ASSERT_TRUE(shading);
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.set_text_draw_mode(7));
    // Two letters written one call at a time make one clip.
    ASSERT_TRUE(in.append_content("/" + font + " 200 Tf\n1 0 0 1 100 400 Tm\n(I) Tj\n", true));
    ASSERT_TRUE(in.append_content("1 0 0 1 300 400 Tm\n(I) Tj\n", true));
    ASSERT_TRUE(doc.apply_shading(shading.value));
    ASSERT_TRUE(doc.restore_graphic_state());
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    const std::string content = pdftest::qdf_text(out);
    EXPECT_EQ(pdftest::count_of(content, "BT\n"), 1);
    EXPECT_LT(content.find("7 Tr"), content.find(" sh\n"));
    EXPECT_LT(content.find("ET\n"), content.find(" sh\n"));
    const auto p = pdftest::render(out, 1);
    auto ink = [&](double x, double y) {
        return p.gray(static_cast<int>(x), p.height - 1 - static_cast<int>(y)) < 128;
    };
    EXPECT_TRUE(ink(100 + 28, 470));
    EXPECT_TRUE(ink(300 + 28, 470));
    EXPECT_FALSE(ink(100 + 90, 470));
    EXPECT_FALSE(ink(250, 300));
}
