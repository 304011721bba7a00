// Page labels of imported pages: the output's /PageLabels tree reproduces each source page's label with as
// few ranges as the labels allow, and pages the output makes itself are numbered by their place.
#include "page_labels.h"
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

using mergix_test::output_path;
using pdf::Code;
using strings = std::vector<std::string>;

namespace {

// `count` pages "P1" ... with the page labels `tree` (nodes as set_page_labels takes them).
std::string labelled(const std::string& name, int count, const std::string& tree, const strings& nodes = {}) {
    const std::string path = pdftest::labels_pdf(name, count);
    pdftest::set_page_labels(path, tree, nodes);
    return path;
}

QJsonArray ranges_of(const std::string& path) {
    return pdftest::qpdf_json(path).value(QStringLiteral("pagelabels")).toArray();
}

TEST(PdfPageLabels, TheOutputsRangesReproduceEachSourcePagesLabel) {
    const auto f = labelled("F.pdf", 8, "<< /Kids [#1 #2] >>",
                            {"<< /Limits [0 3] /Nums [0 << /S /r >> 3 << /S /D /P (X-) >>] >>",
                             "<< /Limits [5 7] /Nums [5 << /S /A /St 26 >> 7 << /P (Cover) >>] >>"});
    const auto g = labelled("G.pdf", 4, "<< /Nums [0 << /S /R /St 4 >> 2 << /S /a >>] >>");
    const auto u = pdftest::labels_pdf("U.pdf", 3);
    const std::string whole = output_path("whole.pdf");
    const std::string mixed = output_path("mixed.pdf");
    pdf::Document doc;
    // A whole file: the same ranges, the tree under /Kids written as one.
    ASSERT_TRUE(doc.create_new_pdf(whole));
    auto in = doc.open_import_file(f);
    ASSERT_TRUE(in.status);
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.close_file());
    EXPECT_TRUE(pdftest::qpdf_clean(whole));
    EXPECT_EQ(ranges_of(whole), ranges_of(f));
    EXPECT_EQ(ranges_of(whole).size(), 4);

    ASSERT_TRUE(doc.create_new_pdf(mixed));
    ASSERT_TRUE(doc.reopen_import_file(in.value));
    ASSERT_TRUE(doc.import_pdf_page(7)); // AA
    ASSERT_TRUE(doc.import_pdf_page(3)); // iii
    auto gin = doc.open_import_file(g);
    ASSERT_TRUE(gin.status);
    for (int p : {1, 2, 4}) {
        ASSERT_TRUE(doc.import_pdf_page(p));
    }
    // Two pages of the output's own, then one that shows page 3 of G.
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.label_as_import_page(5).code, Code::page_out_of_range);
    ASSERT_TRUE(doc.label_as_import_page(3));
    ASSERT_TRUE(doc.close_import_file(gin.value));
    ASSERT_TRUE(doc.open_import_file(u).status);
    ASSERT_TRUE(doc.import_pdf_page(2));
    ASSERT_TRUE(doc.import_pdf_page(3));
    ASSERT_TRUE(doc.close_import_file());
    ASSERT_TRUE(doc.reopen_import_file(in.value));
    ASSERT_TRUE(doc.import_pdf_page(4)); // X-1 after the "3" of U: the range ends there
    ASSERT_TRUE(doc.delete_page(2));     // iii goes; AA is followed by IV
    EXPECT_EQ(doc.label_as_import_page(1).code, Code::no_page);
    ASSERT_TRUE(doc.close_file());
    EXPECT_TRUE(pdftest::qpdf_clean(mixed));
    EXPECT_EQ(pdftest::page_labels(mixed), (strings{"AA", "IV", "V", "b", "5", "6", "a", "2", "3", "X-1"}));
    // AA; IV V; b; 5 6; a; 2 3; X-1: one range each, the pages of one sequence together.
    EXPECT_EQ(ranges_of(mixed).size(), 7);
}

TEST(PdfPageLabels, PagesOfFilesWithoutLabelsGetNone) {
    const auto u = pdftest::labels_pdf("U.pdf", 2);
    const std::string out = output_path("out.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.open_import_file(u).status);
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.label_as_import_page(1));
    ASSERT_TRUE(doc.close_file());
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_TRUE(ranges_of(out).isEmpty());
    EXPECT_EQ(pdftest::qpdf_json(out).value(QStringLiteral("pages")).toArray().size(), 3);
}

TEST(PdfPageLabels, ALabelKeepsItsNumberHoweverLargeTheStartOfItsRange) {
    // Numbers past 2^30 and 2^32, as a print job's sheets numbered on from an earlier run may hold.
    const auto f = labelled(
        "F.pdf", 4, "<< /Nums [0 << /S /D /St 2000000000 >> 2 << /S /D /P (N-) /St 5000000000 >> ] >>");
    const std::string out = output_path("out.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.open_import_file(f).status);
    for (int p : {4, 1, 2}) {
        ASSERT_TRUE(doc.import_pdf_page(p));
    }
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.close_file());
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pdftest::page_labels(out), (strings{"N-5000000001", "2000000000", "2000000001", "4"}));
}

} // namespace
