// The listing of a page tree read from the pages' bytes: a page that reads as the one before it but for the
// numbers of the objects it names is listed as that page was, and a page that differs in anything that
// could make qpdf read it otherwise, or warn, leaves the tree to qpdf's walk. Whatever the listing decides,
// the import gives every page the box qpdf's own reading of the file gives it.
#include "pdf/document.h"
#include "pdf/internal/page_tree.h"
#include "pdf_tools.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

namespace {

// Four pages under the root (object 2), each with a content stream of its own: pages 1 and 3 are
// `first`, pages 2 and 4 `other`; in each, {c} stands for the page's content object, {w} for its width.
std::string four_pages(const std::string& name, const std::string& first, const std::string& other) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
    for (int n = 0; n < 4; ++n) {
        std::string page = n % 2 == 0 ? first : other;
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{c}", std::to_string(7 + n)},
                                         {"{w}", std::to_string(100 * (n + 1))}}) {
            for (std::size_t at; (at = page.find(mark)) != std::string::npos;) {
                page.replace(at, mark.size(), text);
            }
        }
        objects.push_back(page);
    }
    for (int n = 0; n < 4; ++n) {
        objects.push_back(pdftest::stream("0 0 1 rg 0 0 50 50 re f"));
    }
    const std::string path = mergix_test::output_path("plain_pages/" + name + ".pdf");
    pdftest::write_raw_pdf(path, objects);
    return path;
}

} // namespace

TEST(PdfPlainPages, APageLikeTheOneBeforeIsListedAsItWas) {
    const std::string& plain = pdftest::listed_page;
    const auto like = [](const std::string& from, const std::string& to) {
        return pdftest::listed_page_with(from, to);
    };
    struct Case {
        const char* what;
        std::string other; // pages 2 and 4; pages 1 and 3 are `plain`
        bool listed;       // without qpdf's walk
        bool inherit;      // where listed
    };
    const Case cases[] = {
        {"the same but for its numbers", plain, true, false},
        {"numbers written with zeros before them", like("{c} 0 R", "00{c} 00 R"), true, false},
        {"a real where an integer was", like("[0 0 {w}", "[0 0 {w}.5"), true, false},
        {"contents of object 0", like("{c} 0 R", "0 0 R"), false, false},
        {"a generation past the highest", like("{c} 0 R", "{c} 65536 R"), false, false},
        {"a number too long for one", like("841.89", "84100000000"), false, false},
        {"a /Parent that is another object", like("/Parent 2 0 R", "/Parent 12 0 R"), true, true},
        {"a /Parent that is no reference", like("/Parent 2 0 R", "/Parent 2"), true, true},
        {"a name of other digits, now twice", like("/F3 12 0 R", "/F3 12 0 R /F3 13 0 R"), false, false},
        {"a name of other digits", like("/F3 12 0 R", "/F3 12 0 R /F4 13 0 R"), true, false},
        {"an escaped name", like("/F3", "/F#33"), false, false},
        {"a string holding >>", like("/Contents", "/T (>> endobj) /Contents"), false, false},
        {"a comment", like("/Contents", "% >>\n/Contents"), false, false},
        {"dictionaries within dictionaries",
         like("/Contents", "/X << /Y << /Z [1 0 R << /N 5 >>] >> >> /Contents"), true, false},
        {"a hex string", like("/Contents", "/H <0a1B 2c> /Contents"), true, false},
        {"a hex string of other than hex digits", like("/Contents", "/H <0g> /Contents"), false, false},
        {"kids of its own", like("/Contents", "/Kids [3 0 R] /Contents"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = four_pages("case", plain, c.other);
        const std::string bytes = pdftest::read_file(path);
        QPDF qpdf;
        qpdf.processFile(path.c_str());
        const pdf::internal::XRefTable table = qpdf.getXRefTable();
        // Held in memory, and read from the file a window at a time.
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            pdf::internal::ObjectStreamLimit limit(qpdf, table);
            const auto list =
                pdf::internal::plain_page_list(qpdf, table, held, held ? bytes.size() : 0, path, limit);
            ASSERT_EQ(list.has_value(), c.listed);
            if (list) {
                EXPECT_EQ(list->inherit, c.inherit);
                EXPECT_EQ(list->pages, (std::vector<QPDFObjGen>{QPDFObjGen(3, 0), QPDFObjGen(4, 0),
                                                                QPDFObjGen(5, 0), QPDFObjGen(6, 0)}));
            }
        }
        std::vector<double> widths;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
            widths.push_back(page.getMediaBox().getArrayAsRectangle().urx);
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(path));
        ASSERT_EQ(doc.import_page_count().value, static_cast<int>(widths.size()));
        for (int n = 1; n <= static_cast<int>(widths.size()); ++n) {
            EXPECT_EQ(doc.import_page_box(n, pdf::Box::media).value->width(), widths[n - 1]) << "page " << n;
        }
    }
}

// Nodes longer than a window of the file: the root's /Kids and those of a node below it, each of 30,000
// pages, are listed whole, whether the file is held in memory or read from it a window at a time.
TEST(PdfPlainPages, LongNodesAreListedWhole) {
    constexpr int each = 30000;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", ""};
    std::string root = "<< /Type /Pages /Count " + std::to_string(2 * each) + " /Kids [3 0 R";
    std::string node = "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(each) + " /Kids [";
    std::vector<QPDFObjGen> pages;
    for (int n = 0; n < 2 * each; ++n) {
        const int id = static_cast<int>(objects.size()) + 1;
        (n < each ? node : root) += " " + std::to_string(id) + " 0 R";
        objects.push_back("<< /Type /Page /Parent " + std::string(n < each ? "3" : "2") +
                          " 0 R /MediaBox [0 0 10 10] >>");
        pages.emplace_back(id, 0);
    }
    objects[1] = root + "] >>";
    objects[2] = node + "] >>";
    const std::string path = mergix_test::output_path("plain_pages/long_nodes.pdf");
    pdftest::write_raw_pdf(path, objects);
    const std::string bytes = pdftest::read_file(path);
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(held ? "held in memory" : "read from the file");
        pdf::internal::ObjectStreamLimit limit(qpdf, table);
        const auto list =
            pdf::internal::plain_page_list(qpdf, table, held, held ? bytes.size() : 0, path, limit);
        ASSERT_TRUE(list.has_value());
        EXPECT_FALSE(list->inherit);
        EXPECT_TRUE(list->pages == pages);
    }
}
