// Templates: imported pages placed as form XObjects, shown as a viewer shows the page.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

using mergix_test::output_path;
using pdf::Code;

namespace {

// Asymmetric gray patches: every turn and mirror of the page shows differently.
const char* art = "0 g 0 0 40 40 re f 0.5 g 200 150 100 50 re f 0.75 g 100 60 30 90 re f "
                  "BT /F1 20 Tf 10 170 Td (TL) Tj ET BT /F1 20 Tf 260 10 Td (BR) Tj ET";

// Each test writes its own copy: tests run in parallel.
std::string template_src(const std::string& name) {
    std::vector<pdftest::PageSpec> specs;
    for (const int r : {0, 90, -90, 180, 270, 90}) {
        pdftest::PageSpec s;
        s.media = "[0 0 300 200]";
        s.rotate = r;
        s.content = art;
        specs.push_back(s);
    }
    specs[5].crop = "[20 10 280 190]"; // offset from the media box
    return pdftest::pages_pdf(name, specs);
}

// Word boxes of pdftotext -bbox: the xMin/yMin (top-left origin) of `word` on page 1.
std::pair<double, double> word_at(const std::string& path, const std::string& word) {
    const auto r = pdftest::run("pdftotext -bbox -f 1 -l 1 " + path + " -");
    const std::string key = ">" + word + "</word>";
    const auto end = r.output.find(key);
    if (end == std::string::npos) {
        return {-1, -1};
    }
    const auto start = r.output.rfind("<word", end);
    const std::string tag = r.output.substr(start, end - start);
    auto value = [&](const std::string& name) {
        const auto at = tag.find(name + "=\"");
        return std::stod(tag.substr(at + name.size() + 2));
    };
    return {value("xMin"), value("yMin")};
}

} // namespace

TEST(PdfTemplate, ShowsThePageAsAViewerDoes) {
    const std::string src = template_src("template_src_shown.pdf");
    const std::string out = output_path("template_shown.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.create_new_pdf(out));
    for (int p = 1; p <= 6; ++p) {
        const auto t = doc.import_page(p);
        ASSERT_TRUE(t);
        const auto shown = doc.displayed_page_size(p);
        ASSERT_TRUE(shown);
        // Natural size, and the page's own rotation through rotate_template: both look like the source.
        const int r = doc.import_page_rotation(p).value;
        for (const bool turned : {false, true}) {
            ASSERT_TRUE(doc.append_page());
            ASSERT_TRUE(doc.set_page_width(shown.value.w));
            ASSERT_TRUE(doc.set_page_height(shown.value.h));
            pdf::Template placed = t.value;
            if (turned && r > 0) {
                placed = doc.rotate_template(t.value, r).value;
            }
            ASSERT_TRUE(doc.place_template(placed, 0, 0, 0, 0));
        }
    }
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pdftest::objects_with(out, "/BaseFont", "/Helvetica"), 1); // shared by all pages: copied once
    for (int p = 1; p <= 6; ++p) {
        const auto expected = pdftest::render(src, p);
        for (int k : {2 * p - 1, 2 * p}) {
            EXPECT_LT(pdftest::mismatch(pdftest::render(out, k), expected), 0.002) << "source page " << p;
        }
    }
}

TEST(PdfTemplate, MarkersLandWhereTheViewerShowsThem) {
    const std::string src = template_src("template_src_markers.pdf");
    const std::string out = output_path("template_markers.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(500));
    ASSERT_TRUE(doc.set_page_height(500));
    ASSERT_TRUE(doc.place_template(doc.import_page(1).value, 100, 100, 0, 0)); // 300 x 200 at (100, 100)
    ASSERT_TRUE(doc.close_file());
    const auto tl = word_at(out, "TL");
    const auto br = word_at(out, "BR");
    // Page top-left origin: the placed area spans x 100...400, y 200...400.
    EXPECT_NEAR(tl.first, 110, 1);
    EXPECT_LT(tl.second, 240);
    EXPECT_GT(tl.second, 200);
    EXPECT_NEAR(br.first, 360, 1);
    EXPECT_GT(br.second, 370);
}

TEST(PdfTemplate, OneFormPerDocumentAndSizeRules) {
    const std::string src = template_src("template_src_many.pdf");
    const std::string first = output_path("template_many.pdf");
    const std::string second = output_path("template_second.pdf");
    pdf::Document doc;
    const auto file = doc.open_import_file(src);
    ASSERT_TRUE(file);
    const auto t = doc.import_page(1);
    EXPECT_EQ(doc.import_page(1).value, t.value); // the same page gives the same template
    EXPECT_EQ(doc.import_page(7).status.code, Code::page_out_of_range);
    EXPECT_EQ(doc.template_size(t.value), (pdf::Size{300, 200}));
    EXPECT_EQ(doc.template_size(doc.import_page(2).value), (pdf::Size{300, 200})); // unrotated
    EXPECT_EQ(doc.rotate_template(t.value, 45).status.code, Code::invalid_argument);
    EXPECT_EQ(doc.rotate_template(t.value, 90, true).status.code, Code::not_supported);

    ASSERT_TRUE(doc.create_new_pdf(first));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(doc.append_page());
        ASSERT_TRUE(doc.place_template(t.value, 0, 0, 300, 200));
    }
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.place_template(t.value, 10, 20, 0, 100));   // proportional: 150 x 100
    ASSERT_TRUE(doc.place_template(t.value, 10, 20, 150, 0));   // the same
    ASSERT_TRUE(doc.place_template(t.value, 400, 20, -300, 0)); // mirrored
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(first));
    EXPECT_EQ(pdftest::objects_with(first, "/Subtype", "/Form"), 1);
    const std::string content = pdftest::qdf_text(first);
    EXPECT_EQ(pdftest::count_of(content, "0.5 0 0 0.5 10 20 cm"), 2);
    EXPECT_EQ(pdftest::count_of(content, "-1 0 0 -1 400 20 cm"), 1);

    // A later document gets its own form; after the file closes the template is gone for new documents.
    ASSERT_TRUE(doc.create_new_pdf(second));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(300));
    ASSERT_TRUE(doc.set_page_height(200));
    ASSERT_TRUE(doc.place_template(t.value, 0, 0, 0, 0));
    ASSERT_TRUE(doc.close_import_file(file.value));
    EXPECT_TRUE(doc.place_template(t.value, 0, 0, 0, 0)); // already in this document
    // The closed file is gone, whatever is opened after it.
    const auto again = doc.open_import_file(src);
    ASSERT_TRUE(again);
    EXPECT_NE(doc.import_page(1).value, t.value);
    ASSERT_TRUE(doc.close_import_file(again.value));
    EXPECT_EQ(doc.reopen_import_file(file.value).code, Code::invalid_handle);
    EXPECT_EQ(doc.rotate_template(t.value, 90).status.code, Code::invalid_handle);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(second));
    EXPECT_EQ(pdftest::mismatch(pdftest::render(second, 1), pdftest::render(src, 1)), 0);
    ASSERT_TRUE(doc.create_new_pdf(output_path("template_third.pdf")));
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.place_template(t.value, 0, 0, 0, 0).code, Code::invalid_handle);
    EXPECT_EQ(doc.place_template(pdf::Template{}, 0, 0, 0, 0).code, Code::invalid_handle);
}

// A page's annotations are copied when its file closes: placing a template of a closed file with them is
// refused, whether the file's record stays (its page is in the output) or was given up, and the annotations
// copied before stay on their page.
TEST(PdfTemplate, AnnotationsOfAClosedFileAreRefused) {
    pdftest::PageSpec linked;
    linked.media = "[0 0 200 100]";
    linked.content = "0 g 10 10 100 50 re f";
    linked.extra = " /Annots [<< /Type /Annot /Subtype /Link /Rect [20 20 80 40] /Border [0 0 0] "
                   "/A << /S /URI /URI (https://example.org) >> >>]";
    const std::string a = pdftest::pages_pdf("closed_annots_a.pdf", {linked});
    const std::string b = pdftest::pages_pdf("closed_annots_b.pdf", {linked});
    const std::string out = output_path("closed_annots.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    auto page = [&](const std::string& path, pdf::Carry carry) {
        const auto file = doc.open_import_file(path);
        const auto t = doc.import_page(1);
        EXPECT_TRUE(doc.append_page());
        EXPECT_TRUE(doc.place_template(t.value, 0, 0, 0, 0, carry));
        EXPECT_TRUE(doc.close_import_file(file.value));
        return t.value;
    };
    const pdf::Template kept = page(a, pdf::Carry::annotations);
    const pdf::Template dropped = page(b, pdf::Carry::content);
    page(a, pdf::Carry::content); // another file opened and closed after both
    ASSERT_TRUE(doc.append_page());
    for (const pdf::Template t : {kept, dropped}) {
        EXPECT_EQ(doc.place_template(t, 0, 0, 0, 0, pdf::Carry::annotations).code, Code::invalid_handle);
        EXPECT_TRUE(doc.place_template(t, 0, 0, 0, 0)); // its form is in this document
    }
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    QPDF q;
    q.processFile(out.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    QPDFObjectHandle annots = pages[0].getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 1);
    const auto rect = annots.getArrayItem(0).getKey("/Rect").getArrayAsRectangle();
    EXPECT_EQ(std::vector<double>({rect.llx, rect.lly, rect.urx, rect.ury}),
              std::vector<double>({20, 20, 80, 40}));
    for (std::size_t i = 1; i < pages.size(); ++i) {
        EXPECT_FALSE(pages[i].hasKey("/Annots")) << i;
    }
}

TEST(PdfTemplate, JoinsPagesOfSeveralContentStreams) {
    const std::string src = output_path("template_streams.pdf");
    pdftest::write_raw_pdf(
        src, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents [4 0 R 5 0 R] >>",
              pdftest::stream("0.5 g 10 10 50"), pdftest::stream("50 re f 0 g 120 20 30 30 re f")});
    const std::string out = output_path("template_streams_out.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(200));
    ASSERT_TRUE(doc.set_page_height(100));
    ASSERT_TRUE(doc.place_template(doc.import_page(1).value, 0, 0, 0, 0));
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pdftest::mismatch(pdftest::render(out, 1), pdftest::render(src, 1)), 0);
}
