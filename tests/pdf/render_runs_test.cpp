// Pages of a file whose page tree the import listed plainly are rendered from qpdf's reading of the objects
// their run of pages reaches: the pictures and the text are those of a reading of the whole file.
#include "pdf/document.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/render.h"
#include "pdf_tools.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <qpdf/QPDF.hh>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace pdftest;

namespace {

std::string out(const std::string& name) {
    return mergix_test::output_path("render_runs/" + name);
}

// The file at `path` as the import offers it to the renderer: its pages listed and, as none inherits,
// where its objects lie; `in_memory`, with the whole file read, as the import holds a small file.
pdf::internal::FileBytes offered(const std::string& path, bool in_memory) {
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    pdf::internal::ObjectStreamLimit limit(qpdf, table);
    auto plain = pdf::internal::plain_page_list(qpdf, table, nullptr, 0, path, limit);
    pdf::internal::FileBytes bytes;
    if (!plain || plain->inherit) {
        ADD_FAILURE() << path << " is not listed plainly";
        return bytes;
    }
    auto ids = std::make_shared<std::vector<QPDFObjGen>>(std::move(plain->pages));
    std::error_code ec;
    bytes.size = std::filesystem::file_size(path, ec);
    bytes.modified = std::filesystem::last_write_time(path, ec);
    bytes.pages_inherit = false;
    if (in_memory) {
        const std::string whole = read_file(path);
        auto data = std::make_shared<char[]>(whole.size());
        std::copy(whole.begin(), whole.end(), data.get());
        bytes.data = std::move(data);
    }
    bytes.objects = pdf::internal::ObjectIndex::make(table, qpdf.getTrailer(), *ids);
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
