// A file whose objects lie in object streams (its catalog, page tree and pages packed together, as qpdf and
// other producers write them) opens, shows and copies its pages as the same file with its objects in the
// file does: the copy of its pages is the same, byte for byte.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <regex>

using mergix_test::output_path;
using pdf::Code;

namespace {

std::string packed(const std::string& plain, const std::string& name) {
    const std::string path = output_path(name);
    EXPECT_EQ(
        pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(plain) + " " + pdftest::quoted(path))
            .code,
        0);
    return path;
}

std::string unpacked(const std::string& path, const std::string& name) {
    const std::string out = output_path(name);
    EXPECT_EQ(pdftest::run("qpdf --object-streams=disable --stream-data=preserve " + pdftest::quoted(path) +
                           " " + pdftest::quoted(out))
                  .code,
              0);
    return out;
}

// `path` with an update appended (a cross-reference section of its own): page 1, which lies in the object
// stream of the catalog, replaced by a page of the same number that shows "Updated".
std::string with_page_one_updated(const std::string& path, const std::string& name) {
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    QPDFObjectHandle page = qpdf.getAllPages().front();
    const int size = static_cast<int>(qpdf.getTrailer().getKey("/Size").getIntValue());
    const std::string content = "BT /F1 48 Tf 72 600 Td (Updated) Tj ET";
    const std::string dict = std::regex_replace(page.unparseResolved(), std::regex("/Contents [0-9]+ 0 R"),
                                                "/Contents " + std::to_string(size) + " 0 R");
    std::string bytes = pdftest::read_file(path);
    const std::string prev = bytes.substr(bytes.rfind("startxref") + 10);
    const std::size_t page_at = bytes.size();
    bytes += std::to_string(page.getObjectID()) + " 0 obj\n" + dict + "\nendobj\n";
    const std::size_t content_at = bytes.size();
    bytes += std::to_string(size) + " 0 obj\n" + pdftest::stream(content) + "\nendobj\n";
    const std::size_t xref_at = bytes.size();
    char line[64];
    bytes += "xref\n";
    std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n \n", page.getObjectID(), page_at);
    bytes += line;
    std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n \n", size, content_at);
    bytes += line;
    bytes += "trailer\n<< /Size " + std::to_string(size + 1) + " /Root " +
             std::to_string(qpdf.getTrailer().getKey("/Root").getObjectID()) + " 0 R /Prev " +
             std::to_string(std::stoll(prev)) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    const std::string out = output_path(name);
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
}

// Every page of `path` copied into a new file `name`; its bytes (empty when it failed).
std::string copied(const std::string& path, const std::string& name, int pages) {
    pdf::Document doc;
    const auto file = doc.open_import_file(path);
    EXPECT_EQ(file.status.code, Code::ok) << path << ": " << file.status.message();
    EXPECT_EQ(doc.import_page_count().value, pages) << path;
    const std::string out = output_path(name);
    if (!file || !doc.create_new_pdf(out) || !doc.import_pdf_file(1) || !doc.close_file()) {
        ADD_FAILURE() << "copy of " << path;
        return "";
    }
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    return pdftest::read_file(out);
}

} // namespace

TEST(PdfObjectStreams, PagesCopyAsFromTheSameFileWithItsObjectsInTheFile) {
    const std::string labels = pdftest::labels_pdf("objstm_labels.pdf", 250);
    std::vector<pdftest::PageSpec> two(2);
    two[0].content = "BT /F1 48 Tf 72 600 Td (P1) Tj ET";
    two[1].content = "BT /F1 48 Tf 72 600 Td (P2) Tj ET";
    const std::string inheriting = pdftest::pages_pdf("objstm_inheriting.pdf", two, "[0 0 612 792]");
    const std::string labels_packed = packed(labels, "objstm_labels_packed.pdf");
    struct Case {
        const char* name;
        std::string packed;
        int pages;
        const char* page_one;
    };
    const Case cases[] = {
        // The catalog, the root node of 250 kids and the first pages in one stream.
        {"flat tree", labels_packed, 250, "P1"},
        // Pages that take their media box from the node: copies read the node.
        {"inherited media box", packed(inheriting, "objstm_inheriting_packed.pdf"), 2, "P1"},
        // A page of the catalog's stream replaced by an update: the file's own copy of it counts.
        {"page replaced by an update", with_page_one_updated(labels_packed, "objstm_updated.pdf"), 250,
         "Updated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::regex_replace(c.name, std::regex(" "), "_");
        const std::string from_streams = copied(c.packed, "objstm_copy_" + tag + ".pdf", c.pages);
        const std::string from_file = copied(unpacked(c.packed, "objstm_unpacked_" + tag + ".pdf"),
                                             "objstm_copy_unpacked_" + tag + ".pdf", c.pages);
        EXPECT_FALSE(from_streams.empty());
        EXPECT_TRUE(from_streams == from_file) << "the copies differ";
        EXPECT_EQ(pdftest::page_text(output_path("objstm_copy_" + tag + ".pdf"), 1), c.page_one);
    }
}

// The object stream that holds the catalog written as qpdf reads it without a word, and in ways it warns
// of: the open says `repaired` for those, as it does when qpdf itself reads the stream's object.
TEST(PdfObjectStreams, AnObjectStreamWrittenAwryOpensRepairedAsQpdfReadsIt) {
    const std::string packed_path =
        packed(pdftest::labels_pdf("objstm_awry_plain.pdf", 3), "objstm_awry_packed.pdf");
    const std::string bytes = pdftest::read_file(packed_path);
    std::smatch length;
    ASSERT_TRUE(std::regex_search(bytes, length, std::regex("/ObjStm /Length ([0-9]+) ")));
    const std::size_t stream_at = bytes.find("stream\n", static_cast<std::size_t>(length.position(0)));
    ASSERT_NE(stream_at, std::string::npos);
    const auto with_length = [&](long long delta) {
        return bytes.substr(0, static_cast<std::size_t>(length.position(1))) +
               std::to_string(std::stoll(length.str(1)) + delta) +
               bytes.substr(static_cast<std::size_t>(length.position(1) + length.length(1)));
    };
    struct Case {
        const char* name;
        std::string bytes;
        Code code;
    };
    const Case cases[] = {
        {"as written", bytes, Code::ok},
        {"a lone carriage return after stream",
         bytes.substr(0, stream_at + 6) + "\r" + bytes.substr(stream_at + 7), Code::repaired},
        {"a length one short", with_length(-1), Code::repaired},
        {"a length one long", with_length(1), Code::repaired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = output_path("objstm_awry.pdf");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        pdf::Document doc;
        const auto file = doc.open_import_file(path);
        EXPECT_EQ(file.status.code, c.code) << file.status.message();
        EXPECT_EQ(doc.import_page_count().value, 3);
        const std::string out = output_path("objstm_awry_copy.pdf");
        ASSERT_TRUE(doc.create_new_pdf(out));
        ASSERT_TRUE(doc.import_pdf_file(1));
        ASSERT_TRUE(doc.close_file());
        EXPECT_EQ(pdftest::page_text(out, 1), "P1");
        EXPECT_EQ(pdftest::page_text(out, 3), "P3");
    }
}
