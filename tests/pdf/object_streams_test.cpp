// A file whose objects lie in object streams (its catalog, page tree and pages packed together, as qpdf and
// other producers write them) opens, shows and copies its pages as the same file with its objects in the
// file does: the copy of its pages is the same, byte for byte.
#include "pdf/document.h"
#include "pdf/hostile_pdfs.h"
#include "pdf/internal/engine.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/render.h"
#include "pdf_tools.h"
#include "support/child_process.h"
#include "support/hang_limit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <regex>
#include <thread>
#include <zlib.h>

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

// The cross-reference stream, object `number` at `at`, that ends a file: an entry (type, second and third
// field, written 1, 4 and 2 bytes wide) for each object from 0, and "startxref" with "%%EOF" after it.
std::string xref_stream(int number, std::size_t at, const std::vector<std::array<std::size_t, 3>>& entries) {
    std::string rows;
    for (const auto& [type, second, third] : entries) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>(second >> shift & 0xff);
        }
        rows += static_cast<char>(third >> 8 & 0xff);
        rows += static_cast<char>(third & 0xff);
    }
    return std::to_string(number) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " +
           std::to_string(entries.size()) + " /Root 1 0 R /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

// Four pages under the root, all of them, the root and the catalog in one unfiltered object stream (object
// 7), each page with a content stream of its own (objects 8 to 11): pages 1 and 3 are `first`, pages 2 and 4
// `other`; in each, {c} stands for the page's content object, {w} for its width. With `catalog_in_file` the
// catalog (`catalog` where given) is an object of the file's own; with `bomb_mebibytes`, the stream is
// deflated and inflates to that many MiB of `fill` (zeros) after its objects.
std::string four_packed_pages(const std::string& name, const std::string& first, const std::string& other,
                              bool catalog_in_file = false, std::uint64_t bomb_mebibytes = 0,
                              const std::string& catalog = "", char fill = '\0') {
    std::vector<std::string> contained = {"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
    for (int n = 0; n < 4; ++n) {
        std::string page = n % 2 == 0 ? first : other;
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{c}", std::to_string(8 + n)},
                                         {"{w}", std::to_string(100 * (n + 1))}}) {
            for (std::size_t at; (at = page.find(mark)) != std::string::npos;) {
                page.replace(at, mark.size(), text);
            }
        }
        contained.push_back(page);
    }
    std::string header, body;
    const std::size_t from = catalog_in_file ? 1 : 0;
    for (std::size_t i = from; i < contained.size(); ++i) {
        header += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
        body += contained[i] + "\n";
    }
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets(13, 0);
    if (catalog_in_file) {
        offsets[1] = out.size();
        out += "1 0 obj\n" + (catalog.empty() ? contained[0] : catalog) + "\nendobj\n";
    }
    const std::string data =
        bomb_mebibytes ? hostile_pdfs::inflating_bomb(bomb_mebibytes, fill, header + body) : header + body;
    offsets[7] = out.size();
    out += "7 0 obj\n<< /Type /ObjStm /N " + std::to_string(contained.size() - from) + " /First " +
           std::to_string(header.size()) + " /Length " + std::to_string(data.size()) +
           (bomb_mebibytes ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    for (int n = 8; n <= 11; ++n) {
        offsets[static_cast<std::size_t>(n)] = out.size();
        out += std::to_string(n) + " 0 obj\n" + pdftest::stream("0 0 1 rg 0 0 50 50 re f") + "\nendobj\n";
    }
    offsets[12] = out.size();
    std::vector<std::array<std::size_t, 3>> entries;
    for (std::size_t n = 0; n <= 12; ++n) {
        const bool packed = n >= 1 + from && n <= 6;
        entries.push_back({n == 0   ? 0u
                           : packed ? 2u
                                    : 1u,
                           packed ? 7 : offsets[n],
                           packed   ? n - 1 - from
                           : n == 0 ? 65535
                                    : 0});
    }
    out += xref_stream(12, offsets[12], entries);
    const std::string path = output_path(name);
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

// One page whose catalog, page tree and page lie in object stream 10, deflated; `dictionary` stands in
// its dictionary's /N and /Length (an empty /Length: its true one). Object 11 lies in object stream 20,
// which inflates to "3" and then `mebibytes` MiB of blanks. `filler`, a comment, comes after the header.
std::string catalog_stream_with(const std::string& name, const std::string& count, const std::string& length,
                                std::uint64_t mebibytes, const std::string& filler = "") {
    std::string out = "%PDF-1.5\n" + filler;
    std::vector<std::size_t> offsets(31, 0);
    const std::vector<std::string> contained = {"<< /Type /Catalog /Pages 2 0 R >>",
                                                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    std::string header, body;
    for (std::size_t i = 0; i < contained.size(); ++i) {
        header += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
        body += contained[i] + "\n";
    }
    const std::string packed = hostile_pdfs::inflating_bomb(0, ' ', header + body);
    offsets[10] = out.size();
    out += "10 0 obj\n<< /Type /ObjStm /N " + count + " /First " + std::to_string(header.size()) +
           " /Filter /FlateDecode /Length " + (length.empty() ? std::to_string(packed.size()) : length) +
           " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    const std::string bomb = hostile_pdfs::inflating_bomb(mebibytes, ' ', "11 0 3\n");
    offsets[20] = out.size();
    out += "20 0 obj\n<< /Type /ObjStm /N 1 /First 5 /Filter /FlateDecode /Length " +
           std::to_string(bomb.size()) + " >>\nstream\n" + bomb + "\nendstream\nendobj\n";
    offsets[30] = out.size();
    std::vector<std::array<std::size_t, 3>> entries;
    for (std::size_t n = 0; n <= 30; ++n) {
        const bool in_10 = n >= 1 && n <= 3, in_20 = n == 11;
        entries.push_back({n == 0           ? 0u
                           : in_10 || in_20 ? 2u
                           : offsets[n]     ? 1u
                                            : 0u,
                           in_10   ? 10
                           : in_20 ? 20
                                   : offsets[n],
                           in_10    ? n - 1
                           : n == 0 ? 65535
                                    : 0});
    }
    out += xref_stream(30, offsets[30], entries);
    const std::string path = output_path(name);
    std::ofstream(path, std::ios::binary) << out;
    return path;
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

// The pages of a file in object streams copy to the same bytes whether its cross-reference stream is read
// for the file's own index or, the same stream told in two sections, left to qpdf's map.
TEST(PdfObjectStreams, PagesCopyTheSameWhetherTheCrossReferenceStreamIsReadOrLeftToQpdf) {
    const std::string read = packed(pdftest::labels_pdf("objstm_xref_plain.pdf", 40), "objstm_xref_read.pdf");
    std::string bytes = pdftest::read_file(read);
    QPDF written;
    written.processFile(read.c_str());
    const long long size = written.getTrailer().getKey("/Size").getIntValue();
    const std::size_t dictionary = bytes.rfind("<< /Type /XRef ");
    ASSERT_NE(dictionary, std::string::npos);
    bytes.insert(dictionary + 3, "/Index [0 5 5 " + std::to_string(size - 5) + "] ");
    const std::string refused = output_path("objstm_xref_refused.pdf");
    std::ofstream(refused, std::ios::binary) << bytes;
    for (const auto& [path, own] : {std::pair{read, true}, std::pair{refused, false}}) {
        SCOPED_TRACE(path);
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processFile(path.c_str());
        EXPECT_FALSE(qpdf.anyWarnings());
        const auto on_disk = static_cast<std::size_t>(std::filesystem::file_size(path));
        EXPECT_EQ(pdf::internal::ObjectIndex::read(nullptr, on_disk, path, qpdf.getTrailer()) != nullptr,
                  own);
    }
    const std::string from_index = copied(read, "objstm_xref_copy_read.pdf", 40);
    EXPECT_FALSE(from_index.empty());
    EXPECT_TRUE(from_index == copied(refused, "objstm_xref_copy_refused.pdf", 40)) << "the copies differ";
    EXPECT_EQ(pdftest::page_text(output_path("objstm_xref_copy_read.pdf"), 40), "P40");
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

// A page of an object stream that reads as the one before it but for its numbers is listed as that page was;
// one that differs otherwise, or holds more than its dictionary, leaves the tree to qpdf's walk. Whatever the
// listing decides, the import gives every page the box qpdf's own reading gives it.
TEST(PdfObjectStreams, APageLikeTheOneBeforeInItsStreamIsListedAsItWas) {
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
        {"a real where an integer was", like("[0 0 {w}", "[0 0 {w}.5"), true, false},
        {"a /Parent that is another object", like("/Parent 2 0 R", "/Parent 12 0 R"), true, true},
        {"a name of other digits, now twice", like("/F3 12 0 R", "/F3 12 0 R /F3 13 0 R"), false, false},
        {"a number after its dictionary", plain + " 5", false, false},
        {"a dictionary after its dictionary", plain + " << /A 1 >>", false, false},
        {"kids of its own", like("/Contents", "/Kids [3 0 R] /Contents"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = four_packed_pages("objstm_four.pdf", plain, c.other);
        const std::string bytes = pdftest::read_file(path);
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processFile(path.c_str());
        const pdf::internal::XRefTable table = qpdf.getXRefTable();
        pdf::internal::ObjectStreamLimit limit(qpdf, table);
        const auto list =
            pdf::internal::plain_page_list(qpdf, table, bytes.data(), bytes.size(), path, limit);
        ASSERT_EQ(list.has_value(), c.listed);
        if (list) {
            EXPECT_EQ(list->inherit, c.inherit);
            EXPECT_EQ(list->pages, (std::vector<QPDFObjGen>{QPDFObjGen(3, 0), QPDFObjGen(4, 0),
                                                            QPDFObjGen(5, 0), QPDFObjGen(6, 0)}));
        }
        QPDF walked;
        walked.setSuppressWarnings(true);
        walked.processFile(path.c_str());
        std::vector<double> widths;
        for (QPDFObjectHandle page : walked.getAllPages()) {
            widths.push_back(page.getKey("/MediaBox").getArrayAsRectangle().urx);
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(path));
        ASSERT_EQ(doc.import_page_count().value, static_cast<int>(widths.size()));
        for (int n = 1; n <= static_cast<int>(widths.size()); ++n) {
            EXPECT_EQ(doc.import_page_box(n, pdf::Box::media).value->width(), widths[n - 1]) << "page " << n;
        }
    }
}

// A catalog of the file's own over pages in an object stream: the pages are listed from the stream as with
// the catalog in it, and a stream that inflates to gigabytes is refused as the file opens, in seconds.
TEST(PdfObjectStreams, ACatalogOutsideTheStreamListsItsPagesAndAStreamPastTheLimitIsRefused) {
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {w} 792] /Contents {c} 0 R >>";
    struct Case {
        const char* what;
        bool catalog_in_file;
        std::uint64_t bomb_mebibytes;
        Code code;
        std::string catalog = "";
    };
    const Case cases[] = {
        {"catalog in the stream", false, 0, Code::ok},
        {"catalog in the file", true, 0, Code::ok},
        {"catalog in the file, the stream past the limit", true, 2048, Code::damaged},
        {"catalog in the stream, the stream past the limit", false, 2048, Code::damaged},
        // Reading it, qpdf would read its /Length from the stream.
        {"catalog a stream whose length lies in the stream past the limit", true, 2048, Code::damaged,
         "<< /Type /Catalog /Pages 2 0 R /Length 3 0 R >>\nstream\nxx\nendstream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = four_packed_pages("objstm_catalog.pdf", page, page, c.catalog_in_file,
                                                   c.bomb_mebibytes, c.catalog);
        const auto o = mergix_test::run_in_child(
            [&] {
                pdf::Document doc;
                const auto opened = doc.open_import_file(path);
                std::string seen = pdf::code_name(opened.status.code);
                if (opened) {
                    seen += " " + std::to_string(doc.import_page_count().value) + " pages, page 4 " +
                            std::to_string(doc.import_page_box(4, pdf::Box::media).value->width());
                }
                return seen;
            },
            static_cast<int>(mergix_test::hang_limit_seconds(2)));
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
        EXPECT_EQ(o.output, c.code == Code::ok ? "ok 4 pages, page 4 400.000000" : pdf::code_name(c.code));
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(1.5));
        EXPECT_LT(o.peak_mib, 1500);
        if (c.code == Code::ok) {
            // Listed from the stream, not left to qpdf's walk.
            QPDF qpdf;
            qpdf.setSuppressWarnings(true);
            qpdf.processFile(path.c_str());
            const pdf::internal::XRefTable table = qpdf.getXRefTable();
            pdf::internal::ObjectStreamLimit limit(qpdf, table);
            const std::string bytes = pdftest::read_file(path);
            EXPECT_TRUE(pdf::internal::plain_page_list(qpdf, table, bytes.data(), bytes.size(), path, limit));
        }
    }
}

// The dictionary of the object stream that holds the catalog read as it stands, whatever it says: a count
// that is a reference into a stream that inflates to gigabytes is refused as that stream is, in seconds,
// and a length that lies by gigabytes, in a file too large to be held in memory, costs nothing of what it
// claims.
TEST(PdfObjectStreams, AnObjectStreamsDictionaryIsReadWithinTheLimitsWhateverItSays) {
    struct Case {
        const char* what;
        std::string count, length;
        std::uint64_t mebibytes;
        std::string filler;
        const char* seen;
    };
    const Case cases[] = {
        {"its count a reference into a stream past the limit", "11 0 R", "", 2048, "", "damaged"},
        {"its count a reference into a small stream", "11 0 R", "", 1, "", "ok 1 pages"},
        {"its length three gigabytes, the file read from disk", "3", "3000000000", 1,
         "%" + std::string(std::size_t(33) << 20, 'x') + "\n", "repaired 1 pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            catalog_stream_with("objstm_dictionary.pdf", c.count, c.length, c.mebibytes, c.filler);
        const auto o = mergix_test::run_in_child(
            [&] {
                pdf::Document doc;
                const auto opened = doc.open_import_file(path);
                std::string seen = pdf::code_name(opened.status.code);
                if (opened) {
                    seen += " " + std::to_string(doc.import_page_count().value) + " pages";
                }
                return seen;
            },
            static_cast<int>(mergix_test::hang_limit_seconds(2)));
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
        EXPECT_EQ(o.output, c.seen);
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(1.5));
        EXPECT_LT(o.peak_mib, 1000);
    }
}

// The catalog's object stream (deflated, as writers write one) also holds the root node and the pages. A
// page fetched from a file whose pages inherit nothing is cut from its node in memory, and the catalog may be
// changed there too: both stay as they were made when qpdf reads the node from that stream afterwards (as a
// copy does that tests whether an object it meets is a node, or qpdf's walk of the tree), whether the file
// is held in memory or read from disk, and the node reads as the file holds it; where the file changed on
// disk since, qpdf is told the node is damaged rather than read it from the file's new bytes.
TEST(PdfObjectStreams, WhatIsChangedInMemoryOfTheCatalogsStreamStaysWhenItsNodeIsRead) {
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {w} 300] /Contents {c} 0 R >>";
    const std::string path = four_packed_pages("objstm_cut.pdf", page, page, false, 1, "", ' ');
    const std::string bytes = pdftest::read_file(path);
    const std::pair<const char*, std::function<void(QPDF&)>> readers[] = {
        {"a test of the node's type", [](QPDF& q) { EXPECT_TRUE(q.getObject(2, 0).isPagesObject()); }},
        {"qpdf's walk of the tree", [](QPDF& q) { EXPECT_EQ(q.getAllPages().size(), 4u); }},
    };
    for (const bool held : {true, false}) {
        for (const auto& [what, read_node] : readers) {
            SCOPED_TRACE(std::string(what) + (held ? ", held in memory" : ", read from disk"));
            QPDF qpdf;
            qpdf.processFile(path.c_str());
            const pdf::internal::XRefTable table = qpdf.getXRefTable();
            pdf::internal::ObjectStreamLimit limit(qpdf, table);
            auto list = pdf::internal::plain_page_list(qpdf, table, held ? bytes.data() : nullptr,
                                                       held ? bytes.size() : 0, path, limit);
            ASSERT_TRUE(list);
            ASSERT_FALSE(list->inherit);
            pdf::internal::SourcePages pages;
            pages.assign(qpdf, std::make_shared<const std::vector<QPDFObjGen>>(list->pages), list->inherit,
                         list->inherited, nullptr);
            QPDFObjectHandle first = pages[0];
            qpdf.getRoot().replaceKey("/Marked", QPDFObjectHandle::newBool(true));
            read_node(qpdf);
            EXPECT_FALSE(first.hasKey("/Parent"));
            EXPECT_TRUE(qpdf.getRoot().hasKey("/Marked"));
            EXPECT_EQ(first.getKey("/MediaBox").getArrayAsRectangle().urx, 100);
            QPDFObjectHandle kids = qpdf.getObject(2, 0).getKey("/Kids");
            ASSERT_EQ(kids.getArrayNItems(), 4);
            EXPECT_EQ(kids.getArrayItem(3).getObjGen(), QPDFObjGen(6, 0));
            EXPECT_EQ(qpdf.getObject(4, 0).getKey("/Parent").getObjGen(), QPDFObjGen(2, 0));
            EXPECT_FALSE(qpdf.anyWarnings());
        }
    }
    const std::string changed = four_packed_pages("objstm_cut_changed.pdf", page, page, false, 1, "", ' ');
    QPDF qpdf;
    qpdf.processFile(changed.c_str());
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    pdf::internal::ObjectStreamLimit limit(qpdf, table);
    ASSERT_TRUE(pdf::internal::plain_page_list(qpdf, table, nullptr, 0, changed, limit));
    four_packed_pages("objstm_cut_changed.pdf", page, page, false, 1, "", '\n');
    qpdf.setSuppressWarnings(true);
    EXPECT_TRUE(qpdf.getObject(2, 0).getKey("/Kids").isNull());
    EXPECT_TRUE(qpdf.anyWarnings());
}

// The catalog, the root, a node under it and its two pages in one deflated object stream whose header
// places the first page a few bytes into its dictionary, where qpdf reads a number: the listing leaves the
// tree to qpdf, which reads the node while the listing still looks at it. The file opens as qpdf reads it,
// with the page qpdf reads whole.
TEST(PdfObjectStreams, ANodeQpdfReadsWhileTheListingLooksAtItOpensAsQpdfReadsIt) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 300] /Contents 50 0 R >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 101 300] /Contents 51 0 R >>"};
    std::string header, body;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t amiss = i == 3 ? objects[i].find("0 0 100") : 0;
        header += std::to_string(i + 1) + " " + std::to_string(body.size() + amiss) + " ";
        body += objects[i] + "\n";
    }
    const std::string packed = hostile_pdfs::inflating_bomb(0, ' ', header + body);
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets(53, 0);
    offsets[40] = out.size();
    out += "40 0 obj\n<< /Type /ObjStm /N 5 /First " + std::to_string(header.size()) +
           " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
           "\nendstream\nendobj\n";
    for (std::size_t n = 50; n <= 51; ++n) {
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + pdftest::stream("0 0 1 rg 0 0 50 50 re f") + "\nendobj\n";
    }
    offsets[52] = out.size();
    std::vector<std::array<std::size_t, 3>> entries;
    for (std::size_t n = 0; n <= 52; ++n) {
        const bool in_stream = n >= 1 && n <= 5;
        entries.push_back({n == 0                    ? 0u
                           : in_stream || offsets[n] ? (in_stream ? 2u : 1u)
                                                     : 0u,
                           in_stream ? 40 : offsets[n],
                           in_stream ? n - 1
                           : n == 0  ? 65535
                                     : 0});
    }
    out += xref_stream(52, offsets[52], entries);
    const std::string path = output_path("objstm_node_read_in_listing.pdf");
    std::ofstream(path, std::ios::binary) << out;

    QPDF walked;
    walked.setSuppressWarnings(true);
    walked.processFile(path.c_str());
    const std::vector<QPDFObjectHandle> pages = walked.getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    pdf::Document doc;
    const auto file = doc.open_import_file(path);
    ASSERT_TRUE(file) << file.status.message();
    ASSERT_EQ(doc.import_page_count().value, 2);
    EXPECT_EQ(doc.import_page_box(2, pdf::Box::media).value->width(), 101);
}

namespace {

// Writes the hostile file `h` and opens it for import and for the viewer's picture in a child of its own,
// capped at 1 GB and stopped after `seconds`: its output says how each ended, as "damaged too large" where
// the file was told as damaged, an object stream too large, and "damaged together too large" where its
// object streams together were.
mergix_test::child_outcome opened_in_child(const hostile_pdfs::hostile_file& h, double seconds) {
    const std::string path = output_path(h.file_name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << h.bytes;
    return mergix_test::run_in_child(
        [&] {
            const auto told = [](const pdf::Status& s) {
                const auto says = [&s](const char* what) {
                    return s.message().find(what) != std::string::npos;
                };
                return std::string(pdf::code_name(s.code)) +
                       (says(pdf::internal::object_stream_too_large)    ? " too large"
                        : says(pdf::internal::object_streams_too_large) ? " together too large"
                                                                        : "");
            };
            pdf::Document doc;
            std::string seen = told(doc.open_import_file(path).status);
            pdf::PageRenderer viewer;
            return seen + ", " + told(viewer.render(path, 1, 100, 100).status);
        },
        static_cast<int>(mergix_test::hang_limit_seconds(seconds)), std::uint64_t(1) << 30);
}

// Each of `files`, opened as opened_in_child opens it (stopped after `child_seconds`), is told as damaged, an
// object stream too large (or the streams together, for a file whose streams are past the bound together),
// for import and for the viewer's picture, within `seconds` and `peak_mib` MiB.
void each_refused_as_it_opens(const std::vector<hostile_pdfs::hostile_file>& files, double child_seconds,
                              double seconds, double peak_mib) {
    for (const hostile_pdfs::hostile_file& h : files) {
        SCOPED_TRACE(h.name);
        const auto o = opened_in_child(h, child_seconds);
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
        const std::string told = h.together ? "damaged together too large" : "damaged too large";
        EXPECT_EQ(o.output, told + ", " + told);
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(seconds));
        EXPECT_LT(o.peak_mib, peak_mib);
    }
}

} // namespace

// Objects that a header places where one long array or string begins, or each within the one before: qpdf
// parses every object of the stream from its offset once one of them is read, and each parse runs on over
// all the others (a file of a few kilobytes would take it minutes and gigabytes, for the pages' first use or
// their walk as the file is read whole). The file is told as damaged, an object stream too large, as it
// opens for import and for the viewer's picture, in little time and memory.
TEST(PdfObjectStreams, ObjectsThatOverlapInTheirStreamAreRefusedAsTheFileOpens) {
    each_refused_as_it_opens(hostile_pdfs::overlapping_files(), 2, 0.5, 200);
}

// Objects of a stream standing back to back, each where the one before ends, however the header orders
// them, with blanks and comments between them, and text that holds brackets, parentheses and dictionary
// marks in strings, names, hex strings and comments: the file opens as it is, its pages read and show
// their square through the resources there (a dictionary naming a stream), read whole or page by page. Each
// object read on to the stream's end would overlap far past the bound.
TEST(PdfObjectStreams, ObjectsBackToBackInTheirStreamOpenWhateverTheirOrderSpacingAndText) {
    const std::string resources = "<< /XObject << /X1 30 0 R >> >>";
    const std::string tricky = "<< /S (a [ \\( << ) /H <5B5B3C3C> /N /x#5B /A [1 (]) [2 <<>>] % [ << (\n"
                               "] /D << /E (\\\\) /F (()) >> >>";
    const std::vector<std::string> scalars = {"12", "/Name", "(text [)", "true", "null", "[1 2 3]"};
    struct Case {
        const char* what;
        bool reversed;
        std::string between;
        bool inherit, pages_inside;
        std::size_t long_string = 0; // the length of the second object, a string
    };
    const Case cases[] = {
        {"in the order written", false, "", false, false},
        {"in the order written, beside the pages", false, " ", false, true},
        {"listed in reverse", true, "\n", false, true},
        {"with comments and blank lines between", false, "\n% ] >> ( [ <<\n\n", true, false},
        // Longer than the overlap allowed: only what overlaps counts.
        {"one string of two megabytes among them", false, " ", true, false, std::size_t(2) << 20},
        // Too long to be held while it is read: its objects are read as it inflates.
        {"one string of six megabytes among them", false, " ", true, false, std::size_t(6) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::size_t>> objects;
        std::string body;
        const int count = 3000;
        for (int i = 0; i < count; ++i) {
            objects.emplace_back(40 + i, body.size());
            body += i == 0                    ? resources
                    : i == 1 && c.long_string ? "(" + std::string(c.long_string, 'a') + ")"
                    : i % 7 == 0              ? scalars[static_cast<std::size_t>(i / 7) % scalars.size()]
                                              : tricky;
            body += c.between;
        }
        if (c.reversed) {
            std::reverse(objects.begin(), objects.end());
            std::swap(objects.front(), objects.back()); // the resources still listed first
        }
        const std::string path = output_path("objstm_back_to_back.pdf");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << hostile_pdfs::objects_in_stream(objects, body, c.inherit, c.pages_inside);
        pdf::Document doc;
        const auto opened = doc.open_import_file(path);
        ASSERT_EQ(opened.status.code, Code::ok) << opened.status.message();
        ASSERT_EQ(doc.import_page_count().value, 2);
        ASSERT_TRUE(doc.create_new_pdf());
        ASSERT_TRUE(doc.import_pdf_page(2));
        const auto imported = doc.render_page(doc.page_count(), 100, 100);
        pdf::PageRenderer viewer;
        const auto shown = viewer.render(path, 1, 100, 100);
        for (const auto* picture : {&imported, &shown}) {
            ASSERT_TRUE(picture->ok()) << picture->status.message();
            const pdf::Rgb centre = picture->value.pixel(50, 50), corner = picture->value.pixel(5, 5);
            EXPECT_TRUE(centre.r < 30 && centre.g < 30 && centre.b > 220);
            EXPECT_TRUE(corner.r > 220 && corner.g > 220 && corner.b > 220);
        }
    }
}

// A page that draws a blue square, beside an object stream that nothing reads (object 5, holding object 7):
// `held` is its data, deflated.
std::string page_beside_a_stream(const std::string& held) {
    const std::string data = hostile_pdfs::deflated(held);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        pdftest::stream("0 0 1 rg 20 20 60 60 re f"),
        "<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(data.size()) +
            " >>\nstream\n" + data + "\nendstream"};
    std::string file = "%PDF-1.7\n", rows(6, '\0');
    const auto row = [&rows](int type, std::size_t second) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += static_cast<char>(second >> shift & 0xff);
        rows += '\0';
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        row(1, file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref_at = file.size();
    row(1, xref_at);
    row(2, 5);
    return file + "6 0 obj\n<< /Type /XRef /Size 8 /W [1 4 1] /Root 1 0 R /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(xref_at) + "\n%%EOF\n";
}

// An object stream that nothing reads, its one object followed by 200 MB of blanks: a few hundred kilobytes
// that open as they are, for import and for the viewer's picture, the stream read as it inflates, not held
// whole.
TEST(PdfObjectStreams, ALongObjectStreamIsReadAsItInflatesInLittleMemory) {
    const std::string path = output_path("objstm_long.pdf");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << page_beside_a_stream("7 0 null" + std::string(std::size_t(200) << 20, ' '));
    const auto o = mergix_test::run_in_child(
        [&] {
            pdf::Document doc;
            const auto opened = doc.open_import_file(path);
            std::string seen = pdf::code_name(opened.status.code);
            pdf::PageRenderer viewer;
            const auto shown = viewer.render(path, 1, 100, 100);
            if (shown.ok()) {
                const pdf::Rgb centre = shown.value.pixel(50, 50);
                seen += centre.r < 30 && centre.g < 30 && centre.b > 220 ? ", blue square" : ", no square";
            }
            return seen;
        },
        static_cast<int>(mergix_test::hang_limit_seconds(20)));
    EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
    EXPECT_EQ(o.output, "ok, blue square");
    EXPECT_LT(o.peak_mib, 100);
}

namespace {

// `objects` written as a file (object n is objects[n - 1], object 1 the catalog) and written again by qpdf
// with its objects in object streams, as `name`.
std::string packed_objects(const std::vector<std::string>& objects, const std::string& name) {
    const std::string plain = output_path("plain_" + name);
    pdftest::write_raw_pdf(plain, objects);
    QPDF qpdf;
    qpdf.processFile(plain.c_str());
    const std::string path = output_path(name);
    QPDFWriter w(qpdf, path.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    return path;
}

// Opens `path` in `doc`, whose stop flag is `stop`, and raises it `delay` after the open began: how the
// open ended, and the seconds from the stop to its end.
std::pair<pdf::Status, double> open_stopped_after(pdf::Document& doc, std::atomic<bool>& stop,
                                                  const std::string& path, std::chrono::microseconds delay) {
    std::atomic<bool> opening{false};
    std::chrono::steady_clock::time_point raised;
    std::thread raiser([&] {
        while (!opening) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(delay);
        raised = std::chrono::steady_clock::now();
        stop = true;
    });
    opening = true;
    const auto opened = doc.open_import_file(path);
    const auto ended = std::chrono::steady_clock::now();
    raiser.join();
    return {opened.status, std::chrono::duration<double>(ended - raised).count()};
}

} // namespace

// A stop raised while the pages of a long file are listed beside qpdf's open ends the open stopped, at once,
// however long each page's object stream takes to inflate (each of the first pages here lies alone in a
// stream of 8 MB of blanks): the pages are not listed again after the stop has ended their listing.
TEST(PdfObjectStreams, AStopWhileThePagesAreListedEndsTheOpenStopped) {
    constexpr int slow = 60;
    constexpr int pages = static_cast<int>(pdf::internal::PlainPagesAhead::least_objects) + slow;
    constexpr int first_page = 4;
    const int first_stream = first_page + pages;
    const int xref_number = first_stream + slow;
    std::string file = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::array<long long, 3>> rows(static_cast<std::size_t>(xref_number) + 1, {0, 0, 0});
    const auto object = [&](int n, const std::string& body) {
        rows[static_cast<std::size_t>(n)] = {1, static_cast<long long>(file.size()), 0};
        file += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto page = [](int n) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + n % 7) +
               " 400] /Contents 3 0 R >>";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int n = 0; n < pages; ++n) {
        kids += std::to_string(first_page + n) + " 0 R ";
    }
    object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    object(3, pdftest::stream("0 0 1 rg 0 0 50 50 re f"));
    const std::string blanks(std::size_t(8) << 20, ' ');
    for (int n = 0; n < slow; ++n) {
        const std::string head = std::to_string(first_page + n) + " 0 ";
        const std::string data = head + page(n) + blanks;
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::string deflated(size, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 1),
                  Z_OK);
        deflated.resize(size);
        object(first_stream + n, "<< /Type /ObjStm /N 1 /First " + std::to_string(head.size()) + " /Length " +
                                     std::to_string(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" +
                                     deflated + "\nendstream");
        rows[static_cast<std::size_t>(first_page + n)] = {2, first_stream + n, 0};
    }
    for (int n = slow; n < pages; ++n) {
        object(first_page + n, page(n));
    }
    const auto at = static_cast<long long>(file.size());
    rows[static_cast<std::size_t>(xref_number)] = {1, at, 0};
    std::string table;
    for (const auto& [type, field, generation] : rows) {
        table += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) {
            table += static_cast<char>((field >> shift) & 0xff);
        }
        table += static_cast<char>((generation >> 8) & 0xff);
        table += static_cast<char>(generation & 0xff);
    }
    file += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(rows.size()) +
            " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(table.size()) + " >>\nstream\n" + table +
            "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    const std::string path = output_path("objstm_slow_pages.pdf");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    {
        pdf::Document doc;
        const auto opened = doc.open_import_file(path);
        ASSERT_EQ(opened.status.code, Code::ok) << opened.status.message();
        ASSERT_EQ(doc.import_page_count().value, pages);
        EXPECT_EQ(doc.import_page_box(1, pdf::Box::media).value->width(), 100);
    }
    std::atomic<bool> stop{false};
    pdf::Document doc;
    doc.set_stop_flag(&stop);
    const auto [status, late] = open_stopped_after(doc, stop, path, std::chrono::milliseconds(150));
    EXPECT_EQ(status.code, Code::stopped) << status.message();
    EXPECT_LT(late, mergix_test::hang_limit_seconds(0.5));
}

// The page list of a long file is made while qpdf opens it, from the node the catalog's text names as
// /Pages: a catalog whose text names another node first (in a dictionary of its own, or in a string) has
// its pages listed from the root qpdf reads there, not from the other tree.
TEST(PdfObjectStreams, PagesAreListedFromTheRootTheCatalogGivesWhateverElseItsTextNames) {
    // Past the objects for which the list is made while the file opens.
    constexpr int pages = static_cast<int>(pdf::internal::PlainPagesAhead::least_objects);
    for (const std::string& other :
         {std::string("/A << /Pages 3 0 R >>"), std::string("/A (/Pages 3 0 R)")}) {
        SCOPED_TRACE(other);
        std::string kids;
        for (int n = 0; n < pages; ++n) {
            kids += std::to_string(6 + n) + " 0 R ";
        }
        std::vector<std::string> objects = {
            "<< /Type /Catalog " + other + " /Pages 2 0 R /B 3 0 R >>",
            "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
            "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 999 400] /Contents 5 0 R >>",
            pdftest::stream("0 0 1 rg 0 0 50 50 re f")};
        for (int n = 0; n < pages; ++n) {
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + n % 3) +
                              " 400] /Contents 5 0 R >>");
        }
        const std::string path = packed_objects(objects, "objstm_other_pages.pdf");
        QPDF written;
        written.processFile(path.c_str());
        const QPDFObjGen catalog = written.getTrailer().getKey("/Root").getObjGen();
        ASSERT_EQ(written.getXRefTable().at(catalog).getType(), 2) << "the catalog in an object stream";
        pdf::Document doc;
        const auto file = doc.open_import_file(path);
        ASSERT_EQ(file.status.code, Code::ok) << file.status.message();
        ASSERT_EQ(doc.import_page_count().value, pages);
        for (const int page : {1, 2, pages}) {
            EXPECT_EQ(doc.import_page_box(page, pdf::Box::media).value->width(), 100 + (page - 1) % 3);
        }
    }
}

// A stop raised at any time while a long file whose objects lie in object streams opens ends the open
// stopped (or lets it end as it would), without waiting for the page list made meanwhile; the file then
// opens whole.
TEST(PdfObjectStreams, AStopWhileALongPackedFileOpensEndsTheOpen) {
    constexpr int pages = 30000;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int n = 0; n < pages; ++n) {
        kids += std::to_string(4 + n) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    objects.push_back(pdftest::stream("0 0 1 rg 0 0 50 50 re f"));
    for (int n = 0; n < pages; ++n) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + n % 7) +
                          " 400] /Contents 3 0 R >>");
    }
    const std::string path = packed_objects(objects, "objstm_long_stopped.pdf");
    // On a busy machine the thread that raises the stop may not run before an open is over: the rounds go
    // on, for some seconds at most, until one open was stopped while it ran.
    bool stopped = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stopped && std::chrono::steady_clock::now() < give_up) {
        for (const int delay_us : {0, 500, 1000, 2000, 4000, 8000, 16000, 32000}) {
            SCOPED_TRACE(delay_us);
            std::atomic<bool> stop{false};
            pdf::Document doc;
            doc.set_stop_flag(&stop);
            const auto [status, late] =
                open_stopped_after(doc, stop, path, std::chrono::microseconds(delay_us));
            if (status.code == Code::stopped) {
                stopped = true;
                EXPECT_LT(late, mergix_test::hang_limit_seconds(0.1));
            } else {
                ASSERT_EQ(status.code, Code::ok) << status.message();
                EXPECT_EQ(doc.import_page_count().value, pages);
            }
        }
    }
    EXPECT_TRUE(stopped) << "no open was stopped";
    pdf::Document doc;
    const auto opened = doc.open_import_file(path);
    ASSERT_EQ(opened.status.code, Code::ok) << opened.status.message();
    ASSERT_EQ(doc.import_page_count().value, pages);
    EXPECT_EQ(doc.import_page_box(pages, pdf::Box::media).value->width(), 100 + (pages - 1) % 7);
}

// Files of some 300 KB whose object stream holds one honest array of 256 MiB of zeros, reached by the first
// page, beside it, from the page tree or by the page's art box alone: qpdf would hold some 30 GB for it (the
// first picture took 30 to 45 s and ran into a cap of 6 GB). And one of 85 KB whose page reaches four arrays
// of 20 MiB, each in a stream of its own, each within what one stream may hold: 12 GB together. The file is
// told as damaged, an object stream too large (that one, the streams together), as it opens for import and
// for the viewer's picture, in little time and memory.
TEST(PdfObjectStreams, AStreamHoldingOneLongArrayIsRefusedAsTheFileOpens) {
    each_refused_as_it_opens(hostile_pdfs::long_array_files(), 5, 1, 100);
}

// What qpdf would hold for a stream's objects is reckoned from their tokens: the largest objects a print
// shop's file holds, alone or together in one stream, are within the bound; tens of megabytes of the
// smallest tokens are not; and what lies in strings and comments is no token of its own. Bounded from above
// by the count of their tokens (as the streams of a file are once they project past the file's bound), they
// are held at no less than they reckon token by token, and at no more than the most unread.
TEST(PdfObjectStreams, WhatQpdfWouldHoldForAStreamIsReckonedFromItsTokens) {
    constexpr int million = 1000000;
    const auto repeated = [](int times, const std::function<std::string(int)>& each) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += each(i);
        return text;
    };
    const std::string kids = "<< /Type /Pages /Kids [" +
                             repeated(million, [](int i) { return std::to_string(i + 10) + " 0 R "; }) +
                             "] /Count 1000000 >>\n";
    const std::string names =
        "<< /Names [" +
        repeated(million,
                 [](int i) {
                     return "(n" + std::to_string(1000000 + i) + ") " + std::to_string(i + 10) + " 0 R ";
                 }) +
        "] >>\n";
    const std::string labels = "<< /Nums [" +
                               repeated(million, [](int i) { return std::to_string(i) + " << /S /D >> "; }) +
                               "] >>\n";
    const auto many = [](std::size_t bytes, const std::string& unit) {
        std::string text;
        while (text.size() < bytes)
            text += unit;
        return text;
    };
    const std::size_t mib = std::size_t(1) << 20;
    const struct {
        const char* what;
        std::string objects;
        bool within;
    } cases[] = {
        {"the root of a million pages", kids, true},
        {"a name tree of a million entries", names, true},
        {"a million page labels", labels, true},
        {"all three", kids + names + labels, true},
        {"an array of 32 MiB of zeros", "[" + many(32 * mib, "0 ") + "]", false},
        {"12 MiB of names", "[" + many(12 * mib, "/") + "]", false},
        {"a string of 64 MiB of zeros", "(" + many(64 * mib, "0 ") + ")", true},
        {"a string of 64 MiB of parentheses escaped", "(" + many(64 * mib, "\\) ") + ")", true},
        {"a comment of 64 MiB of zeros", "%" + many(64 * mib, "0 ") + "\n1", true},
        {"a hundred pages that share their resources",
         repeated(100,
                  [](int) {
                      return "<< /Contents 5 0 R /CropBox [ 0 0 595.276 841.89 ] /MediaBox [ 0 0 595.276 "
                             "841.89 ] /Parent 2 0 R /Resources 4 0 R /Type /Page >>\n";
                  }),
         true},
    };
    using pdf::internal::Reckon;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pdf::internal::object_stream_held_within(c.objects), c.within);
        if (!c.within)
            continue;
        const auto whole = pdf::internal::object_stream_held(c.objects, Reckon::whole);
        const auto counted = pdf::internal::object_stream_held(c.objects, Reckon::counted);
        ASSERT_TRUE(whole && counted);
        EXPECT_GE(counted->most, whole->most);
        EXPECT_LE(counted->most, pdf::internal::object_stream_held(c.objects)->most);
    }
}

// How a limit bounds a stream a reader holds: at the most its length may hold, unread, while the streams
// noted so far, projected on all that the cross-reference names, stay within the file's bound; from its
// tokens once they project past it.
TEST(PdfObjectStreams, AStreamIsCountedFromItsTokensOnceTheStreamsNotedProjectPastTheBound) {
    using pdf::internal::ObjectsHeld;
    using pdf::internal::Reckon;
    const auto table_of = [](int streams) {
        pdf::internal::XRefTable table;
        for (int k = 0; k < streams; ++k) {
            table.emplace(QPDFObjGen(1 + k, 0), QPDFXRefEntry(2, 1000 + k, 0));
        }
        return table;
    };
    std::string objects;
    for (int n = 1; n <= 200; ++n) {
        objects += "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(n) + " 0 R >> ";
    }
    const ObjectsHeld unread = pdf::internal::objects_held_at_most(objects.size());
    const ObjectsHeld counted = *pdf::internal::object_stream_held(objects, Reckon::counted);
    ASSERT_LT(counted.most, unread.most);
    const std::size_t bound = pdf::internal::max_objects_held(0);
    struct Case {
        const char* what;
        int streams;                   // that the cross-reference names
        std::vector<std::size_t> held; // noted before, one stream each
        std::size_t expected;
    };
    const Case cases[] = {
        {"nothing noted", 20, {}, unread.most},
        {"two of twenty, within an eighth", 20, {bound / 20, bound / 20}, unread.most},
        {"two of twenty, projected past", 20, {bound / 10, bound / 10}, counted.most},
        {"one large and one small of twenty, projected within", 20, {bound / 2, bound / 100}, unread.most},
        {"all the streams noted", 2, {bound / 10, bound / 10}, unread.most},
        {"past the bound already", 2, {bound / 2, bound / 2 + 1}, counted.most},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pdf::internal::XRefTable table = table_of(c.streams);
        pdf::internal::ObjectStreamLimit limit{pdf::internal::CrossReference(table)};
        for (std::size_t k = 0; k < c.held.size(); ++k) {
            limit.inflated(1000 + static_cast<int>(k), true, ObjectsHeld{c.held[k], false});
        }
        const auto got = limit.held_of(objects);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->most, c.expected);
    }
}

namespace {

// A million pages of 200 x 200 points under one root, listed in the root's /Kids in an object stream of its
// own, the pages in streams of a thousand each. With `own`, each page has a media box of its own (A4) and
// names the resources (object 4) and the content (object 5) that all of them share.
std::string million_pages(bool own = false) {
    constexpr int pages = 1000000, per_stream = 1000, first_page = 10;
    std::map<int, std::array<std::size_t, 3>> xref;
    std::string file = "%PDF-1.7\n";
    const auto add = [&](int number, const std::string& text) {
        xref[number] = {1, file.size(), 0};
        file += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    };
    const auto add_stream = [&](int number, const std::string& header, const std::string& body, int count) {
        const std::string data = hostile_pdfs::deflated(header + body);
        add(number, "<< /Type /ObjStm /N " + std::to_string(count) + " /First " +
                        std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                        std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    if (own) {
        add(4, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        add(5, pdftest::stream("BT /F1 24 Tf 72 700 Td (Record) Tj ET 0 0 1 rg 72 400 200 100 re f"));
    }
    const std::string page = own ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 4 0 R "
                                   "/Contents 5 0 R >>\n"
                                 : "<< /Type /Page /Parent 2 0 R >>\n";
    std::string kids;
    for (int n = 0; n < pages; ++n)
        kids += std::to_string(first_page + n) + " 0 R ";
    add_stream(3, "2 0\n",
               "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                   " /MediaBox [0 0 200 200] >>",
               1);
    xref[2] = {2, 3, 0};
    int stream = first_page + pages;
    for (int from = 0; from < pages; from += per_stream, ++stream) {
        std::string header, body;
        for (int i = 0; i < per_stream; ++i) {
            header += std::to_string(first_page + from + i) + " " + std::to_string(body.size()) + " ";
            body += page;
            xref[first_page + from + i] = {2, static_cast<std::size_t>(stream), static_cast<std::size_t>(i)};
        }
        add_stream(stream, header + "\n", body, per_stream);
    }
    xref[stream] = {1, file.size(), 0};
    std::vector<std::array<std::size_t, 3>> entries;
    for (int n = 0; n <= stream; ++n) {
        const auto e = xref.find(n);
        entries.push_back(e != xref.end() ? e->second
                                          : std::array<std::size_t, 3>{0, 0, n == 0 ? 65535u : 0u});
    }
    return file + xref_stream(stream, file.size(), entries);
}

} // namespace

namespace {

// Opens `path` for import in a child of 4 GB more address space, lists its pages and shows the first as the
// viewer does: "N pages", what `more` adds of the open file, and ", shown", or what stopped it.
mergix_test::child_outcome listed_and_shown(const std::string& path,
                                            const std::function<std::string(pdf::Document&)>& more = {}) {
    return mergix_test::run_in_child(
        [&] {
            pdf::Document doc;
            const auto opened = doc.open_import_file(path);
            if (!opened.ok())
                return opened.status.message();
            std::string seen =
                std::to_string(doc.import_page_count().value) + " pages" + (more ? more(doc) : "");
            pdf::PageRenderer viewer;
            const auto shown = viewer.render(path, 1, 100, 100);
            return seen + (shown.ok() ? ", shown" : ", " + shown.status.message());
        },
        static_cast<int>(mergix_test::hang_limit_seconds(60)), std::uint64_t(4) << 30);
}

} // namespace

// The root of a million pages whose /Kids lies in an object stream, as long a list as a print shop's file
// holds in one object (qpdf holds some 350 MB for it): the file opens, lists its pages and shows the first.
TEST(PdfObjectStreams, AMillionPagesListedInAnObjectStreamOpen) {
    const std::string path = output_path("objstm_million_pages.pdf");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << million_pages();
    const auto o = listed_and_shown(path);
    EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
    EXPECT_EQ(o.output, "1000000 pages, shown");
}

// A million pages in object streams, each naming its own media box, resources and content, as a long run's
// output holds them: what qpdf would hold for all the streams' objects, some 7 GB, is more than a file of a
// few kilobytes may make it hold, but this file's bytes are real and as many. The file opens, for import and
// for the viewer, lists its pages and shows the first. Judged as if it were a file of a few kilobytes, its
// streams are past the bound, and those of the million pages that name nothing of their own (3 GB reckoned
// token by token, five times that bounded from above without reading them) within it.
TEST(PdfObjectStreams, ALongFileWhoseStreamsTogetherHoldGigabytesOpens) {
    const std::string path = output_path("objstm_million_own_pages.pdf");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << million_pages(true);
    const std::string bare = output_path("objstm_million_pages.pdf");
    std::ofstream(bare, std::ios::binary | std::ios::trunc) << million_pages();
    for (const auto& [judged, within] : {std::pair(bare, true), std::pair(path, false)}) {
        SCOPED_TRACE(judged);
        QPDF qpdf;
        qpdf.processFile(judged.c_str());
        const char* refused = pdf::internal::object_streams_refused(qpdf, 84000);
        EXPECT_EQ(std::string(refused ? refused : ""), within ? "" : pdf::internal::object_streams_too_large);
    }
    const auto o = listed_and_shown(path, [](pdf::Document& doc) {
        return ", " +
               std::to_string(static_cast<int>(doc.import_page_box(1000000, pdf::Box::media).value->width()));
    });
    EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
    EXPECT_EQ(o.output, "1000000 pages, 595, shown");
}

// 100,000 pages that share their resources and content, packed in object streams by qpdf, a hundred to a
// stream: the streams inflate some twenty times, and held at the most any data of their length may hold they
// would pass what the file's size allows (so they are counted from their tokens as the file opens), though
// what qpdf would hold for them is a fraction of it. The file opens, for import and for the viewer, lists its
// pages and shows the first.
TEST(PdfObjectStreams, PagesThatShareTheirResourcesInStreamsInflatingTwentyTimesOpen) {
    constexpr int pages = 100000;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "",
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
        pdftest::stream("BT /F1 24 Tf 72 700 Td (Record) Tj ET 0 0 1 rg 72 400 200 100 re f")};
    std::string kids;
    for (int n = 0; n < pages; ++n) {
        kids += std::to_string(5 + n) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /CropBox [0 0 595.276 "
                          "841.89] /Resources 3 0 R /Contents 4 0 R >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    const std::string plain = output_path("objstm_shared_pages_plain.pdf");
    const std::string path = output_path("objstm_shared_pages.pdf");
    pdftest::write_raw_pdf(plain, objects);
    ASSERT_EQ(
        pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(plain) + " " + pdftest::quoted(path))
            .code,
        0);
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    std::size_t unread = 0;
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    for (const int number : pdf::internal::CrossReference(table).object_streams()) {
        QPDFObjectHandle stream = qpdf.getObjectByID(number, 0);
        const auto first = static_cast<std::size_t>(stream.getDict().getKey("/First").getIntValue());
        unread += pdf::internal::objects_held_at_most(stream.getStreamData()->getSize() - first).most;
    }
    EXPECT_GT(unread, pdf::internal::max_objects_held(std::filesystem::file_size(path)));
    const auto o = listed_and_shown(path);
    EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
    EXPECT_EQ(o.output, "100000 pages, shown");
}
