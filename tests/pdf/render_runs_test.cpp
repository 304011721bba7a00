// Pages of a file whose page tree the import listed plainly are rendered from qpdf's reading of the objects
// their run of pages reaches: the pictures and the text are those of a reading of the whole file.
#include "hostile_pdfs.h"
#include "pdf/document.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/render.h"
#include "pdf_tools.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <qpdf/QPDF.hh>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

using namespace pdftest;

namespace {

std::string out(const std::string& name) {
    return mergix_test::output_path("render_runs/" + name);
}

// The file at `path` as the import offers it to the renderer: its pages listed and, as none inherits or the
// listing tells what they inherit, where its objects lie; `in_memory`, with the whole file read, as the
// import holds a small file.
pdf::internal::FileBytes offered(const std::string& path, bool in_memory) {
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    pdf::internal::ObjectStreamLimit limit(qpdf, table);
    auto plain = pdf::internal::plain_page_list(qpdf, table, nullptr, 0, path, limit);
    pdf::internal::FileBytes bytes;
    if (!plain || (plain->inherit && !plain->inherited)) {
        ADD_FAILURE() << path << " is not listed plainly";
        return bytes;
    }
    auto ids = std::make_shared<std::vector<QPDFObjGen>>(std::move(plain->pages));
    std::error_code ec;
    bytes.size = std::filesystem::file_size(path, ec);
    bytes.stamp = pdf::file_stamp(path);
    bytes.pages_inherit = plain->inherit;
    bytes.inherited = plain->inherited;
    if (in_memory) {
        const std::string whole = read_file(path);
        auto data = std::make_shared<char[]>(whole.size());
        std::copy(whole.begin(), whole.end(), data.get());
        bytes.data = std::move(data);
    }
    bytes.objects =
        pdf::internal::ObjectIndex::make(table, qpdf.getTrailer(), *ids, nullptr, bytes.size, path);
    bytes.plain_pages = std::move(ids);
    return bytes;
}

// Three pages over shared resources: a font used by all, a form that draws another form, a content stream
// whose /Length is an object of its own, resources whose string holds "9 0 R", an escaped parenthesis,
// "endobj" and "stream"; a square annotation with its appearance, a layer that is off, a form field whose
// widget has an appearance and the form's defaults in the catalog, and a link to another page.
std::vector<std::string> shared_objects() {
    const std::string content_a = "BT /F1 24 Tf 20 250 Td (Page one) Tj ET /Outer Do\n";
    std::vector<std::string> o(30, "<< >>");
    o[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [20 0 R] /D 21 0 R >> /AcroForm 22 0 R >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>";
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources 6 0 R /Contents 7 0 R >>";
    o[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources 6 0 R /Contents 8 0 R "
           "/Annots [10 0 R] >>";
    o[4] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 11 0 R >> >> "
           "/Contents 12 0 R /Annots [13 0 R 14 0 R] >>";
    o[5] = "<< /Note (a \\) 9 0 R endobj ( nested ) stream) /Font << /F1 11 0 R >> /XObject << /Outer 15 0 R "
           ">> /Properties << /L 20 0 R >> >>";
    o[6] = "<< /Length 16 0 R >>\nstream\n" + content_a + "\nendstream";
    o[7] = stream("BT /F1 24 Tf 20 250 Td (Page two) Tj ET /OC /L BDC 1 0 0 rg 20 20 100 100 re f EMC "
                  "0 0 1 rg 150 20 100 100 re f\n");
    o[8] = "<< /Hidden true >>";
    o[9] = "<< /Type /Annot /Subtype /Square /Rect [50 150 250 200] /F 4 /AP << /N 17 0 R >> /P 4 0 R >>";
    o[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    o[11] = stream("BT /F1 24 Tf 20 250 Td (Page three) Tj ET\n");
    o[12] = "<< /Type /Annot /Subtype /Widget /Parent 30 0 R /Rect [20 100 280 140] /F 4 /P 5 0 R "
            "/AP << /N 18 0 R >> >>";
    o[13] = "<< /Type /Annot /Subtype /Link /Rect [20 20 100 60] /Border [0 0 2] /C [0 1 0] "
            "/Dest [3 0 R /XYZ 0 300 0] /F 4 >>";
    o[14] =
        stream("q 0.5 0 0 0.5 0 0 cm /Inner Do Q 0 1 0 RG 5 w 10 10 280 280 re S\n",
               "/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /XObject << /Inner 19 0 R "
               ">> >>");
    o[15] = std::to_string(content_a.size());
    o[16] = stream("0 0 1 rg 0 0 200 50 re f BT 1 g /F1 12 Tf 5 20 Td (Note) Tj ET\n",
                   "/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources 6 0 R");
    o[17] =
        stream("/Tx BMC 0.9 g 0 0 260 40 re f BT /F1 14 Tf 5 12 Td 0 g (Field value) Tj ET EMC\n",
               "/Type /XObject /Subtype /Form /BBox [0 0 260 40] /Resources << /Font << /F1 11 0 R >> >>");
    o[18] = stream("1 0 1 rg 50 50 100 100 re f\n", "/Type /XObject /Subtype /Form /BBox [0 0 300 300]");
    o[19] = "<< /Type /OCG /Name (Hidden layer) >>";
    o[20] = "<< /OFF [20 0 R] /Order [20 0 R] >>";
    o[21] = "<< /Fields [30 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 11 0 R >> >> >>";
    o[29] = "<< /FT /Tx /T (name) /V (Field value) /Kids [13 0 R] /DA (/F1 12 Tf 0 g) >>";
    return o;
}

// `count` pages each naming the font of the last object and showing its number.
std::vector<std::string> long_objects(int count) {
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int p = 0; p < count; ++p) {
        kids += std::to_string(3 + 2 * p) + " 0 R ";
    }
    const int font = 3 + 2 * count;
    o.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (int p = 0; p < count; ++p) {
        o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 " +
                    std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(4 + 2 * p) + " 0 R >>");
        o.push_back(stream("BT /F1 20 Tf 10 40 Td (Page " + std::to_string(p + 1) + ") Tj ET\n"));
    }
    o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    return o;
}

// One page that names more objects than a run's reading lists.
std::vector<std::string> wide_objects() {
    const int extra = static_cast<int>(pdf::internal::max_listed_objects) + 1;
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
    std::string names;
    for (int i = 0; i < extra; ++i) {
        names += std::to_string(6 + i) + " 0 R ";
    }
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R /PieceInfo << /Extra [" +
                names + "] >> >>");
    o.push_back(stream("BT /F1 20 Tf 10 40 Td (Wide) Tj ET\n"));
    o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    for (int i = 0; i < extra; ++i) {
        o.push_back("<< /N " + std::to_string(i) + " >>");
    }
    return o;
}

// Leaves out of `object` (and the direct dictionaries and arrays within it) each entry whose value is an
// object `listed` does not hold: a reading of part of a file reads it as null, and qpdf leaves out of its
// text an entry whose value it has read as null.
void drop_unlisted(QPDFObjectHandle object, const pdf::internal::XRefTable& listed) {
    const auto unlisted = [&](QPDFObjectHandle value) {
        return value.isIndirect() && !listed.count(value.getObjGen());
    };
    if (object.isDictionary()) {
        for (const std::string& key : object.getKeys()) {
            QPDFObjectHandle value = object.getKey(key);
            if (unlisted(value)) {
                object.removeKey(key);
            } else if (!value.isIndirect()) {
                drop_unlisted(value, listed);
            }
        }
    } else if (object.isArray()) {
        for (QPDFObjectHandle item : object.aitems()) {
            if (!item.isIndirect()) {
                drop_unlisted(item, listed);
            }
        }
    }
}

// A copy's bytes without the /ID of its trailer, which qpdf makes anew for every file it writes.
std::string without_id(const std::string& copy) {
    return std::regex_replace(copy, std::regex("/ID \\[<[0-9a-f]*><[0-9a-f]*>\\]"), "");
}

long differing_pixels(const pdf::Raster& a, const pdf::Raster& b) {
    if (a.width != b.width || a.height != b.height) {
        return -1;
    }
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const pdf::Rgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    }
    return differing;
}

// Two pages (objects 3 and 4, under the catalog 1 and the tree 2), each `page` with {c} for its content
// stream (5 and 6, drawing `content`), and objects in object stream 20, deflated, `keys` more in its
// dictionary: `count` of them, `header` their numbers and offsets in `objects`. The cross-reference stream
// is object 21, the highest of the file.
std::string packed_pages(const std::string& name, const std::string& page, const std::string& content,
                         const std::string& header, const std::string& objects, int count,
                         const std::string& keys = "") {
    std::string file = "%PDF-1.7\n";
    std::vector<std::size_t> offsets(22, 0);
    const auto add = [&](int number, const std::string& text) {
        offsets[static_cast<std::size_t>(number)] = file.size();
        file += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int n = 3; n <= 4; ++n) {
        add(n, std::regex_replace(page, std::regex("\\{c\\}"), std::to_string(n + 2)));
    }
    for (int n = 5; n <= 6; ++n) {
        add(n, stream(content));
    }
    const std::string data = header + "\n" + objects;
    std::string deflated(compressBound(static_cast<uLong>(data.size())), '\0');
    uLongf length = static_cast<uLongf>(deflated.size());
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    deflated.resize(length);
    add(20, "<< /Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(header.size() + 1) +
                " " + keys + " /Filter /FlateDecode /Length " + std::to_string(deflated.size()) +
                " >>\nstream\n" + deflated + "\nendstream");
    std::set<int> held;
    std::istringstream numbers(header);
    for (long long number = 0, offset = 0; numbers >> number >> offset;) {
        held.insert(static_cast<int>(number));
    }
    offsets[21] = file.size();
    std::string rows;
    for (int n = 0, index = 0; n <= 21; ++n) {
        const int type = held.count(n) ? 2 : offsets[static_cast<std::size_t>(n)] ? 1 : 0;
        const std::size_t second = type == 2 ? 20 : offsets[static_cast<std::size_t>(n)];
        const int third = type == 2 ? index++ : n == 0 ? 65535 : 0;
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) {
            rows += static_cast<char>(second >> shift & 0xff);
        }
        rows += static_cast<char>(third >> 8 & 0xff);
        rows += static_cast<char>(third & 0xff);
    }
    file += "21 0 obj\n<< /Type /XRef /W [1 4 2] /Size 22 /Root 1 0 R /Length " +
            std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
            std::to_string(offsets[21]) + "\n%%EOF\n";
    const std::string path = out(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    return path;
}

} // namespace

TEST(PdfRenderRuns, PagesReadARunAtATimeShowAsTheWholeFileShowsThem) {
    const std::string shared = out("shared.pdf");
    write_raw_pdf(shared, shared_objects());
    const std::string packed = out("shared_object_streams.pdf");
    ASSERT_EQ(run("qpdf --object-streams=generate " + quoted(shared) + " " + quoted(packed)).code, 0);
    const std::string long_file = out("long.pdf");
    write_raw_pdf(long_file, long_objects(70));
    const std::string long_packed = out("long_object_streams.pdf");
    ASSERT_EQ(run("qpdf --object-streams=generate " + quoted(long_file) + " " + quoted(long_packed)).code, 0);
    const std::string tree = out("inherited_tree.pdf");
    write_raw_pdf(tree, inherited_tree_objects());
    const std::string tree_packed = out("inherited_tree_object_streams.pdf");
    ASSERT_EQ(run("qpdf --object-streams=generate " + quoted(tree) + " " + quoted(tree_packed)).code, 0);
    const std::string wide = out("wide.pdf");
    write_raw_pdf(wide, wide_objects());
    // A font with a keyword qpdf does not know, which it reads as a string with a word.
    std::vector<std::string> odd = long_objects(70);
    odd.back() = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Odd foo >>";
    const std::string doubtful = out("doubtful.pdf");
    write_raw_pdf(doubtful, odd);
    struct Case {
        std::string path;
        std::vector<int> pages; // in the order shown
        bool fewer;             // qpdf's reading lists fewer objects than the whole file's
        std::string text;       // of the first page shown
    };
    const std::vector<Case> cases = {
        {shared, {1, 2, 3, 2}, true, "Page one"},
        // Objects in object streams (the three pages reach them all, read from a stream of the reading's own
        // in place of the file's).
        {packed, {3, 1}, true, "Page three\nField value"},
        // Across the end of a run, back and forth.
        {long_file, {1, 65, 2, 70, 64}, true, "Page 1"},
        {long_packed, {70, 1}, true, "Page 70"},
        // Pages that take their boxes, turn and resources from the nodes above them (which the reading of a
        // run does not read), the file's and a node's own resources.
        {tree, {1, 65, 115, 120}, true, ""},
        {tree_packed, {120, 1}, true, ""},
        // Read whole: too many objects for a run, an object the reading is not sure of.
        {wide, {1}, false, "Wide"},
        {doubtful, {2, 1}, false, "Page 2"},
    };
    for (const Case& c : cases) {
        for (const bool in_memory : {false, true}) {
            SCOPED_TRACE(c.path + (in_memory ? " in memory" : " on disk"));
            pdf::PageRenderer runs, whole;
            runs.offer_bytes(c.path, offered(c.path, in_memory));
            for (const int page : c.pages) {
                SCOPED_TRACE(page);
                const auto size = whole.shown_size(c.path, page);
                ASSERT_TRUE(size.ok()) << size.status.message();
                const int w = static_cast<int>(std::lround(size.value.w)),
                          h = static_cast<int>(std::lround(size.value.h));
                const auto expected = whole.render(c.path, page, w, h);
                const auto got = runs.render(c.path, page, w, h);
                ASSERT_TRUE(expected.ok()) << expected.status.message();
                ASSERT_TRUE(got.ok()) << got.status.message();
                EXPECT_EQ(differing_pixels(got.value, expected.value), 0);
                EXPECT_TRUE(without_id(runs.copy_bytes()) == without_id(whole.copy_bytes()));
                const auto inks = runs.render(c.path, page, w / 4, h / 4, true);
                const auto whole_inks = whole.render(c.path, page, w / 4, h / 4, true);
                ASSERT_TRUE(inks.ok() && whole_inks.ok());
                EXPECT_EQ(differing_pixels(inks.value, whole_inks.value), 0);
                const pdf::Rect all{0, 0, size.value.w, size.value.h};
                EXPECT_EQ(runs.text(c.path, page, all).value, whole.text(c.path, page, all).value);
                const std::size_t listed = runs.listed_objects(c.path);
                if (c.fewer) {
                    EXPECT_LT(listed, whole.listed_objects(c.path));
                } else {
                    EXPECT_EQ(listed, whole.listed_objects(c.path));
                }
            }
            EXPECT_EQ(runs.text(c.path, c.pages.front(), pdf::Rect{0, 0, 300, 300}).value, c.text);
        }
    }
}

// qpdf reads the objects of a run that lie in object streams from the section's own stream, not from the
// file's (which it would inflate whole, every object in them parsed): each object it lists reads as the
// whole file's reading has it, a number, a keyword and strings that hold delimiters and keywords alike.
TEST(PdfRenderRuns, ObjectsInObjectStreamsReadAsTheWholeFileReadsThem) {
    std::vector<std::string> o = shared_objects();
    o[5] = "<< /Note (a \\) 9 0 R endobj ( nested ) stream endstream) /Font << /F1 11 0 R >> /XObject << "
           "/Outer 15 0 R >> /Properties << /L 20 0 R >> /Answer 16 0 R /Flag 24 0 R /Hex 25 0 R >>";
    o[23] = "true";
    o[24] = "<656E6473747265616D29>";
    const std::string plain = out("odd_objects.pdf");
    write_raw_pdf(plain, o);
    const std::string packed = out("odd_objects_object_streams.pdf");
    ASSERT_EQ(run("qpdf --object-streams=generate " + quoted(plain) + " " + quoted(packed)).code, 0);

    std::set<int> file_streams;
    {
        QPDF whole;
        whole.processFile(packed.c_str());
        for (const auto& [id, entry] : whole.getXRefTable()) {
            if (entry.getType() == 2) {
                file_streams.insert(entry.getObjStreamNumber());
            }
        }
    }
    ASSERT_FALSE(file_streams.empty());
    const pdf::internal::FileBytes bytes = offered(packed, true);
    ASSERT_TRUE(bytes.objects);
    for (const std::vector<int>& pages : std::vector<std::vector<int>>{{1}, {2, 3}, {1, 2, 3}}) {
        SCOPED_TRACE(pages.size());
        std::vector<QPDFObjGen> ids;
        for (const int page : pages) {
            ids.push_back((*bytes.plain_pages)[static_cast<std::size_t>(page) - 1]);
        }
        const auto tail =
            pdf::internal::xref_for_pages(*bytes.objects, bytes.data.get(), bytes.size, packed, ids);
        ASSERT_TRUE(tail);
        const std::string file = read_file(packed) + *tail;
        QPDF whole, part;
        whole.processFile(packed.c_str());
        part.setSuppressWarnings(true);
        part.processMemoryFile("part", file.data(), file.size());
        int in_streams = 0;
        const pdf::internal::XRefTable listed = part.getXRefTable();
        for (const auto& [id, entry] : listed) {
            if (entry.getType() == 2) {
                ++in_streams;
                EXPECT_EQ(file_streams.count(entry.getObjStreamNumber()), 0u) << id.unparse(' ');
            }
            if (static_cast<std::size_t>(id.getObj()) > whole.getObjectCount()) {
                continue; // the section's own
            }
            QPDFObjectHandle got = part.getObject(id), expected = whole.getObject(id);
            for (QPDFObjectHandle object : {got, expected}) {
                drop_unlisted(object.isStream() ? object.getDict() : object, listed);
            }
            if (expected.isStream()) {
                ASSERT_TRUE(got.isStream()) << id.unparse(' ');
                EXPECT_EQ(got.getDict().unparse(), expected.getDict().unparse()) << id.unparse(' ');
                EXPECT_EQ(got.getRawStreamData()->getSize(), expected.getRawStreamData()->getSize());
            } else {
                EXPECT_EQ(got.unparseResolved(), expected.unparseResolved()) << id.unparse(' ');
            }
        }
        EXPECT_GT(in_streams, 0);
        EXPECT_FALSE(part.anyWarnings());
    }
}

// A small file with one stray object numbered in the billions, added by an update: the viewer's way of
// showing page 1 (the import, then the renderer) takes no more memory than any small file.
TEST(PdfRenderRuns, AStrayObjectNumberedInTheBillionsShowsThePageInLittleMemory) {
    const std::string path = out("stray_number.pdf");
    write_raw_pdf(path, long_objects(1));
    std::string bytes = read_file(path);
    const std::size_t previous = bytes.rfind("\nxref\n") + 1;
    const std::size_t object = bytes.size();
    bytes += "1500000000 0 obj\n<< /Note (stray) >>\nendobj\n";
    const std::size_t xref = bytes.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", object);
    bytes += std::string("xref\n1500000000 1\n") + entry + "trailer\n<< /Size 1500000001 /Root 1 0 R /Prev " +
             std::to_string(previous) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(run("qpdf --check " + quoted(path)).code, 0);

    const int code = mergix_test::in_child_with_memory_limit(std::uint64_t(512) << 20, [&] {
        pdf::Document doc;
        doc.set_import_flags(pdf::import_as_page);
        if (!doc.create_new_pdf().ok() || !doc.open_import_file(path).status.ok() ||
            !doc.import_pdf_page(1).ok()) {
            return 1;
        }
        const auto picture = doc.render_page(doc.page_count(), 200, 100);
        return picture.ok() && picture.value.width == 200 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

// Objects a run's reading cannot take as they stand: the pages show as the whole file shows them, or the
// file is told damaged (for a stream's dictionary that qpdf reads with a word), never as something else.
TEST(PdfRenderRuns, ObjectsARunCannotTakeAsTheyStandShowAsTheWholeFileShowsThem) {
    const std::string content = "/GS1 gs 0 0 1 rg 20 20 60 60 re f";
    const std::string shared = "<< /ExtGState << /GS1 11 0 R >> >>\n<< /Type /ExtGState /ca 0.5 >>\n";
    const std::string shared_header = "10 0 11 " + std::to_string(shared.find('\n') + 1);
    const std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources 10 0 R /Contents ";
    // Two readings of object 10, the second (the last /First, which qpdf takes) less opaque.
    const std::string opaque = "<< /ExtGState << /GS1 << /ca 1 >> >> >>\n";
    const std::string twice = opaque + "<< /ExtGState << /GS1 << /ca 0.25 >> >> >>\n";
    struct Case {
        std::string path;
        bool damaged;
    };
    const std::vector<Case> cases = {
        // Objects the file lacks, numbered past its highest (21) as a run's own objects would be, and the
        // highest numbers there are.
        {packed_pages("past_highest.pdf", page + "[{c} 0 R 22 0 R 23 0 R] >>", content, shared_header, shared,
                      2),
         false},
        {packed_pages("past_all_numbers.pdf", page + "[{c} 0 R 2147483645 0 R 2147483647 0 R] >>", content,
                      shared_header, shared, 2),
         false},
        {packed_pages("first_twice.pdf", page + "{c} 0 R >>", content, "10 0", twice, 1,
                      "/First " + std::to_string(5 + opaque.size())),
         true},
    };
    for (const Case& c : cases) {
        for (const bool in_memory : {false, true}) {
            SCOPED_TRACE(c.path + (in_memory ? " in memory" : " on disk"));
            pdf::PageRenderer runs, whole;
            runs.offer_bytes(c.path, offered(c.path, in_memory));
            for (const int page_number : {2, 1}) {
                SCOPED_TRACE(page_number);
                const auto expected = whole.render(c.path, page_number, 100, 100);
                const auto got = runs.render(c.path, page_number, 100, 100);
                ASSERT_TRUE(expected.ok()) << expected.status.message();
                if (!got.ok()) {
                    // Told once: the pages are then read from the whole file.
                    EXPECT_TRUE(c.damaged && got.status.code == pdf::Code::damaged) << got.status.message();
                    continue;
                }
                EXPECT_EQ(differing_pixels(got.value, expected.value), 0);
                // Once told, the pages are copied one at a time.
                EXPECT_TRUE(c.damaged || without_id(runs.copy_bytes()) == without_id(whole.copy_bytes()));
            }
        }
    }
}

// Forty object streams, each a string of a million bytes in an array with a second object that begins inside
// it, all named by the one page: more than a run may copy from object streams, but each stream's objects well
// within what a reading of the whole file may hold, so that the page is shown, read from the whole file.
TEST(PdfRenderRuns, APageNamingMoreOfItsStreamsThanARunMayCopyIsShownFromTheWholeFile) {
    constexpr int streams = 40;
    const int contents = 4 + 2 * streams, first_stream = contents + 1, xref = first_stream + streams;
    std::string file = "%PDF-1.7\n";
    std::vector<std::string> rows(static_cast<std::size_t>(xref + 1), hostile_pdfs::xref_row(0, 0, 0));
    rows[0] = hostile_pdfs::xref_row(0, 0, 65535);
    const auto add = [&](int number, const std::string& text) {
        rows[static_cast<std::size_t>(number)] = hostile_pdfs::xref_row(1, file.size(), 0);
        file += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    };
    std::string names;
    for (int k = 0; k < streams; ++k) {
        names += std::to_string(4 + 2 * k) + " 0 R " + std::to_string(5 + 2 * k) + " 0 R ";
    }
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " + std::to_string(contents) +
               " 0 R /Names [" + names + "] >>");
    const std::string drawn = "0 0 1 rg 20 20 60 60 re f";
    add(contents, "<< /Length " + std::to_string(drawn.size()) + " >>\nstream\n" + drawn + "\nendstream");
    for (int k = 0; k < streams; ++k) {
        const int a = 4 + 2 * k, number = first_stream + k;
        const std::string header = std::to_string(a) + " 0 " + std::to_string(a + 1) + " 1 ";
        const std::string packed =
            hostile_pdfs::deflated(header + "[[(" + std::string(1000000, 'x') + ")]]\n");
        add(number, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
                        std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
                        "\nendstream");
        rows[static_cast<std::size_t>(a)] = hostile_pdfs::xref_row(2, static_cast<std::size_t>(number), 0);
        rows[static_cast<std::size_t>(a + 1)] =
            hostile_pdfs::xref_row(2, static_cast<std::size_t>(number), 1);
    }
    std::string table;
    for (const std::string& row : rows) {
        table += row;
    }
    const std::size_t at = file.size();
    table.replace(static_cast<std::size_t>(xref) * 7, 7, hostile_pdfs::xref_row(1, at, 0));
    file += hostile_pdfs::xref_stream_end(xref, xref + 1, table, at);
    const std::string path = out("streams_past_a_run.pdf");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    ASSERT_TRUE(pdftest::qpdf_clean(path));

    for (const bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory);
        pdf::PageRenderer runs, whole;
        runs.offer_bytes(path, offered(path, in_memory));
        const auto expected = whole.render(path, 1, 100, 100);
        const auto got = runs.render(path, 1, 100, 100);
        ASSERT_TRUE(expected.ok()) << expected.status.message();
        ASSERT_TRUE(got.ok()) << got.status.message();
        EXPECT_EQ(differing_pixels(got.value, expected.value), 0);
    }
}

// Objects of an object stream that all begin where one string of 8 MiB does, each copied whole for the
// page that names them all: the run tells the stream as too large, in little time and memory, where it (or
// a reading of the whole file) would hold more than a hundred megabytes of copies of the one string.
TEST(PdfRenderRuns, ObjectsThatOverlapInTheirStreamAreToldTooLargeInLittleMemory) {
    std::string header, names;
    for (int n = 7; n <= 19; ++n) {
        header += std::to_string(n) + " 0 ";
        names += "/P" + std::to_string(n) + " " + std::to_string(n) + " 0 R ";
    }
    const std::string path = packed_pages(
        "overlapping.pdf",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Properties << " + names +
            ">> >> /Contents {c} 0 R >>",
        "0 0 1 rg 20 20 60 60 re f", header, "(" + std::string(std::size_t(8) << 20, 'a') + ")\n", 13);
    for (const bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory);
        const int code = mergix_test::in_child_with_memory_limit(std::uint64_t(256) << 20, [&] {
            const auto began = std::chrono::steady_clock::now();
            pdf::PageRenderer runs;
            runs.offer_bytes(path, offered(path, in_memory));
            // Told for each page, not read whole after the first.
            for (const int page : {1, 2, 1}) {
                const auto picture = runs.render(path, page, 100, 100);
                const std::string told = picture.status.message();
                if (picture.ok() || told.find(pdf::internal::object_stream_too_large) == std::string::npos ||
                    runs.listed_objects(path) != 0) {
                    return 1;
                }
            }
            return std::chrono::steady_clock::now() - began < std::chrono::seconds(30) ? 0 : 2;
        });
        EXPECT_EQ(code, 0);
    }
}
