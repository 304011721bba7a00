// The cross-reference read from a file's own table in place of a copy of qpdf's: taken only where the file
// holds one plain table that qpdf reads as it does, and then the same as qpdf's entry for entry; any other
// file is refused, and its import then reads the pages as qpdf does.
#include "pdf/document.h"
#include "pdf/hostile_pdfs.h"
#include "pdf/internal/object_index.h"
#include "pdf_tools.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <utility>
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

// The index's entry `e` of the object `id` says what qpdf's `entry` says.
void expect_entry(const pdf::internal::ObjectIndex::Entry& e, const QPDFXRefEntry& entry, QPDFObjGen id) {
    EXPECT_EQ(e.type, entry.getType()) << id.unparse(' ');
    if (entry.getType() == 1) {
        EXPECT_EQ(e.offset, entry.getOffset()) << id.unparse(' ');
        EXPECT_EQ(e.generation, static_cast<std::uint64_t>(id.getGen())) << id.unparse(' ');
    } else {
        EXPECT_EQ(e.offset, entry.getObjStreamNumber()) << id.unparse(' ');
        EXPECT_EQ(e.generation, static_cast<std::uint64_t>(entry.getObjStreamIndex())) << id.unparse(' ');
    }
}

// A file of three pages with one plain table, as written at `path`, and its bytes changed: one text for
// another, or every line of the table ended in CR LF.
struct PlainTable {
    std::string bytes;
    std::size_t table; // where "xref" begins

    std::string edited(const std::string& from, const std::string& to) const {
        std::string changed = bytes;
        replace(changed, from, to);
        return changed;
    }
    std::string crlf() const {
        std::string changed = bytes.substr(0, table + 10);
        for (int n = 0; n < 10; ++n) {
            changed += bytes.substr(table + 10 + 20 * static_cast<std::size_t>(n), 18) + "\r\n";
        }
        return changed + bytes.substr(table + 10 + 200);
    }
};

PlainTable plain_table(const std::string& path) {
    pdftest::write_raw_pdf(path, three_pages());
    PlainTable file{pdftest::read_file(path), 0};
    file.table = file.bytes.rfind("xref\n0 10");
    return file;
}

} // namespace

TEST(PdfFileTable, OnlyOnePlainTableIsReadAndItAgreesWithQpdf) {
    const std::string path = mergix_test::output_path("file_table/case.pdf");
    const PlainTable file = plain_table(path);
    const std::string& plain = file.bytes;
    const std::size_t table = file.table;
    const auto edited = [&](const std::string& from, const std::string& to) { return file.edited(from, to); };
    // The entry of object 9, and the text after it.
    const std::string last = plain.substr(table + 10 + 20 * 9, 20);
    struct Case {
        const char* what;
        std::string bytes; // empty: the file written again in object streams
        bool read;
    };
    const Case cases[] = {
        {"one plain table", plain, true},
        {"lines that end in CR LF", file.crlf(), true},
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
        {"a cross-reference stream as qpdf writes it", "", true},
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
            EXPECT_EQ(index->root(), qpdf.getTrailer().getKey("/Root").getObjGen());
            for (const auto& [id, entry] : qpdf_table) {
                const pdf::internal::ObjectIndex::Entry* e = index->find(id);
                ASSERT_NE(e, nullptr) << id.unparse(' ');
                expect_entry(*e, entry, id);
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

namespace {

// The rows of a cross-reference stream (type, second and third field of each object from 0) that say what
// qpdf's `table` of a file of `size` objects says.
using Rows = std::vector<std::array<std::uint64_t, 3>>;
Rows rows_of(const pdf::internal::XRefTable& table, int size) {
    Rows rows(static_cast<std::size_t>(size), {0, 0, 0});
    rows[0] = {0, 0, 65535};
    for (const auto& [id, entry] : table) {
        auto& row = rows.at(static_cast<std::size_t>(id.getObj()));
        if (entry.getType() == 1) {
            row = {1, static_cast<std::uint64_t>(entry.getOffset()), static_cast<std::uint64_t>(id.getGen())};
        } else {
            row = {2, static_cast<std::uint64_t>(entry.getObjStreamNumber()),
                   static_cast<std::uint64_t>(entry.getObjStreamIndex())};
        }
    }
    return rows;
}

// The first row of `rows` of type `type`.
std::array<std::uint64_t, 3>& first_of(Rows& rows, std::uint64_t type) {
    return *std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row[0] == type; });
}

// How a cross-reference stream is written: its fields' widths, every row under one PNG filter (0 to 4 as
// PNG defines them, 5 no filter at all; -1 for no predictor), deflated or not, `after` following the
// deflated data, its rows changed by `edit`, and `from` replaced by `to` in its dictionary.
struct Form {
    std::array<int, 3> widths = {1, 4, 2};
    int png = 2;
    bool deflate = true;
    std::string after = "";
    void (*edit)(Rows&) = nullptr;
    std::string from = "", to = "";
};

// Each row of `rows` under the PNG filter `filter` (for 10, the filters 0 to 4 in turn), each filter byte
// before its row.
std::string png_rows(const std::vector<std::string>& rows, int filter_given) {
    std::string out;
    std::string up(rows.empty() ? 0 : rows[0].size(), '\0');
    int turn = 0;
    for (const std::string& row : rows) {
        const int filter = filter_given == 10 ? turn++ % 5 : filter_given;
        out += static_cast<char>(filter);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int a = i > 0 ? static_cast<unsigned char>(row[i - 1]) : 0;
            const int b = static_cast<unsigned char>(up[i]);
            const int c = i > 0 ? static_cast<unsigned char>(up[i - 1]) : 0;
            int predicted = 0;
            if (filter == 1) {
                predicted = a;
            } else if (filter == 2) {
                predicted = b;
            } else if (filter == 3) {
                predicted = (a + b) / 2;
            } else if (filter == 4) {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out += static_cast<char>(static_cast<unsigned char>(row[i]) - predicted);
        }
        up = row;
    }
    return out;
}

// The bytes of a file qpdf wrote in object streams (`bytes`, read by qpdf as `qpdf`) with its
// cross-reference stream written again in `form`, at the same place and of the same number.
std::string with_xref_stream(const std::string& bytes, QPDF& qpdf, const Form& form) {
    const std::size_t at = std::stoul(bytes.substr(bytes.rfind("startxref") + 10));
    const std::string number = bytes.substr(at, bytes.find(' ', at) - at);
    const int size = static_cast<int>(qpdf.getTrailer().getKey("/Size").getIntValue());
    Rows rows = rows_of(qpdf.getXRefTable(), size);
    if (form.edit) {
        form.edit(rows);
    }
    std::vector<std::string> written;
    for (const auto& row : rows) {
        std::string w;
        for (int j = 0; j < 3; ++j) {
            for (int k = form.widths[j] - 1; k >= 0; --k) {
                w += static_cast<char>(k >= 8 ? 0 : row[j] >> (8 * k) & 0xff);
            }
        }
        written.push_back(w);
    }
    std::string data = form.png >= 0 ? png_rows(written, form.png) : "";
    if (form.png < 0) {
        for (const std::string& w : written) {
            data += w;
        }
    }
    if (form.deflate) {
        data = hostile_pdfs::deflated(data) + form.after;
    }
    const int columns = form.widths[0] + form.widths[1] + form.widths[2];
    std::string dictionary =
        "<< /Type /XRef /Size " + std::to_string(size) + " /Root " +
        std::to_string(qpdf.getTrailer().getKey("/Root").getObjectID()) + " 0 R /W [" +
        std::to_string(form.widths[0]) + " " + std::to_string(form.widths[1]) + " " +
        std::to_string(form.widths[2]) + "] /ID [<0123> <0123>]" +
        (form.deflate ? " /Filter /FlateDecode" : "") +
        (form.png >= 0 ? " /DecodeParms << /Predictor 12 /Columns " + std::to_string(columns) + " >>" : "") +
        " /Length " + std::to_string(data.size()) + " >>";
    if (!form.from.empty()) {
        replace(dictionary, form.from, form.to);
    }
    return bytes.substr(0, at) + number + " 0 obj\n" + dictionary + "\nstream\n" + data +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

// Three pages written at `path` and packed in object streams as qpdf packs them, those bytes read by qpdf,
// and the /Size of their trailer.
struct PackedPages {
    explicit PackedPages(const std::string& path) {
        pdftest::write_raw_pdf(path, three_pages());
        bytes = in_streams(path);
        qpdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
        size = qpdf.getTrailer().getKey("/Size").unparse();
    }
    std::string bytes;
    QPDF qpdf;
    std::string size;
};

} // namespace

// A cross-reference stream is read where it is the file's only section and plainly what qpdf reads without
// a word, whichever way its data is encoded, and then says what qpdf's map says entry for entry; any other
// is refused (and the import then reads the pages as qpdf does).
TEST(PdfFileTable, OnePlainCrossReferenceStreamIsReadAndItAgreesWithQpdf) {
    const std::string path = mergix_test::output_path("file_table/stream.pdf");
    PackedPages pages(path);
    const std::string& packed = pages.bytes;
    QPDF& written = pages.qpdf;
    const std::string& size = pages.size;
    struct Case {
        const char* what;
        Form form;
        bool read;
    };
    const Case cases[] = {
        {"rows under PNG's Up", {}, true},
        {"rows under no PNG filter", {.png = 0}, true},
        {"rows under PNG's Sub", {.png = 1}, true},
        {"rows under PNG's Average", {.png = 3}, true},
        {"rows under PNG's Paeth", {.png = 4}, true},
        {"rows under each filter in turn", {.png = 10}, true},
        {"rows of five bytes under each filter in turn", {.widths = {1, 3, 1}, .png = 10}, true},
        {"deflated without parameters", {.png = -1}, true},
        {"not encoded", {.png = -1, .deflate = false}, true},
        {"offsets of eight bytes", {.widths = {1, 8, 3}}, true},
        {"one byte for the third field", {.widths = {1, 3, 1}}, true},
        {"an /Index of the one section",
         {.from = "/Type /XRef", .to = "/Type /XRef /Index [0 " + size + "]"},
         true},
        {"an /Index of two sections",
         {.from = "/Type /XRef",
          .to = "/Type /XRef /Index [0 3 3 " + std::to_string(std::stoi(size) - 3) + "]"},
         false},
        {"a /Prev", {.from = "/Type /XRef", .to = "/Type /XRef /Prev 9"}, false},
        {"encrypted", {.from = "/Type /XRef", .to = "/Type /XRef /Encrypt << /Filter /Standard >>"}, false},
        {"a key twice", {.from = "/Type /XRef", .to = "/Type /XRef /Size 3"}, false},
        {"a /W of four widths", {.from = "/W [1 4 2]", .to = "/W [1 4 2 0]"}, false},
        {"its /Length in an object of its own", {.from = "/Length", .to = "/Length 3 0 R /L"}, false},
        {"another filter", {.from = "/FlateDecode", .to = "/LZWDecode"}, false},
        {"the TIFF predictor", {.from = "/Predictor 12", .to = "/Predictor 2"}, false},
        {"parameters of more colours", {.from = "/Predictor 12", .to = "/Predictor 12 /Colors 2"}, false},
        {"/Columns other than an entry", {.from = "/Columns 7", .to = "/Columns 8"}, false},
        {"a row filter past Paeth", {.png = 5}, false},
        {"bytes after the deflated data", {.after = "xx"}, false},
        // Held to what its rows may take: a /Length of gigabytes would otherwise be read from the disk.
        {"blanks after the deflated data, past what its rows take", {.after = std::string(4096, ' ')}, false},
        {"a row more than /Size",
         {.edit =
              [](Rows& rows) {
                  rows.push_back({0, 0, 0});
              }},
         false},
        {"a row fewer than /Size", {.edit = [](Rows& rows) { rows.pop_back(); }}, false},
        {"a hundred thousand free objects after the file's own",
         {.edit =
              [](Rows& rows) {
                  rows.resize(rows.size() + 100000, {0, 0, 0});
              },
          .from = "/Size " + size,
          .to = "/Size " + std::to_string(std::stoi(size) + 100000)},
         false},
        {"an entry of type 3", {.edit = [](Rows& rows) { rows.back()[0] = 3; }}, false},
        {"object 0 in use",
         {.edit =
              [](Rows& rows) {
                  rows[0] = {1, 9, 0};
              }},
         false},
        {"a generation of 65535", {.edit = [](Rows& rows) { first_of(rows, 1)[2] = 65535; }}, false},
        {"an object stream that holds itself",
         {.edit =
              [](Rows& rows) {
                  auto& row = first_of(rows, 2);
                  row[1] = static_cast<std::uint64_t>(&row - rows.data());
              }},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = with_xref_stream(packed, written, c.form);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(held ? "held" : "from the file");
            if (!c.read) {
                EXPECT_EQ(pdf::internal::ObjectIndex::read_own(held, bytes.size(), path), nullptr);
                continue;
            }
            QPDF qpdf;
            qpdf.setSuppressWarnings(true);
            qpdf.processFile(path.c_str());
            const auto index = pdf::internal::ObjectIndex::read(held, bytes.size(), path, qpdf.getTrailer());
            ASSERT_NE(index, nullptr);
            EXPECT_FALSE(qpdf.anyWarnings());
            const pdf::internal::XRefTable qpdf_table = qpdf.getXRefTable();
            EXPECT_EQ(index->size(), qpdf_table.size());
            EXPECT_EQ(index->highest(), qpdf_table.rbegin()->first);
            for (const auto& [id, entry] : qpdf_table) {
                const pdf::internal::ObjectIndex::Entry* e = index->find(id);
                ASSERT_NE(e, nullptr) << id.unparse(' ');
                expect_entry(*e, entry, id);
            }
        }
        // Whichever way the cross-reference was read, the import's pages are qpdf's.
        pdf::Document doc;
        const auto opened = doc.open_import_file(path);
        if (c.read) {
            ASSERT_EQ(opened.status.code, pdf::Code::ok) << opened.status.message();
        }
        if (opened) {
            ASSERT_EQ(doc.import_page_count().value, 3);
            EXPECT_EQ(doc.import_page_box(3, pdf::Box::media).value->width(), 300);
        }
    }
}

// The reading of a long file's own cross-reference answers a stop as the rest of the open does: an open
// asked to stop ends stopped, without waiting for a table of half a million entries to be read through,
// and neither a table nor a stream is read once the flag is raised.
TEST(PdfFileTable, AStopEndsTheReadingOfTheFilesOwnCrossReference) {
    std::vector<std::string> objects = three_pages();
    objects.resize(500000, "null"); // past the length the table is read on a thread of its own for
    const std::string long_path = mergix_test::output_path("file_table/long.pdf");
    pdftest::write_raw_pdf(long_path, objects);
    const std::string long_file = pdftest::read_file(long_path);
    const std::string packed_path = mergix_test::output_path("file_table/packed.pdf");
    pdftest::write_raw_pdf(packed_path, three_pages());
    const std::string packed = in_streams(packed_path);
    std::atomic<bool> stop{true};
    for (const auto& [path, bytes] : {std::pair{long_path, long_file}, std::pair{packed_path, packed}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(pdf::internal::ObjectIndex::read_own(bytes.data(), bytes.size(), path, &stop), nullptr);
        EXPECT_NE(pdf::internal::ObjectIndex::read_own(bytes.data(), bytes.size(), path), nullptr);
    }
    pdf::Document doc;
    doc.set_stop_flag(&stop);
    const auto start = std::chrono::steady_clock::now();
    const auto opened = doc.open_import_file(long_path);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              mergix_test::hang_limit_seconds(0.5));
    EXPECT_EQ(opened.status.code, pdf::Code::stopped) << opened.status.message();
    stop = false;
    const auto reopened = doc.open_import_file(long_path);
    EXPECT_EQ(reopened.status.code, pdf::Code::ok) << reopened.status.message();
    EXPECT_EQ(doc.import_page_count().value, 3);
}

namespace {

// A section appended to a file after it was written: an Info dictionary (object 7, 9 ...) with a table or a
// stream (object 8, 10 ...) that names the section before it as /Prev and lists only what it adds.
enum class Update { table, stream };

// A page whose contents are object 5, a black square of 150 points on 300, ahead of the file's first
// cross-reference stream, not encoded. `own` is the stream's own number; its row places that number at
// `own_at`, the offset of the page's contents or of the stream itself.
std::string self_placed(int own, bool row_at_contents, const std::vector<Update>& updates = {}) {
    std::string bytes = "%PDF-1.5\n";
    std::vector<std::size_t> at(7, 0);
    const auto object = [&](int n, const std::string& body) {
        at[static_cast<std::size_t>(n)] = bytes.size();
        bytes += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R >>");
    object(5, "<< /Length 16 >>\nstream\n0 0 150 150 re f\nendstream");
    const std::size_t contents = at[5];
    const std::size_t stream_at = bytes.size();
    at[static_cast<std::size_t>(own)] = row_at_contents ? contents : stream_at;
    const int count = std::max(own, 5) + 1;
    std::string rows;
    for (int n = 0; n < count; ++n) {
        const std::size_t offset = at[static_cast<std::size_t>(n)];
        rows += static_cast<char>(n == 0 || offset == 0 ? 0 : 1);
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>((offset >> shift) & 0xFF);
        }
        rows += '\0';
    }
    bytes += std::to_string(own) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(count) +
             " /W [1 4 1] /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
             "\nendstream\nendobj\nstartxref\n" + std::to_string(stream_at) + "\n%%EOF\n";
    std::size_t before = stream_at;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const int info = 7 + 2 * static_cast<int>(i);
        const std::size_t info_at = bytes.size();
        bytes +=
            std::to_string(info) + " 0 obj\n<< /Title (update " + std::to_string(i + 1) + ") >>\nendobj\n";
        const std::size_t section = bytes.size();
        const std::string links =
            " /Root 1 0 R /Info " + std::to_string(info) + " 0 R /Prev " + std::to_string(before);
        if (updates[i] == Update::table) {
            char row[21];
            std::snprintf(row, sizeof row, "%010zu 00000 n \n", info_at);
            bytes += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(info) + " 1\n" + row +
                     "trailer\n<< /Size " + std::to_string(info + 1) + links + " >>\n";
        } else {
            std::string added;
            for (const std::size_t offset : {info_at, section}) {
                added += '\1';
                for (int shift = 24; shift >= 0; shift -= 8) {
                    added += static_cast<char>((offset >> shift) & 0xFF);
                }
                added += '\0';
            }
            bytes += std::to_string(info + 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(info + 2) +
                     " /Index [" + std::to_string(info) + " 2] /W [1 4 1]" + links + " /Length " +
                     std::to_string(added.size()) + " >>\nstream\n" + added + "\nendstream\nendobj\n";
        }
        bytes += "startxref\n" + std::to_string(section) + "\n%%EOF\n";
        before = section;
    }
    return bytes;
}

int black_pixels(const pdf::Raster& r) {
    int n = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            n += r.pixel(x, y).r < 128 ? 1 : 0;
        }
    }
    return n;
}

// The black pixels of page 1 of the file at `path` as its preview shows it, and as its copy, written to `out`
// by the same import, shows it; -1 for either that could not be rendered.
std::pair<int, int> preview_and_copy(const std::string& path, const std::string& out) {
    std::pair<int, int> black{-1, -1};
    {
        pdf::Document doc;
        if (!doc.open_import_file(path).status.ok() || !doc.create_new_pdf(out) || !doc.import_pdf_page(1)) {
            ADD_FAILURE() << "not imported: " << path;
            return black;
        }
        const auto shown = doc.render_page(1);
        EXPECT_TRUE(shown.status.ok()) << shown.status.message();
        if (shown.status.ok()) {
            black.first = black_pixels(shown.value);
        }
        EXPECT_TRUE(doc.close_file().ok());
    }
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    pdf::Document copy;
    if (!copy.open_import_file(out).status.ok() || !copy.create_new_pdf() || !copy.import_pdf_page(1)) {
        ADD_FAILURE() << "copy not imported: " << out;
        return black;
    }
    const auto written = copy.render_page(1);
    EXPECT_TRUE(written.status.ok()) << written.status.message();
    if (written.status.ok()) {
        black.second = black_pixels(written.value);
    }
    return black;
}

} // namespace

// qpdf keeps a cross-reference stream as the object it read at the section's offset, whatever the stream's
// row for its own number says. A row that places the number at another object is refused, from the file's
// own stream and from a copy of qpdf's table alike, so that the preview of a page shows what its written
// copy holds.
TEST(PdfFileTable, ACrossReferenceStreamIsTheObjectItsNumberNamesWhateverItsOwnRowSays) {
    struct Case {
        const char* what;
        int own;
        bool row_at_contents;
        bool read;
    };
    const Case cases[] = {
        {"its own number, its row in place", 6, false, true},
        {"the contents' number, its row placing it at the contents", 5, true, false},
        {"the contents' number, its row in place", 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = mergix_test::output_path("file_table/self_placed.pdf");
        const std::string out = mergix_test::output_path("file_table/self_placed_out.pdf");
        const std::string bytes = self_placed(c.own, c.row_at_contents);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processFile(path.c_str());
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(held ? "held" : "from the file");
            EXPECT_EQ(pdf::internal::ObjectIndex::read(held, bytes.size(), path, qpdf.getTrailer()) !=
                          nullptr,
                      c.read);
            EXPECT_EQ(pdf::internal::ObjectIndex::make(qpdf.getXRefTable(), qpdf.getTrailer(), {}, held,
                                                       bytes.size(), path) != nullptr,
                      c.read);
        }
        const auto [preview, written] = preview_and_copy(path, out);
        EXPECT_EQ(preview, written);
        // Where the contents are the square, both show it.
        if (!c.row_at_contents && c.own != 5) {
            EXPECT_GT(preview, 0);
        }
    }
}

namespace {

// A page whose contents are object 5 and then object `past`, one past the last object of the file (the
// number a section of our own gives its stream); its cross-reference stream is object 6, not encoded, with
// `note` in its dictionary.
std::string naming_past_last(int past, const std::string& note) {
    std::string bytes = "%PDF-1.5\n";
    std::vector<std::size_t> at(7, 0);
    const auto object = [&](int n, const std::string& body) {
        at[static_cast<std::size_t>(n)] = bytes.size();
        bytes += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents [5 0 R " +
                  std::to_string(past) + " 0 R] >>");
    object(5, "<< /Length 16 >>\nstream\n0 0 150 150 re f\nendstream");
    at[6] = bytes.size();
    std::string rows;
    for (int n = 0; n < 7; ++n) {
        const std::size_t offset = at[static_cast<std::size_t>(n)];
        rows += static_cast<char>(offset == 0 ? 0 : 1);
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>((offset >> shift) & 0xFF);
        }
        rows += '\0';
    }
    bytes += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 1] /Root 1 0 R" + note + " /Length " +
             std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
             std::to_string(at[6]) + "\n%%EOF\n";
    return bytes;
}

// The file `bytes` at `path`: with `given`, its index read with a section that qpdf reads after its bytes
// without a word, to the map and trailer entries it reads from the file's own cross-reference; else read
// without one (or refused whole). Either way the import opens it as qpdf reads it, three pages.
void expect_section(const std::string& path, const std::string& bytes, bool given) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    QPDF own;
    own.setSuppressWarnings(true);
    own.processFile(path.c_str());
    for (const char* held : {static_cast<const char*>(bytes.data()), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(held ? "held" : "from the file");
        const auto index = pdf::internal::ObjectIndex::read_own(held, bytes.size(), path, nullptr, true);
        if (!given && !index) {
            continue; // refused whole
        }
        ASSERT_NE(index, nullptr);
        int number = 0;
        const std::string section = index->take_section(number);
        EXPECT_EQ(section.empty(), !given);
        if (section.empty()) {
            continue;
        }
        EXPECT_EQ(number, own.getTrailer().getKey("/Size").getIntValue());
        EXPECT_EQ(index->root(), own.getTrailer().getKey("/Root").getObjGen());
        EXPECT_TRUE(index->take_section(number).empty()) << "taken once";
        const std::string whole = bytes + section;
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processMemoryFile(path.c_str(), whole.data(), whole.size());
        EXPECT_FALSE(qpdf.anyWarnings());
        const pdf::internal::XRefTable table = qpdf.getXRefTable(), expected = own.getXRefTable();
        ASSERT_EQ(table.size(), expected.size());
        for (const auto& [id, entry] : expected) {
            const auto it = table.find(id);
            ASSERT_NE(it, table.end()) << id.unparse(' ');
            expect_entry(*index->find(id), it->second, id);
            expect_entry(*index->find(id), entry, id);
        }
        QPDFObjectHandle trailer = qpdf.getTrailer();
        // Every entry of the trailer qpdf reads from the file, but a stream's coding and widths.
        for (const std::string& key : own.getTrailer().getKeys()) {
            if (key != "/Filter" && key != "/DecodeParms" && key != "/Length" && key != "/W") {
                EXPECT_EQ(trailer.getKey(key).unparse(), own.getTrailer().getKey(key).unparse()) << key;
            }
        }
        EXPECT_TRUE(trailer.getKey("/Filter").isNull());
        EXPECT_TRUE(trailer.getKey("/DecodeParms").isNull());
    }
    pdf::Document doc;
    const auto opened = doc.open_import_file(path);
    ASSERT_EQ(opened.status.code, own.anyWarnings() ? pdf::Code::repaired : pdf::Code::ok)
        << opened.status.message();
    ASSERT_EQ(doc.import_page_count().value, 3);
    EXPECT_EQ(doc.import_page_box(3, pdf::Box::media).value->width(), 300);
}

} // namespace

// A plain table is given to qpdf as the rows of a stream in a section of our own after the file's bytes,
// each field in as few bytes as it takes, under the trailer's entries: qpdf reads from there, without a
// word, the map and trailer it reads from the file's table. A trailer qpdf might read otherwise is given
// none.
TEST(PdfFileTable, QpdfReadsATablesEntriesFromOurSectionAsFromTheFilesOwn) {
    const std::string path = mergix_test::output_path("file_table/table_section.pdf");
    const PlainTable file = plain_table(path);
    const std::string& plain = file.bytes;
    const auto edited = [&](const std::string& from, const std::string& to) { return file.edited(from, to); };
    struct Case {
        const char* what;
        std::string bytes;
        bool given;
    };
    const Case cases[] = {
        {"one plain table", plain, true},
        {"lines that end in CR LF", file.crlf(), true},
        {"a trailer of more keys",
         edited("/Root 1 0 R >>", "/Root 1 0 R /Info << /Title (x) >> /ID [<01> <01>] /Z [(])] >>"), true},
        {"a trailer right after its keyword", edited("trailer\n<<", "trailer<<"), true},
        {"a comment in the trailer", edited("/Root 1 0 R", "/Root 1 0 R % note\n"), false},
        {"a key of a stream's dictionary", edited("/Size 10", "/Size 10 /W [1 2 1]"), false},
        {"a word between the trailer and startxref", edited(">>\nstartxref", ">>\nx\nstartxref"), false},
        {"a catalog that is no reference alone",
         edited("/Root 1 0 R", "/Root << /Type /Catalog /Pages 2 0 R >>"), false},
        {"a /Size that is not the count", edited("/Size 10", "/Size 11"), false},
        // qpdf reads "#65" as "e": a key that reads as none of those above may be one of them.
        {"an escaped /Prev", edited("/Size 10", "/Size 10 /Pr#65v 9"), false},
        {"an escaped /XRefStm", edited("/Size 10", "/Size 10 /XRef#53tm 9"), false},
        {"an escaped key of its own", edited("/Size 10", "/Size 10 /Titl#65 (x)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, std::string()) << c.what;
        expect_section(path, c.bytes, c.given);
    }
    // A file whose every offset is less than 256 (qpdf fails on rows of a byte).
    const std::string small = mergix_test::output_path("file_table/small.pdf");
    pdftest::write_raw_pdf(small,
                           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"});
    const std::string bytes = pdftest::read_file(small);
    const auto index = pdf::internal::ObjectIndex::read_own(bytes.data(), bytes.size(), small, nullptr, true);
    ASSERT_NE(index, nullptr);
    int number = 0;
    const std::string whole = bytes + index->take_section(number);
    ASSERT_GT(whole.size(), bytes.size());
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.processMemoryFile(small.c_str(), whole.data(), whole.size());
    EXPECT_FALSE(qpdf.anyWarnings());
    EXPECT_EQ(qpdf.getXRefTable().size(), 3u);
    pdf::Document doc;
    EXPECT_EQ(doc.open_import_file(small).status.code, pdf::Code::ok);
}

// A plain cross-reference stream is given to qpdf in a section of our own after the file's bytes, its rows
// as they stand: qpdf reads from there, without a word, the map it reads from the file's own stream, and
// the trailer's entries but for the stream's coding. A stream that qpdf reads with a word about its end, or
// whose dictionary holds a comment, is given no section.
TEST(PdfFileTable, QpdfReadsAStreamsRowsFromOurSectionAsFromTheFilesOwn) {
    const std::string path = mergix_test::output_path("file_table/section.pdf");
    PackedPages pages(path);
    const std::string& packed = pages.bytes;
    QPDF& written = pages.qpdf;
    const std::string& size = pages.size;
    struct Case {
        const char* what;
        Form form;
        std::string from = "", to = ""; // changed after the stream
        bool given;
    };
    const Case cases[] = {
        {"rows under PNG's Up", {}, "", "", true},
        {"rows under PNG's Paeth, offsets of eight bytes", {.widths = {1, 8, 3}, .png = 4}, "", "", true},
        {"deflated without parameters", {.png = -1}, "", "", true},
        {"not encoded", {.png = -1, .deflate = false}, "", "", true},
        {"an /Index of the one section, keys of its own",
         {.from = "/Type /XRef",
          .to = "/Type /XRef /Index [0 " + size + "] /Info << /Title (x) >> /Z [1 (])]"},
         "",
         "",
         true},
        {"a comment in its dictionary", {.from = "/Type /XRef", .to = "/Type /XRef % note\n"}, "", "", false},
        // qpdf reads "#73" as "s", "#78" as "x": parameters or sections the keys' text does not name.
        {"escaped parameters", {.from = "/DecodeParms", .to = "/DecodeParm#73"}, "", "", false},
        {"an escaped /Index",
         {.from = "/Type /XRef", .to = "/Type /XRef /Inde#78 [0 " + size + "]"},
         "",
         "",
         false},
        {"endstream without endobj", {}, "endstream\nendobj\nstartxref", "endstream\nstartxref", false},
        {"endstream run into a word", {}, "endstream\nendobj", "endstreamx\nendobj", false},
        {"endobj run into a word", {}, "endstream\nendobj", "endstream\nendobjx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = with_xref_stream(packed, written, c.form);
        if (!c.from.empty()) {
            // At the stream's end, the last in the file.
            const std::size_t at = bytes.rfind(c.from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, c.from.size(), c.to);
        }
        expect_section(path, bytes, c.given);
    }
}

// A reference to the number a section of our own gives its stream reads as null, as it does where qpdf reads
// the file's own cross-reference: the page copies and shows the same either way.
TEST(PdfFileTable, AReferenceToTheSectionsOwnNumberReadsAsNull) {
    std::string copies[2];
    int shown[2] = {-1, -1};
    for (int given = 0; given < 2; ++given) {
        SCOPED_TRACE(given ? "a section given" : "the file's own read");
        const std::string path = mergix_test::output_path("file_table/past_last.pdf");
        const std::string out = mergix_test::output_path("file_table/past_last_out.pdf");
        const std::string bytes = naming_past_last(7, given ? "" : " % note\n");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const auto index =
            pdf::internal::ObjectIndex::read_own(bytes.data(), bytes.size(), path, nullptr, true);
        ASSERT_NE(index, nullptr);
        int number = 0;
        ASSERT_EQ(index->take_section(number).empty(), !given);
        {
            pdf::Document doc;
            const auto opened = doc.open_import_file(path);
            ASSERT_EQ(opened.status.code, pdf::Code::ok) << opened.status.message();
            ASSERT_TRUE(doc.create_new_pdf(out));
            ASSERT_TRUE(doc.import_pdf_page(1));
            const auto picture = doc.render_page(1);
            ASSERT_TRUE(picture.status.ok()) << picture.status.message();
            shown[given] = black_pixels(picture.value);
            ASSERT_TRUE(doc.close_file().ok());
        }
        EXPECT_TRUE(pdftest::qpdf_clean(out));
        copies[given] = pdftest::read_file(out);
    }
    EXPECT_EQ(copies[0], copies[1]);
    EXPECT_EQ(shown[0], shown[1]);
}

// qpdf reads the sections of an updated file newest first, and keeps each cross-reference stream it meets
// through /Prev as the object it read there, unless a newer section named that number already. An older
// stream whose row places its own number elsewhere is refused as the last one is, so that the preview of a
// page shows what its written copy holds.
TEST(PdfFileTable, AnOlderCrossReferenceStreamIsTheObjectItsNumberNamesWhateverItsOwnRowSays) {
    struct Case {
        const char* what;
        std::vector<Update> updates; // the oldest first
        bool row_at_contents;
        bool taken;
    };
    using enum Update;
    const Case cases[] = {
        {"a table after it, its row placing it at the contents", {table}, true, false},
        {"a stream after it, its row placing it at the contents", {stream}, true, false},
        {"two tables after it, its row placing it at the contents", {table, table}, true, false},
        {"a table and a stream after it, its row placing it at the contents", {table, stream}, true, false},
        {"a table after it, its row in place", {table}, false, true},
        {"a stream after it, its row in place", {stream}, false, true},
        {"a stream and a table after it, its row in place", {stream, table}, false, true},
        {"a table and a stream after it, its row in place", {table, stream}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = mergix_test::output_path("file_table/older_self_placed.pdf");
        const std::string out = mergix_test::output_path("file_table/older_self_placed_out.pdf");
        const std::string bytes = self_placed(5, c.row_at_contents, c.updates);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        QPDF qpdf;
        qpdf.processFile(path.c_str());
        ASSERT_FALSE(qpdf.anyWarnings()); // a file qpdf reads as sound, whose pages are read as they are used
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(held ? "held" : "from the file");
            EXPECT_EQ(pdf::internal::ObjectIndex::make(qpdf.getXRefTable(), qpdf.getTrailer(), {}, held,
                                                       bytes.size(), path) != nullptr,
                      c.taken);
        }
        const auto [preview, written] = preview_and_copy(path, out);
        EXPECT_EQ(preview, written);
    }
}

namespace {

// A page of 300 x 300 that fills a square (object 3, its contents object 4) whose cross-reference stream
// (object 5, deflated, /W [1 4 8]) holds in its free rows, one past the last object on, the text of
// `spelled`: by default another object 3 of 999 x 999. The row of object `off` (0 for none) is 3 bytes past
// where it lies, so that reading it has qpdf mend the file. `note` goes in the stream's dictionary.
constexpr const char* page_of_999 =
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 999 999] /Contents 4 0 R >>";
std::string spelled_in_free_rows(int off, const std::string& note, const std::string& spelled = page_of_999) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
        "<< /Length 16 >>\nstream\n0 0 150 150 re f\nendstream"};
    std::string bytes = "%PDF-1.5\n";
    std::vector<std::size_t> at(6, 0);
    for (std::size_t n = 1; n <= objects.size(); ++n) {
        at[n] = bytes.size();
        bytes += std::to_string(n) + " 0 obj\n" + objects[n - 1] + "\nendobj\n";
    }
    at[5] = bytes.size();
    // The text in pieces of 12 bytes, none cut within a token: each row's type byte (0) falls between them.
    const std::string text = "\nendobj\n" + spelled + "\nendobj\n";
    std::vector<std::string> pieces(1);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find_first_of(" \n", from);
        std::string token = to == std::string::npos ? text.substr(from) : text.substr(from, to - from + 1);
        from = to == std::string::npos ? text.size() : to + 1;
        if (pieces.back().size() + token.size() > 12) {
            pieces.emplace_back();
        }
        pieces.back() += token;
    }
    std::string rows(13, '\0');
    for (int n = 1; n < 6 + static_cast<int>(pieces.size()); ++n) {
        if (n < 6 && at[static_cast<std::size_t>(n)] != 0) {
            const std::size_t offset = at[static_cast<std::size_t>(n)] + (n == off ? 3 : 0);
            rows += '\1';
            for (int shift = 24; shift >= 0; shift -= 8) {
                rows += static_cast<char>((offset >> shift) & 0xFF);
            }
            rows += std::string(8, '\0');
        } else if (n < 6) {
            rows += std::string(13, '\0');
        } else {
            std::string piece = pieces[static_cast<std::size_t>(n - 6)];
            piece.resize(12, ' ');
            rows += '\0' + piece;
        }
    }
    const std::string data = hostile_pdfs::deflated(rows);
    bytes += "5 0 obj\n<< /Type /XRef /Size " + std::to_string(6 + pieces.size()) +
             " /W [1 4 8] /Root 1 0 R" + note + " /Filter /FlateDecode /Length " +
             std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
             std::to_string(at[5]) + "\n%%EOF\n";
    return bytes;
}

// What an import makes of the file `bytes` at `path`: its status, its pages' widths, the black pixels of its
// page 1 and the bytes of a copy of its pages (written to `out`, and clean).
struct Imported {
    pdf::Code code = pdf::Code::ok;
    std::vector<double> widths;
    int black = -1;
    std::string copy;
};

Imported imported(const std::string& path, const std::string& out, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Imported got;
    {
        pdf::Document doc;
        const auto opened = doc.open_import_file(path);
        got.code = opened.status.code;
        if (!opened.status.ok() && got.code != pdf::Code::repaired) {
            return got;
        }
        const int pages = doc.import_page_count().value;
        EXPECT_TRUE(doc.create_new_pdf(out));
        for (int p = 1; p <= pages; ++p) {
            const auto box = doc.import_page_box(p, pdf::Box::media);
            got.widths.push_back(box.value ? box.value->width() : -1);
            EXPECT_TRUE(doc.import_pdf_page(p)) << p;
        }
        const auto shown = doc.render_page(1);
        if (shown.status.ok()) {
            got.black = black_pixels(shown.value);
        }
        EXPECT_TRUE(doc.close_file().ok());
    }
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    got.copy = pdftest::read_file(out);
    return got;
}

} // namespace

// qpdf mends a damaged file from the file's bytes alone, whether the damage is met as it opens the file (a
// catalog or page tree read from the wrong place) or after (a page): never from a section of our own, whose
// rows as they stand may read as objects where the file's are deflated, and which names an object past the
// file's end. Each file imports as its twin does, the same file whose cross-reference is given no section
// (a comment in its dictionary or trailer, at the same offsets).
TEST(PdfFileTable, QpdfMendsADamagedFileFromItsOwnBytesAlone) {
    const std::string path = mergix_test::output_path("file_table/mended.pdf");
    const std::string out = mergix_test::output_path("file_table/mended_out.pdf");
    pdftest::write_raw_pdf(path, three_pages());
    const std::string table = pdftest::read_file(path);
    // The table's row of object `n` (0 for none) 3 bytes on; `note` in its trailer.
    const auto table_off = [&](int n, const std::string& note) {
        std::string bytes = table;
        const std::size_t row = bytes.rfind("xref\n0 10\n") + 10 + 20 * static_cast<std::size_t>(n);
        const std::size_t offset = std::stoul(bytes.substr(row, 10)) + (n > 0 ? 3 : 0);
        char field[11];
        std::snprintf(field, sizeof field, "%010zu", offset);
        bytes.replace(row, 10, field);
        replace(bytes, "/Root 1 0 R", "/Root 1 0 R" + note);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes, twin;
        std::vector<double> widths;
    };
    const Case cases[] = {
        {"a page of a stream's file",
         spelled_in_free_rows(3, ""),
         spelled_in_free_rows(3, " % note\n"),
         {300}},
        {"a stream's catalog", spelled_in_free_rows(1, ""), spelled_in_free_rows(1, " % note\n"), {300}},
        {"a stream's page tree", spelled_in_free_rows(2, ""), spelled_in_free_rows(2, " % note\n"), {300}},
        {"a page of a table's file", table_off(3, ""), table_off(3, " % note\n"), {100, 200, 300}},
        {"a table's catalog", table_off(1, ""), table_off(1, " % note\n"), {100, 200, 300}},
        {"a table's page tree", table_off(2, ""), table_off(2, " % note\n"), {100, 200, 300}},
        // qpdf reads "#65" as "e": a /Prev to no section, which has it mend the file as it opens it.
        {"a stream's escaped /Prev",
         spelled_in_free_rows(0, " /Pr#65v 9", "4 0 obj\n<< /Type /None >>"),
         spelled_in_free_rows(0, " /Pr#65v 9 % note\n", "4 0 obj\n<< /Type /None >>"),
         {300}},
        {"a table's escaped /Prev",
         table_off(0, " /Pr#65v 9"),
         table_off(0, " /Pr#65v 9 % note\n"),
         {100, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.bytes.size() + 8, c.twin.size());
        int number = 0;
        const auto index =
            pdf::internal::ObjectIndex::read_own(c.bytes.data(), c.bytes.size(), path, nullptr, true);
        // A section is given but where a key is escaped.
        EXPECT_EQ(index && !index->take_section(number).empty(),
                  std::string(c.what).find("escaped") == std::string::npos);
        const Imported twin = imported(path, out, c.twin);
        const Imported got = imported(path, out, c.bytes);
        EXPECT_EQ(got.code, pdf::Code::repaired);
        EXPECT_EQ(twin.code, pdf::Code::repaired);
        EXPECT_EQ(got.widths, c.widths);
        EXPECT_EQ(twin.widths, c.widths);
        EXPECT_GT(got.black, 0);
        EXPECT_EQ(got.black, twin.black);
        EXPECT_EQ(got.copy, twin.copy);
        EXPECT_EQ(got.copy.find("999"), std::string::npos);
    }
}
