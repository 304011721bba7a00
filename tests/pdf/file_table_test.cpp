// The cross-reference read from a file's own table in place of a copy of qpdf's: taken only where the file
// holds one plain table that qpdf reads as it does, and then the same as qpdf's entry for entry; any other
// file is refused, and its import then reads the pages as qpdf does.
#include "pdf/document.h"
#include "pdf/internal/object_index.h"
#include "pdf_tools.h"
#include "support/test_paths.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace {

// Three pages of widths 100, 200 and 300 under the root (object 2), and object 9 that nothing names.
std::vector<std::string> three_pages() {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int n = 0; n < 3; ++n) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 * (n + 1)) +
                          " 400] /Contents " + std::to_string(6 + n) + " 0 R >>");
    }
    for (int n = 0; n < 3; ++n) {
        objects.push_back(pdftest::stream("0 0 1 rg 0 0 50 50 re f"));
    }
    objects.push_back("(unused)");
    return objects;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The bytes of a file whose last section is a table with /Prev naming the first: page 1 made wider.
std::string with_update(std::string bytes) {
    const std::size_t first = std::stoul(bytes.substr(bytes.rfind("startxref") + 10));
    const std::size_t at = bytes.size();
    bytes += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 400] /Contents 6 0 R >>\nendobj\n";
    const std::size_t table = bytes.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    bytes += "xref\n0 1\n0000000000 65535 f \n3 1\n" + std::string(entry) +
             "trailer\n<< /Size 10 /Root 1 0 R /Prev " + std::to_string(first) + " >>\nstartxref\n" +
             std::to_string(table) + "\n%%EOF\n";
    return bytes;
}

// The file written again by qpdf with its objects in object streams: its cross-reference is a stream.
std::string in_streams(const std::string& path) {
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    QPDFWriter w(qpdf, path.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    return pdftest::read_file(path);
}

} // namespace

TEST(PdfFileTable, OnlyOnePlainTableIsReadAndItAgreesWithQpdf) {
    const std::string path = mergix_test::output_path("file_table/case.pdf");
    pdftest::write_raw_pdf(path, three_pages());
    const std::string plain = pdftest::read_file(path);
    const std::size_t table = plain.rfind("xref\n0 10");
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string bytes = plain;
        replace(bytes, from, to);
        return bytes;
    };
    // The entry of object 9, and the text after it.
    const std::string last = plain.substr(table + 10 + 20 * 9, 20);
    struct Case {
        const char* what;
        std::string bytes; // empty: the file written again in object streams
        bool read;
    };
    const Case cases[] = {
        {"one plain table", plain, true},
        {"lines that end in CR LF",
         [&] {
             std::string bytes = plain.substr(0, table + 10);
             for (int n = 0; n < 10; ++n) {
                 bytes += plain.substr(table + 10 + 20 * n, 18) + "\r\n";
             }
             return bytes + plain.substr(table + 10 + 200);
         }(),
         true},
        {"line ends after startxref of CR alone", edited("startxref\n", "startxref\r"), true},
        {"a second section with /Prev", with_update(plain), false},
        {"a free entry past the first", edited(last, "0000000010 00001 f \n"), false},
        {"a line of 19 bytes", edited(last, last.substr(0, 18) + "\n"), false},
        {"an offset that is not digits", edited(last, "00000x" + last.substr(6)), false},
        {"an offset at the table or past it", edited(last, "9999999999" + last.substr(10)), false},
        {"two subsections", edited("xref\n0 10\n", "xref\n0 5\n").insert(table + 9 + 20 * 5, "5 5\n"), false},
        {"a section from object 1", edited("xref\n0 10\n0000000000 65535 f \n", "xref\n1 9\n"), false},
        {"a /Size that is not the count", edited("/Size 10", "/Size 11"), false},
        {"a /XRefStm in the trailer", edited("/Size 10", "/Size 10 /XRefStm 5"), false},
        {"something after %%EOF", plain + "% more\n", false},
        {"a cross-reference stream", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes.empty() ? in_streams(path) : c.bytes;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processFile(path.c_str());
        const pdf::internal::XRefTable qpdf_table = qpdf.getXRefTable();
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            const auto index = pdf::internal::ObjectIndex::read(held, bytes.size(), path, qpdf.getTrailer());
            ASSERT_EQ(index != nullptr, c.read) << (held ? "held" : "from the file");
            if (!index) {
                continue;
            }
            EXPECT_FALSE(qpdf.anyWarnings());
            EXPECT_EQ(index->size(), qpdf_table.size());
            EXPECT_EQ(index->root(), QPDFObjGen(1, 0));
            for (const auto& [id, entry] : qpdf_table) {
                const pdf::internal::ObjectIndex::Entry* e = index->find(id);
                ASSERT_NE(e, nullptr) << id.unparse(' ');
                EXPECT_EQ(e->type, entry.getType());
                EXPECT_EQ(e->offset, entry.getOffset());
            }
        }
        // Whichever way the cross-reference was read, the import's pages are qpdf's.
        std::vector<double> widths;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
            widths.push_back(page.getMediaBox().getArrayAsRectangle().urx);
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        ASSERT_TRUE(doc.open_import_file(path));
        ASSERT_EQ(doc.import_page_count().value, static_cast<int>(widths.size()));
        for (int n = 1; n <= static_cast<int>(widths.size()); ++n) {
            EXPECT_EQ(doc.import_page_box(n, pdf::Box::media).value->width(), widths[n - 1]) << "page " << n;
            ASSERT_TRUE(doc.import_pdf_page(n));
        }
    }
}

namespace {

// A file that begins with a header qpdf does not take ("%PDF-X", "%PDF-1", ...) and has one it takes 300
// bytes on: qpdf counts its offsets from there. Its true table (where startxref points, from there) lists one
// page of width 100; at the same numbers counted from the file's first byte stand a table and a tree of two
// pages, the second of width 300, that qpdf never reads.
std::string header_further_on(const std::string& name, const std::string& first_line) {
    constexpr std::size_t from = 300;
    const std::string prefix = first_line + "\n%" + std::string(from - first_line.size() - 3, ' ') + "\n";
    std::string body = "%PDF-1.4\n";
    std::vector<std::size_t> own(5), decoy(5);
    const auto object = [&](int n, const std::string& dict, std::vector<std::size_t>& at, std::size_t shift) {
        at[static_cast<std::size_t>(n)] = shift + body.size();
        body += std::to_string(n) + " 0 obj\n" + dict + "\nendobj\n";
    };
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    object(1, "<< /Type /Catalog /Pages 2 0 R >>", own, 0);
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", own, 0);
    object(3, page + "100 100] >>", own, 0);
    object(4, page + "300 300] >>", own, 0);
    object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", decoy, from);
    object(3, page + "100 100] >>", decoy, from);
    object(4, page + "300 300] >>", decoy, from);
    decoy[1] = from + own[1];
    const auto table = [](const std::vector<std::size_t>& at) {
        std::string t = "xref\n0 5\n0000000000 65535 f \n";
        char line[32];
        for (int n = 1; n <= 4; ++n) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", at[static_cast<std::size_t>(n)]);
            t += line;
        }
        return t + "trailer\n<< /Size 5 /Root 1 0 R >>\n";
    };
    // The decoy table at the offset of the true one counted from the file's start.
    const std::size_t decoy_at = body.size() + 16;
    body += "%" + std::string(decoy_at - body.size() - 2, ' ') + "\n";
    body += table(decoy);
    const std::size_t true_at = decoy_at + from;
    body += "%" + std::string(true_at - body.size() - 2, ' ') + "\n";
    body += table(own) + "startxref\n" + std::to_string(true_at) + "\n%%EOF\n";
    const std::string path = mergix_test::output_path("file_table/" + name);
    std::ofstream(path, std::ios::binary) << prefix + body;
    return path;
}

} // namespace

// A file whose first bytes are no header qpdf takes, with one it takes further on, is read with its offsets
// counted from there, as qpdf reads it: its one page, never a page of the bytes at the numbers counted from
// the file's start; a copy of it holds that one page.
TEST(PdfFileTable, AHeaderFurtherOnHasTheFileReadFromThereAsQpdfReadsIt) {
    for (const char* first_line : {"%PDF-X", "%PDF-1", "%PDF-.4", "%PDF-1."}) {
        SCOPED_TRACE(first_line);
        const std::string path = header_further_on("header_further_on.pdf", first_line);
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processFile(path.c_str());
        ASSERT_EQ(qpdf.getAllPages().size(), 1u);
        pdf::Document doc;
        const std::string out = mergix_test::output_path("file_table/header_further_on_copy.pdf");
        ASSERT_TRUE(doc.create_new_pdf(out));
        const auto opened = doc.open_import_file(path);
        ASSERT_TRUE(opened) << opened.status.message();
        EXPECT_EQ(doc.import_page_count().value, 1);
        EXPECT_EQ(doc.import_page_box(1, pdf::Box::media).value->width(), 100);
        const auto size = doc.displayed_page_size(1);
        ASSERT_TRUE(size.ok());
        ASSERT_TRUE(doc.import_pdf_file(1));
        EXPECT_TRUE(doc.render_page(1, 50, 50).ok());
        ASSERT_TRUE(doc.close_file());
        QPDF copy;
        copy.processFile(out.c_str());
        EXPECT_EQ(copy.getAllPages().size(), 1u);
    }
}
