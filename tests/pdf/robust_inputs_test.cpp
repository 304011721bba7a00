// Damaged and hostile inputs: PDFs and images made here, then cut, flipped, zeroed and edited into every
// kind of nonsense a customer's file can hold. Each case runs in a child process under a time limit and is
// driven through every engine call that reads an input; every call must come back with a status, no crash,
// no hang, no escaping exception. An output that close_file reports written must pass qpdf --check; after
// a failed close nothing stands under the target's name.
#include "media_test_support.h"
#include "pdf/document.h"
#include "pdf_tools.h"
#include "support/hang_limit.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using mergix_test::output_path;
using pdf::Code;

namespace {

// Seconds one case may take before it counts as hanging: the slowest take a few seconds alone.
constexpr int case_time_limit = static_cast<int>(mergix_test::hang_limit_seconds(4));

// A fixed-seed generator with the same sequence on every platform.
struct SplitMix {
    // The generator's whole memory. Two generators made from one seed give one sequence, so the
    // seeded damage below falls on the same places of the same input in every run.
    std::uint64_t state;
    // Steps the state by a fixed odd constant and scrambles a copy of it, so the mixing never
    // feeds back into the state. The arithmetic is unsigned and wraps by definition, which keeps
    // the sequence independent of the platform.
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives a number from 0 to n - 1. For n = 0 it returns 0 instead of dividing by zero, and that
    // 0 is not a valid index, so a caller that picks a byte needs a non-empty buffer.
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

// Decides two things in run_cases: the extension of the input file (.pdf or .img) and which drive
// function the child runs.
enum class Kind { pdf, image };

// One input to try. The name becomes the file name of the input and of the output in the shared
// case folder, so it must be unique there: cases run side by side, and two of one name would
// overwrite each other's files.
struct Case {
    std::string name;
    Kind kind = Kind::pdf;
    std::string bytes;
};

// ---- Fixtures --------------------------------------------------------------------------------------

std::string deflated(const std::string& data) {
    // compressBound gives the most that any input of this size can need, so compress2 has enough
    // room. It reads size as the room available and writes the true length back into it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    // Cuts off the unused rest of the buffer. Without this the stream would carry zero bytes after
    // its data, and every /Length taken from it would count them.
    packed.resize(size);
    return packed;
}

// A PDF text from its objects (object n is objects[n - 1]) with a correct cross-reference table.
std::string raw_pdf(const std::vector<std::string>& objects,
                    const std::string& trailer_extra = " /Root 1 0 R") {
    // The second line is a comment of four bytes above 127, the usual sign that a PDF holds binary
    // data. Together the two lines take 15 bytes, so object 1 starts at offset 15.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Noted before the object's text is added, so the offset points at the first digit of "n 0
        // obj", as a cross-reference entry must.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The section has one entry more than there are objects, because entry 0 is the head of the
    // free list: 15 objects give "0 16".
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::size_t o : offsets) {
        // An entry has to be exactly 20 bytes, since readers find entry n by multiplying: 10
        // digits, a space, 5 digits, a space, the letter, a space and the line end. Object 1
        // becomes "0000000015 00000 n ".
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + trailer_extra + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Builds a stream whose /Length is true: it counts the data alone and not the line end before
// endstream. The extra entries need a leading space of their own. Cases that want a false length
// write the stream text themselves instead of calling this.
std::string stream_object(const std::string& data, const std::string& entries = "") {
    return "<<" + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Two pages: text in a font, an image, an ExtGState, a link, a text field with its appearance, an outline
// of two levels; page 2 turned by /Rotate 90; media and crop boxes inherited from the page tree.
std::vector<std::string> rich_objects() {
    // Sixteen pixels of three bytes give 48 bytes, which is what the 4 x 4 /DeviceRGB image with 8
    // bits a component in object 6 declares.
    std::string pixels;
    for (int i = 0; i < 16; ++i) {
        pixels += {static_cast<char>(i * 16), static_cast<char>(255 - i * 16), static_cast<char>(i * 7)};
    }
    // The position in this list is the object's number less one, and references are written as
    // plain numbers. Inserting an object anywhere but at the end would shift them all, along with
    // objects[5] and the swapped pairs in pdf_cases.
    return {
        /* 1 */ "<< /Type /Catalog /Pages 2 0 R /Outlines 11 0 R /AcroForm << /Fields [9 0 R] /DA (/F1 0 Tf "
                "0 g) "
                "/DR << /Font << /F1 4 0 R >> >> >> >>",
        /* 2 */
        "<< /Type /Pages /Kids [3 0 R 14 0 R] /Count 2 /MediaBox [0 0 612 792] /CropBox [10 10 600 780] >>",
        /* 3 */
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> /XObject << /Im1 6 0 R >> "
        "/ExtGState << /G1 7 0 R >> >> /Contents 5 0 R /Annots [8 0 R 9 0 R] >>",
        /* 4 */ "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        /* 5 */
        stream_object(
            "BT /F1 24 Tf 72 700 Td (Hello robust world) Tj ET\nq /G1 gs 100 0 0 100 72 500 cm /Im1 Do "
            "Q\n0 0 1 rg 72 400 100 50 re f\n"),
        /* 6 */
        stream_object(deflated(pixels), " /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace "
                                        "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"),
        /* 7 */ "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>",
        /* 8 */
        "<< /Type /Annot /Subtype /Link /Rect [72 690 300 720] /Border [0 0 0] /Dest [14 0 R /Fit] >>",
        /* 9 */
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (customer) /V (Smith) /Rect [72 300 300 330] /P 3 0 R "
        "/F 4 /AP << /N 10 0 R >> >>",
        /* 10 */
        stream_object(
            "/Tx BMC BT /F1 12 Tf 2 8 Td (Smith) Tj ET EMC",
            " /Type /XObject /Subtype /Form /BBox [0 0 228 30] /Resources << /Font << /F1 4 0 R >> >>"),
        /* 11 */ "<< /Type /Outlines /First 12 0 R /Last 12 0 R /Count 2 >>",
        /* 12 */
        "<< /Title (Second page) /Parent 11 0 R /Dest [14 0 R /Fit] /First 13 0 R /Last 13 0 R /Count 1 >>",
        /* 13 */ "<< /Title (First page) /Parent 12 0 R /Dest [3 0 R /XYZ 0 792 0] >>",
        /* 14 */
        "<< /Type /Page /Parent 2 0 R /Rotate 90 /Resources << /Font << /F1 4 0 R >> >> /Contents 15 0 R >>",
        /* 15 */
        stream_object(deflated("BT /F1 30 Tf 100 300 Td (Turned page) Tj ET"), " /Filter /FlateDecode"),
    };
}

// The same file rewritten by qpdf with object streams and a cross-reference stream.
std::string with_object_streams(const std::string& pdf_bytes) {
    QPDF q;
    // qpdf reads from the caller's memory without taking a copy, so pdf_bytes has to stay alive
    // until the write below is done.
    q.processMemoryFile("rich", pdf_bytes.data(), pdf_bytes.size());
    QPDFWriter w(q);
    w.setOutputMemory();
    // With object streams most dictionaries sit compressed inside a few streams. A single flipped
    // byte there can damage many objects at once, and the cross-reference data is itself a
    // compressed stream, so the damage meets other code than in the plain file.
    w.setObjectStreamMode(qpdf_o_generate);
    w.setCompressStreams(true);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    // Copied by length, as the file holds zero bytes that would end a C string.
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// One page with the given page dictionary entries and page tree.
std::string one_page(const std::string& page_entries, const std::string& pages_entries = "",
                     const std::vector<std::string>& more = {},
                     const std::string& content = "BT /F1 24 Tf 72 700 Td (One page) Tj ET") {
    // Objects 1 to 5 are fixed: catalog, page tree, page, font, content. There is no media box
    // unless the caller puts one in the page or the page tree, so a case can leave it out on
    // purpose.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1" + pages_entries + " >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R" + page_entries +
            " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream_object(content),
    };
    // The caller's own objects start at number 6, which is why the cases refer to 6 0 R, 7 0 R and
    // so on.
    objects.insert(objects.end(), more.begin(), more.end());
    return raw_pdf(objects);
}

// Changes the first match and returns the text as it was when there is none, so the pattern must
// match the built text to the letter. On a finished file the cross-reference table is not
// recomputed: turning "[3 0 R]" into "[2 0 R 3 0 R]" moves everything behind it by 6 bytes, and
// the reader then has stale offsets to cope with as well. An edit of equal length leaves the table
// exact.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Generic damage of a file: cut at many places, bytes flipped, ranges zeroed.
void add_damaged(std::vector<Case>& cases, const std::string& base_name, Kind kind, const std::string& bytes,
                 std::uint64_t seed, int cuts, int flips, int zeros) {
    // Each call has a generator of its own, so adding cases for one base file does not change the
    // damage done to another. The bytes must not be empty, since a flip needs a byte to change.
    SplitMix rng{seed};
    for (int i = 1; i <= cuts; ++i) {
        // Spreads the cuts evenly and leaves out both ends: 3 cuts of a 1000-byte file fall at
        // 250, 500 and 750. The offset goes into the case's name.
        const std::size_t at = bytes.size() * i / (cuts + 1);
        cases.push_back({base_name + "_cut" + std::to_string(at), kind, bytes.substr(0, at)});
    }
    for (int i = 0; i < flips; ++i) {
        std::string b = bytes;
        const int count = 1 + static_cast<int>(rng.below(8));
        for (int k = 0; k < count; ++k) {
            // The mask runs from 1 to 255 and is never 0, so each step really changes its byte.
            // The right side of an assignment is evaluated first, so the mask is drawn before the
            // position; splitting the line the other way round would give different files.
            b[rng.below(b.size())] ^= static_cast<char>(1 + rng.below(255));
        }
        cases.push_back({base_name + "_flip" + std::to_string(i), kind, b});
    }
    for (int i = 0; i < zeros; ++i) {
        std::string b = bytes;
        const std::size_t at = rng.below(b.size());
        // Between 1 and 64 bytes, clipped at the end of the file: with 100 bytes and a start at
        // 90, at most 10 are zeroed.
        const std::size_t n = std::min(b.size() - at, 1 + rng.below(64));
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at),
                  b.begin() + static_cast<std::ptrdiff_t>(at + n), '\0');
        cases.push_back({base_name + "_zero" + std::to_string(i), kind, b});
    }
}

std::vector<Case> pdf_cases() {
    std::vector<Case> cases;
    const std::string rich = raw_pdf(rich_objects());
    const std::string packed = with_object_streams(rich);
    // The undamaged files run too. They show that a problem reported for a damaged one comes from
    // the damage and not from the fixture.
    cases.push_back({"rich", Kind::pdf, rich});
    cases.push_back({"packed", Kind::pdf, packed});
    // Seed 1, then 24 cuts, 40 flipped files and 16 zeroed ones: 80 cases from this one base.
    add_damaged(cases, "rich", Kind::pdf, rich, 1, 24, 40, 16);
    add_damaged(cases, "packed", Kind::pdf, packed, 2, 24, 40, 16);

    // An image whose filter is no name.
    {
        std::vector<std::string> objects = rich_objects();
        // objects[5] is object 6, the image. The edit is made before raw_pdf computes the offsets,
        // so the table is right and the string in place of a name is the one thing wrong.
        objects[5] = replaced(objects[5], "/Filter /FlateDecode", "/Filter (FlateDecode)");
        cases.push_back({"image_filter_not_name", Kind::pdf, raw_pdf(objects)});
    }

    // Object headers swapped: the cross-reference table points every number at another object.
    const std::pair<int, int> swaps[] = {{3, 5}, {2, 3}, {4, 6}, {7, 9}, {12, 13}, {14, 15}, {10, 14}};
    for (const auto& [a, b] : swaps) {
        std::string bytes = rich;
        // The line end in front belongs to the pattern: without it "4 0 obj" would also be found
        // inside "14 0 obj".
        const std::string ha = "\n" + std::to_string(a) + " 0 obj", hb = "\n" + std::to_string(b) + " 0 obj";
        // Both places are looked up before either is changed. This works because the two numbers
        // of each pair have the same count of digits: the first replacement then moves nothing,
        // and the table's offsets still hit a header, though the wrong one.
        const auto pa = bytes.find(ha), pb = bytes.find(hb);
        bytes.replace(pa, ha.size(), hb);
        bytes.replace(pb, hb.size(), ha);
        cases.push_back({"swap_" + std::to_string(a) + "_" + std::to_string(b), Kind::pdf, bytes});
    }

    // Stream lengths that lie, and filters that cannot be undone.
    const std::string content = "BT /F1 24 Tf 72 700 Td (One page) Tj ET";
    // Puts the given text in as object 5 without touching it, so its /Length and /Filter may say
    // anything while the table stays right. The page names the stream twice in its /Contents
    // array, so the damaged stream is also met a second time and joined with itself.
    auto with_content = [&](const std::string& stream_text, const std::vector<std::string>& more = {}) {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
            "/Contents [5 0 R 5 0 R] >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            stream_text,
        };
        objects.insert(objects.end(), more.begin(), more.end());
        return raw_pdf(objects);
    };
    // The content is 39 bytes long. A /Length of 4000 points past the end of the whole file, and 5
    // ends the data inside the font's name, at "BT /F". For the huge predictor one row would be
    // 2147483647 x 255 x 2 bytes, over a terabyte, which no 32-bit size can hold.
    const std::pair<const char*, std::string> lengths[] = {
        {"length_long", "<< /Length 4000 >>\nstream\n" + content + "\nendstream"},
        {"length_short", "<< /Length 5 >>\nstream\n" + content + "\nendstream"},
        {"length_zero", "<< /Length 0 >>\nstream\n" + content + "\nendstream"},
        {"length_negative", "<< /Length -7 >>\nstream\n" + content + "\nendstream"},
        {"length_huge", "<< /Length 999999999999999 >>\nstream\n" + content + "\nendstream"},
        {"length_missing_object", "<< /Length 99 0 R >>\nstream\n" + content + "\nendstream"},
        {"length_not_a_number", "<< /Length (forty) >>\nstream\n" + content + "\nendstream"},
        {"length_no_endstream", "<< /Length 4000 >>\nstream\n" + content},
        {"filter_not_deflated", stream_object(content, " /Filter /FlateDecode")},
        {"filter_unknown", stream_object(content, " /Filter /NoSuchDecode")},
        {"filter_lzw_junk", stream_object(content, " /Filter /LZWDecode")},
        {"filter_dct_content", stream_object(content, " /Filter /DCTDecode")},
        {"filter_predictor_huge",
         stream_object(deflated(content), " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns "
                                          "2147483647 /Colors 255 /BitsPerComponent 16 >>")},
        {"filter_predictor_zero",
         stream_object(deflated(content),
                       " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >>")},
        {"filter_chain", stream_object(
                             content, " /Filter [" +
                                          [] {
                                              // Three thousand filters on one stream, each of
                                              // which a reader would have to set up in turn: a
                                              // test of depth and time, not of the data.
                                              std::string f;
                                              for (int i = 0; i < 3000; ++i)
                                                  f += "/ASCIIHexDecode ";
                                              return f;
                                          }() +
                                          "]")},
    };
    for (const auto& [name, text] : lengths) {
        cases.push_back({name, Kind::pdf, with_content(text)});
    }

    // Page trees that loop, lie about their size or are missing.
    cases.push_back({"pages_self_kid", Kind::pdf, one_page("", " /MediaBox [0 0 612 792]")});
    // The tree node becomes its own first kid, ahead of the real page. A walk that does not
    // remember the nodes it has passed would go down forever and not reach page 3.
    cases.back().bytes = replaced(cases.back().bytes, "/Kids [3 0 R]", "/Kids [2 0 R 3 0 R]");
    // Node 2 has node 6 as its kid, and node 6 has node 2 again before the page. Checking a node
    // against itself does not find this loop; the whole path has to be known. The edit keeps the
    // length, so the offsets stay exact.
    cases.push_back({"pages_two_node_loop", Kind::pdf,
                     replaced(one_page(" /MediaBox [0 0 612 792]", "",
                                       {"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] /Count 1 >>"}),
                              "/Kids [3 0 R]", "/Kids [6 0 R]")});
    // The loop lies on the way up: the page's parent is node 6, which is its own parent. As
    // nothing here gives a media box, a search for an inherited one climbs from 6 to 6 without end
    // unless it is bounded.
    cases.push_back({"page_parent_loop", Kind::pdf,
                     replaced(one_page("", "", {"<< /Type /Pages /Parent 6 0 R /Kids [3 0 R] /Count 1 >>"}),
                              "/Parent 2 0 R /Resources", "/Parent 6 0 R /Resources")});
    // One page object listed twice under a /Count of 1, so the count in the file and the number of
    // kids disagree.
    cases.push_back({"page_twice", Kind::pdf,
                     replaced(one_page(" /MediaBox [0 0 612 792]"), "/Kids [3 0 R]", "/Kids [3 0 R 3 0 R]")});
    // Object 3 keeps its page entries but is now typed as a tree node that lists itself, so
    // neither its type nor its kids lead to a proper leaf.
    cases.push_back({"page_is_its_own_kid", Kind::pdf,
                     replaced(one_page(" /MediaBox [0 0 612 792] /Kids [3 0 R]"), "/Type /Page /Parent",
                              "/Type /Pages /Parent")});
    cases.push_back({"kids_not_references", Kind::pdf,
                     replaced(one_page(""), "/Kids [3 0 R]", "/Kids [1 (two) null /Three]")});
    cases.push_back({"kids_not_array", Kind::pdf, replaced(one_page(""), "/Kids [3 0 R]", "/Kids 3 0 R")});
    // The tree still holds one page while /Count gives the largest int, a number past 64 bits, a
    // negative one, a form PDF has no syntax for, and a string. A count taken on trust would size
    // a buffer or a loop by it.
    for (const char* count : {"2147483647", "99999999999999999999999", "-1", "1e30", "(many)"}) {
        cases.push_back({std::string("count_") + count, Kind::pdf,
                         replaced(one_page(""), "/Count 1", std::string("/Count ") + count)});
    }
    {
        std::string no_root = one_page("");
        no_root = replaced(no_root, " /Root 1 0 R", "");
        cases.push_back({"root_missing", Kind::pdf, no_root});
        cases.push_back({"root_dangling", Kind::pdf, replaced(one_page(""), "/Root 1 0 R", "/Root 77 0 R")});
        // Object 4 is the font, so /Root does lead to a dictionary, but to one with no /Pages in
        // it.
        cases.push_back(
            {"root_not_dictionary", Kind::pdf, replaced(one_page(""), "/Root 1 0 R", "/Root 4 0 R")});
        // The misspelt key has the same length as the real one, so the table stays right and the
        // missing page tree is the whole damage.
        cases.push_back(
            {"catalog_without_pages", Kind::pdf, replaced(one_page(""), "/Pages 2 0 R", "/Pagez 2 0 R")});
        cases.push_back(
            {"pages_not_dictionary", Kind::pdf, replaced(one_page(""), "/Pages 2 0 R", "/Pages 42")});
        cases.push_back({"empty_file", Kind::pdf, ""});
        cases.push_back({"header_only", Kind::pdf, "%PDF-1.7\n"});
        cases.push_back({"header_then_junk", Kind::pdf, "%PDF-1.4\n" + std::string(3000, 'x') + "\n%%EOF"});
        // The digits are put in front of the true offset: 650 would become 99999650, far behind
        // the end of the file.
        cases.push_back(
            {"startxref_past_end", Kind::pdf, replaced(one_page(""), "startxref\n", "startxref\n99999")});
    }

    // Deep nesting: page trees, arrays and dictionaries, reference chains, forms drawing themselves.
    for (const int depth : {600, 5000, 50000}) {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
        // A chain of nodes with one kid each, numbered from 2. For a depth of 600 the nodes are
        // objects 2 to 601, the page is 602 and its content 603. Code that descends or climbs by
        // recursion uses one stack frame for each level.
        const int first = 2, last = first + depth - 1;
        for (int n = first; n <= last; ++n) {
            const std::string parent = n == first ? "" : " /Parent " + std::to_string(n - 1) + " 0 R";
            const int kid = n == last ? last + 1 : n + 1;
            objects.push_back("<< /Type /Pages" + parent + " /Kids [" + std::to_string(kid) +
                              " 0 R] /Count 1 >>");
        }
        objects.push_back("<< /Type /Page /Parent " + std::to_string(last) +
                          " 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(last + 2) + " 0 R >>");
        objects.push_back(stream_object("0 0 1 rg 10 10 50 50 re f"));
        cases.push_back({"deep_page_tree_" + std::to_string(depth), Kind::pdf, raw_pdf(objects)});
    }
    for (const int depth : {400, 20000}) {
        // /Deep is no key of a page dictionary, so the nested value has no meaning for the page.
        // It is met by whatever parses, copies or writes the dictionary, and that is where a
        // recursion could run out of stack.
        cases.push_back({"deep_array_" + std::to_string(depth), Kind::pdf,
                         one_page(" /MediaBox [0 0 612 792] /Deep " + std::string(depth, '[') + "1" +
                                  std::string(depth, ']'))});
        std::string dict;
        for (int i = 0; i < depth; ++i)
            dict += "<< /A ";
        dict += "1";
        for (int i = 0; i < depth; ++i)
            dict += " >>";
        cases.push_back({"deep_dict_" + std::to_string(depth), Kind::pdf,
                         one_page(" /MediaBox [0 0 612 792] /Deep " + dict)});
        // The same nesting inside a content stream, where it is met by the reader of operators and
        // not by the parser of objects.
        cases.push_back(
            {"deep_content_" + std::to_string(depth), Kind::pdf,
             with_content(stream_object("BT /F1 12 Tf 72 700 Td " + std::string(depth, '[') + "(x)" +
                                        std::string(depth, ']') + " TJ ET " + std::string(depth, 'q') + " " +
                                        std::string(depth, 'Q')))});
    }
    {
        // Object 6 is a reference to 7, 7 to 8 ... and the last is the media box.
        std::vector<std::string> chain;
        // Objects 6 to 5005 each hold nothing but a reference to the next, and object 5006 holds
        // the box. Following the chain is correct but long; a limit on the steps must end in a
        // status or a fallback.
        const int length = 5000;
        for (int i = 0; i < length; ++i)
            chain.push_back(std::to_string(7 + i) + " 0 R");
        chain.push_back("[0 0 612 792]");
        cases.push_back({"reference_chain", Kind::pdf, one_page(" /MediaBox 6 0 R", "", chain)});
        // Object 6 is a reference to 7 and 7 one to 6, so the box and the rotation both resolve to
        // nothing, however long they are followed.
        cases.push_back({"reference_loop", Kind::pdf,
                         one_page(" /MediaBox 6 0 R /Rotate 7 0 R", "", {"7 0 R", "6 0 R"})});
        // The form's own resources name the form itself as /X1, and its content draws /X1 first.
        // Nothing in the file ends the descent, so whatever runs the content needs its own limit
        // on depth.
        cases.push_back(
            {"form_draws_itself", Kind::pdf,
             replaced(one_page(" /MediaBox [0 0 612 792]", "",
                               {stream_object("/X1 Do 0 0 1 rg 0 0 10 10 re f",
                                              " /Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                              "/Resources << /XObject << /X1 6 0 R >> >>")},
                               "/X1 Do /X1 Do"),
                      "/Resources << /Font << /F1 4 0 R >> >>",
                      "/Resources << /XObject << /X1 6 0 R >> >>")});
        std::vector<std::string> forms;
        const int nested = 3000;
        for (int i = 0; i < nested; ++i) {
            const bool last = i + 1 == nested;
            // Form i is object 6 + i and finds the next one, object 7 + i, under /X in its own
            // resources. The last, object 3005, has no resources and paints a rectangle. There is
            // no loop here, so a check for repeated objects does not stop the descent; a limit on
            // depth has to.
            const std::string entries =
                " /Type /XObject /Subtype /Form /BBox [0 0 100 100]" +
                (last ? std::string()
                      : " /Resources << /XObject << /X " + std::to_string(7 + i) + " 0 R >> >>");
            forms.push_back(stream_object(last ? "0 0 1 rg 0 0 10 10 re f" : "/X Do", entries));
        }
        // The page's content is a single /X Do, and its resources are swapped for ones where /X is
        // object 6, the outermost form.
        const std::string bytes =
            replaced(one_page(" /MediaBox [0 0 612 792]", "", forms, "/X Do"),
                     "/Resources << /Font << /F1 4 0 R >> >>", "/Resources << /XObject << /X 6 0 R >> >>");
        cases.push_back({"forms_nested_deep", Kind::pdf, bytes});
        // Outlines and fields that loop.
        cases.push_back(
            {"outline_loop", Kind::pdf,
             replaced(
                 one_page(" /MediaBox [0 0 612 792]", "",
                          {"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
                           "<< /Title (loop) /Parent 6 0 R /Next 7 0 R /Prev 7 0 R /First 7 0 R /Last 7 0 R "
                           "/Count 3 /Dest [3 0 R /Fit] >>"}),
                 "/Pages 2 0 R", "/Pages 2 0 R /Outlines 6 0 R")});
        // Object 6 is a kid of 7 and also its parent. A full field name is put together by
        // climbing the parents, which here alternate between 6 and 7 with no top.
        cases.push_back(
            {"field_parent_loop", Kind::pdf,
             replaced(
                 one_page(
                     " /MediaBox [0 0 612 792] /Annots [6 0 R]", "",
                     {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Parent 7 0 R /Rect [0 0 10 10] >>",
                      "<< /T (b) /Parent 6 0 R /Kids [6 0 R] >>"}),
                 "/Pages 2 0 R", "/Pages 2 0 R /AcroForm << /Fields [7 0 R] >>")});
        // In the array stand a number, a string, null, the page tree node and a nested array: five
        // entries, none of them an annotation.
        cases.push_back({"annots_not_dictionaries", Kind::pdf,
                         one_page(" /MediaBox [0 0 612 792] /Annots [1 (x) null 2 0 R [3 0 R]]")});
        // Both ways to name a link's target are unusable at once: the action's /D is a number and
        // /Dest is an empty array, so code that reads the first element finds none.
        cases.push_back(
            {"link_dest_junk", Kind::pdf,
             one_page(
                 " /MediaBox [0 0 612 792] /Annots [6 0 R]", "",
                 {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D 42 >> /Dest [] >>"})});
        // The resources name themselves twice, once under a key of no meaning and once as
        // /XObject. Code that goes through the XObjects finds the resource dictionary's own keys
        // in place of images and forms.
        cases.push_back({"resources_loop", Kind::pdf,
                         replaced(one_page(" /MediaBox [0 0 612 792]", "",
                                           {"<< /Font << /F1 4 0 R >> /Self 6 0 R /XObject 6 0 R >>"}),
                                  "/Resources << /Font << /F1 4 0 R >> >>", "/Resources 6 0 R")});
        // Of the five entries one, 5 0 R, is a stream. The others are the catalog, the font, a
        // string and an object that does not exist.
        cases.push_back({"contents_junk", Kind::pdf,
                         replaced(one_page(" /MediaBox [0 0 612 792]"), "/Contents 5 0 R",
                                  "/Contents [1 0 R 4 0 R (x) 5 0 R 99 0 R]")});
    }

    // Names holding '#', as an escape and stray.
    cases.push_back({"name_with_hash_escape", Kind::pdf,
                     replaced(one_page(" /MediaBox [0 0 612 792] /Extra#23Key /Value#23One", "", {},
                                       "BT /F#231 24 Tf 72 700 Td (x) Tj ET"),
                              "/Font << /F1 4 0 R >>", "/Font << /F#231 4 0 R >>")});
    // In the key, "#or" is no pair of hex digits. In the value, "#ce" is one and reads as the byte
    // CE, so the two names take different ways through the decoding.
    cases.push_back(
        {"name_with_stray_hash", Kind::pdf, one_page(" /MediaBox [0 0 612 792] /Co#orSpace /Dev#ceRGB")});

    // Boxes and rotations that are not numbers, not finite or absurd.
    const std::string digits400 = "1" + std::string(400, '0') + ".0";
    // This is 10 to the power -321: a double can still hold it, with most of its precision gone,
    // and a float makes it 0. digits400 is 10 to the power 400, beyond the largest double of about
    // 1.8e308, so it reads as infinity or fails to convert.
    const std::string tiny = "0." + std::string(320, '0') + "1";
    // The entries go in before the offsets are computed, so each file is sound apart from the
    // value named. The rotations stand right at the borders of the integer types: 2147483648 is
    // one above the largest int, -2147483649 one below the smallest, and 9223372036854775807 the
    // largest 64-bit value.
    const std::pair<const char*, std::string> boxes[] = {
        {"media_names", " /MediaBox [0 0 /Wide (tall)]"},
        {"media_three", " /MediaBox [0 0 612]"},
        {"media_nan", " /MediaBox [0 0 nan inf]"},
        {"media_exponent", " /MediaBox [0 0 1e400 792]"},
        {"media_400_digits", " /MediaBox [0 0 " + digits400 + " 792]"},
        {"media_400_digits_negative", " /MediaBox [-" + digits400 + " 0 612 792]"},
        {"media_tiny", " /MediaBox [0 0 " + tiny + " 792]"},
        {"media_tiny_both", " /MediaBox [0 0 " + tiny + " " + tiny + "]"},
        {"media_huge", " /MediaBox [0 0 1000000000000000000000000000000 1000000000000000000000000000000]"},
        {"media_huge_int", " /MediaBox [0 0 99999999999999999999999999 792]"},
        {"media_empty", " /MediaBox [0 0 0 0]"},
        {"media_reversed", " /MediaBox [612 792 0 0]"},
        {"media_string", " /MediaBox (A4)"},
        {"crop_nan", " /MediaBox [0 0 612 792] /CropBox [nan 0 612 792]"},
        {"crop_huge", " /MediaBox [0 0 612 792] /CropBox [0 0 " + digits400 + " " + digits400 + "]"},
        {"crop_tiny", " /MediaBox [0 0 612 792] /CropBox [0 0 " + tiny + " 1]"},
        {"crop_outside", " /MediaBox [0 0 612 792] /CropBox [5000 5000 6000 6000]"},
        {"bleed_junk", " /MediaBox [0 0 612 792] /BleedBox [/a /b] /TrimBox 5 /ArtBox [1 2 3 4 5]"},
        {"rotate_45", " /MediaBox [0 0 612 792] /Rotate 45"},
        {"rotate_real_huge", " /MediaBox [0 0 612 792] /Rotate 1000000000000000000000000000000.0"},
        {"rotate_400_digits", " /MediaBox [0 0 612 792] /Rotate " + digits400},
        {"rotate_int_over", " /MediaBox [0 0 612 792] /Rotate 2147483648"},
        {"rotate_int_under", " /MediaBox [0 0 612 792] /Rotate -2147483649"},
        {"rotate_long_max", " /MediaBox [0 0 612 792] /Rotate 9223372036854775807"},
        {"rotate_long_over", " /MediaBox [0 0 612 792] /Rotate 99999999999999999999"},
        {"rotate_real", " /MediaBox [0 0 612 792] /Rotate 90.0"},
        {"rotate_text", " /MediaBox [0 0 612 792] /Rotate (ninety)"},
        {"rotate_exponent", " /MediaBox [0 0 612 792] /Rotate 1e30"},
    };
    for (const auto& [name, entries] : boxes) {
        cases.push_back({name, Kind::pdf, one_page(entries)});
    }
    // Here the bad values stand on the page tree node and reach the page by inheritance, which is
    // looked up in a different place from the page's own entries.
    cases.push_back(
        {"inherited_media_huge", Kind::pdf,
         one_page("", " /MediaBox [0 0 " + digits400 + " 792] /Rotate 1000000000000000000000000000000.0")});

    // Encryption: a file readable with the empty password, damaged; an encryption dictionary that lies.
    {
        QPDF q;
        q.processMemoryFile("rich", rich.data(), rich.size());
        QPDFWriter w(q);
        w.setOutputMemory();
        // Without a fixed file ID and fixed AES start values qpdf would write other bytes on every
        // run, and the seeded flips below would then hit a different file each time.
        w.setStaticID(true);
        w.setStaticAesIV(true);
        // The first argument is the user password. As it is empty, the file opens without being
        // asked for one, and still every string and stream has to be decrypted on the way in.
        w.setR4EncryptionParametersInsecure("", "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                            true, true);
        w.write();
        auto buffer = w.getBufferSharedPointer();
        const std::string encrypted(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        cases.push_back({"encrypted_empty_password", Kind::pdf, encrypted});
        add_damaged(cases, "encrypted", Kind::pdf, encrypted, 3, 6, 10, 4);
        // Nothing in this file is encrypted; the trailer merely claims it, with a version and a
        // revision no reader knows. The trailer comes after the table, so the longer text moves no
        // object.
        cases.push_back({"encrypt_dictionary_lies", Kind::pdf,
                         replaced(one_page(" /MediaBox [0 0 612 792]", "",
                                           {"<< /Filter /Standard /V 99 /R 99 /O (x) /U (y) /P -4 >>"}),
                                  " /Root 1 0 R", " /Root 1 0 R /Encrypt 6 0 R /ID [(a) (b)]")});
        cases.push_back({"encrypt_not_dictionary", Kind::pdf,
                         replaced(one_page(""), " /Root 1 0 R", " /Root 1 0 R /Encrypt 5")});
    }
    return cases;
}

// ---- Image fixtures --------------------------------------------------------------------------------

std::string png_chunk(const std::string& type, const std::string& data) {
    // A chunk is the length, a type of four letters, the data and the checksum. The length counts
    // the data alone: IEND, with no data, has length 0 and takes 12 bytes in all.
    std::string out;
    const auto n = static_cast<std::uint32_t>(data.size());
    out += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
    out += type + data;
    // The checksum covers the type and the data but not the length field, hence the start at byte
    // 4 and a size of 4 more than the data. It must be right even in a bad image, or a reader
    // would stop at the checksum and not reach the value under test.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + 4), static_cast<uInt>(4 + data.size()));
    out += {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
            static_cast<char>(crc)};
    return out;
}

// Writes the highest byte first, as PNG stores its numbers: 8 becomes 0, 0, 0, 8. The braces build
// the string from four characters, so zero bytes are kept.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG from its header fields and chunks (CRCs correct), for headers that lie.
std::string png_file(std::uint32_t w, std::uint32_t h, int depth, int colour, const std::string& chunks,
                     const std::string& idat_raw) {
    // The 13 bytes of IHDR: width, height, bit depth, colour type, and three zeros for
    // compression, filter and interlace. Depth and colour type are not checked, so a caller can
    // pass values PNG does not have.
    std::string ihdr =
        be32(w) + be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
    return "\x89PNG\r\n\x1A\n" + png_chunk("IHDR", ihdr) + chunks + png_chunk("IDAT", deflated(idat_raw)) +
           png_chunk("IEND", "");
}

// Sets the value of a one-value SHORT or LONG tag of the first directory of a little-endian TIFF (adds
// nothing when the tag is missing).
std::string tiff_tag(std::string bytes, std::uint16_t tag, std::uint32_t value) {
    // Goes through unsigned char first: a plain char above 127 may be negative and would set all
    // the high bits of the result.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Bytes 4 to 7 of the header hold the offset of the first directory, low half first.
    const std::size_t ifd = u16(4) | u16(6) << 16;
    const unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // A directory is a count of two bytes and then entries of 12: tag at 0, type at 2, number
        // of values at 4, value at 8. With the directory at offset 8, entry 1 starts at 8 + 2 + 12
        // = 22.
        const std::size_t e = ifd + 2 + 12 * i;
        if (u16(e) != tag)
            continue;
        // Type 3 is SHORT, whose single value fills the first two bytes of the value field. Any
        // other type is written as four bytes, low byte first.
        const unsigned type = u16(e + 2);
        if (type == 3) {
            bytes[e + 8] = static_cast<char>(value);
            bytes[e + 9] = static_cast<char>(value >> 8);
        } else {
            for (int k = 0; k < 4; ++k)
                bytes[e + 8 + k] = static_cast<char>(value >> (8 * k));
        }
        // The number of values becomes 1. A tag such as BitsPerSample of an RGB image has three
        // values and holds an offset to them; with the count at 1, the bytes just written are the
        // value itself and are no longer taken for an offset.
        bytes[e + 4] = 1;
        bytes[e + 5] = bytes[e + 6] = bytes[e + 7] = 0;
    }
    return bytes;
}

std::vector<Case> image_cases() {
    std::vector<Case> cases;
    const std::string dir = output_path("fixtures");
    fs::create_directories(dir);
    auto file_bytes = [](const std::string& path) { return media_test::read_file(path); };
    auto rgb = [](int x, int y) {
        return std::vector<unsigned>{unsigned(x * 16), unsigned(y * 16), 128u, 200u};
    };

    media_test::write_jpeg(dir + "/rgb.jpg", 16, 16, 3, rgb, {false, 300, ""});
    media_test::write_jpeg(dir + "/cmyk.jpg", 16, 8, 4, rgb, {true, 0, ""});
    media_test::PngOptions alpha;
    alpha.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    alpha.dpi = 150;
    media_test::write_png(dir + "/alpha.png", 8, 8, rgb, alpha);
    media_test::PngOptions palette;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.bit_depth = 4;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two alpha values for three colours. PNG allows the shorter list and takes the colours behind
    // its end as opaque.
    palette.palette_alpha = {0, 128};
    media_test::write_png(
        dir + "/palette.png", 8, 8, [](int x, int) { return std::vector<unsigned>{unsigned(x % 3)}; },
        palette);
    media_test::TiffOptions strip; // RGB, deflate, one strip of 8 rows
    media_test::write_tiff(dir + "/rgb.tif", 16, 8, rgb, strip);
    media_test::TiffOptions tiled;
    tiled.photometric = PHOTOMETRIC_SEPARATED;
    tiled.samples = 4;
    tiled.tiled = true;
    media_test::write_tiff(dir + "/cmyk_tiled.tif", 20, 20, rgb, tiled);
    media_test::TiffOptions gray16;
    gray16.photometric = PHOTOMETRIC_MINISBLACK;
    gray16.samples = 2;
    gray16.bits = 16;
    gray16.extra = EXTRASAMPLE_ASSOCALPHA;
    gray16.compression = COMPRESSION_NONE;
    media_test::write_tiff(
        dir + "/gray16.tif", 16, 8,
        [](int x, int y) {
            // The largest values, 15 x 4000 = 60000 and 7 x 8000 = 56000, fit 16 bits and use both
            // bytes of a sample, so a mix-up of the byte order would change the picture.
            return std::vector<unsigned>{unsigned(x * 4000), unsigned(y * 8000)};
        },
        gray16);
    media_test::TiffOptions pal;
    pal.photometric = PHOTOMETRIC_PALETTE;
    pal.samples = 1;
    pal.bits = 4;
    pal.compression = COMPRESSION_NONE;
    // A TIFF colour map lists all reds, then all greens, then all blues: 3 x 16 entries for 4
    // bits. The first 16 are filled below, so the palette is a ramp from black to red, up to 15 x
    // 4096 = 61440.
    pal.colormap.assign(48, 0);
    for (int i = 0; i < 16; ++i)
        pal.colormap[std::size_t(i)] = std::uint16_t(i * 4096);
    media_test::write_tiff(
        dir + "/palette.tif", 16, 8, [](int x, int) { return std::vector<unsigned>{unsigned(x)}; }, pal);

    // Raised before each use, so the eight images get the seeds 11 to 18 and are each damaged in a
    // way of their own.
    std::uint64_t seed = 10;
    for (const char* name : {"rgb.jpg", "cmyk.jpg", "alpha.png", "palette.png", "rgb.tif", "cmyk_tiled.tif",
                             "gray16.tif", "palette.tif"}) {
        const std::string bytes = file_bytes(dir + "/" + name);
        cases.push_back({name, Kind::image, bytes});
        add_damaged(cases, name, Kind::image, bytes, ++seed, 10, 16, 6);
    }

    // JPEG frame headers that lie.
    const std::string jpeg = file_bytes(dir + "/rgb.jpg");
    const std::size_t sof = jpeg.find("\xFF\xC0");
    // Overwrites bytes of the frame header in place, so the file keeps its length. Counted from
    // the marker, the segment length is at 2, the precision at 4, height and width at 5 and 7, and
    // the number of components at 9. Values with zero bytes are passed with an explicit length,
    // since a plain literal would end at the first of them.
    auto sof_edit = [&](std::size_t at, const std::string& value) {
        std::string b = jpeg;
        b.replace(sof + at, value.size(), value);
        return b;
    };
    cases.push_back({"jpeg_size_zero", Kind::image, sof_edit(5, std::string("\0\0\0\0", 4))});
    cases.push_back({"jpeg_size_huge", Kind::image, sof_edit(5, "\xFF\xFF\xFF\xFF")});
    cases.push_back({"jpeg_components_zero", Kind::image, sof_edit(9, std::string("\0", 1))});
    cases.push_back({"jpeg_components_many", Kind::image, sof_edit(9, "\xFF")});
    cases.push_back({"jpeg_precision_12", Kind::image, sof_edit(4, "\x0C")});
    cases.push_back({"jpeg_segment_length_zero", Kind::image, sof_edit(2, std::string("\0\0", 2))});
    cases.push_back({"jpeg_segment_length_one", Kind::image, sof_edit(2, std::string("\0\x01", 2))});
    cases.push_back({"jpeg_segment_length_huge", Kind::image, sof_edit(2, "\xFF\xFF")});
    // JPEG allows any number of FF bytes as fill before a marker, so a scan for the next marker
    // runs through all 5000 of them and must stop at the end of the data.
    cases.push_back({"jpeg_markers_only", Kind::image, "\xFF\xD8" + std::string(5000, '\xFF')});
    cases.push_back({"jpeg_soi_only", Kind::image, "\xFF\xD8\xFF"});
    {
        // An Exif block in big-endian order whose first directory lies at FFFFFFF0. In 32 bits,
        // adding 16 to that gives 0, so a bounds check made after the addition would let the
        // offset pass.
        std::string exif = std::string("Exif\0\0", 6) + "MM" + std::string("\0*", 2) + "\xFF\xFF\xFF\xF0" +
                           std::string(12, '\xFF');
        std::string b = jpeg;
        // The segment length counts its own two bytes: the block has 26, so 28 is written, high
        // byte first.
        const std::string marker =
            "\xFF\xE1" +
            std::string{static_cast<char>((exif.size() + 2) >> 8), static_cast<char>(exif.size() + 2)} + exif;
        // Offset 2 is right behind the start-of-image marker, so the block comes before every
        // other segment.
        b.insert(2, marker);
        cases.push_back({"jpeg_exif_offsets_wrap", Kind::image, b});
    }

    // PNG headers that lie (with correct CRCs).
    const std::string rows8(8 * (1 + 8 * 3), '\0');
    // The row data is that of a real 8 x 8 RGB image, 8 rows of 1 + 24 bytes, or 200 in all. The
    // width is the largest PNG permits; three bytes a pixel no longer fit 32 bits.
    cases.push_back({"png_width_huge", Kind::image, png_file(0x7FFFFFFF, 8, 8, 2, "", rows8)});
    // The header is valid and promises 60000 x 60000 x 3 bytes, or 10.8 GB, against 200 bytes of
    // rows. Memory taken by the header alone would be out of all proportion to the file.
    cases.push_back({"png_size_large", Kind::image, png_file(60000, 60000, 8, 2, "", rows8)});
    cases.push_back({"png_size_zero", Kind::image, png_file(0, 0, 8, 2, "", rows8)});
    cases.push_back({"png_depth_bad", Kind::image, png_file(8, 8, 7, 2, "", rows8)});
    cases.push_back({"png_colour_bad", Kind::image, png_file(8, 8, 8, 5, "", rows8)});
    cases.push_back(
        {"png_palette_missing", Kind::image, png_file(8, 8, 8, 3, "", std::string(8 * 9, '\x05'))});
    cases.push_back(
        {"png_palette_short", Kind::image,
         png_file(8, 8, 8, 3, png_chunk("PLTE", std::string("\xFF\0\0", 3)), std::string(8 * 9, '\xC8'))});
    // All bytes of a row are 1, the filter byte too. Type 1 adds the pixel to the left, so the
    // indices come out as 1, 2 and so on up to 8 while the palette has two colours. The alpha list
    // has 300 entries, more than any palette can have.
    cases.push_back({"png_trns_long", Kind::image,
                     png_file(8, 8, 8, 3,
                              png_chunk("PLTE", std::string("\xFF\0\0\0\xFF\0", 6)) +
                                  png_chunk("tRNS", std::string(300, '\x10')),
                              std::string(8 * 9, '\x01'))});
    cases.push_back({"png_data_short", Kind::image, png_file(8, 8, 8, 2, "", std::string(20, '\0'))});
    // PNG defines the row filters 0 to 4; here each row asks for filter 9.
    cases.push_back(
        {"png_data_bad_filter", Kind::image, png_file(8, 8, 8, 2, "", std::string(rows8.size(), '\x09'))});
    // Zero pixels a metre in both directions, with the unit given as metre. Turning that into a
    // size on the page would divide by zero.
    cases.push_back({"png_phys_zero", Kind::image,
                     png_file(8, 8, 8, 2, png_chunk("pHYs", std::string(8, '\0') + "\x01"), rows8)});

    // TIFF directories that lie.
    const std::string tif = file_bytes(dir + "/rgb.tif");
    const std::string raw_tif = file_bytes(dir + "/gray16.tif");
    const std::string pal_tif = file_bytes(dir + "/palette.tif");
    const std::string tiled_tif = file_bytes(dir + "/cmyk_tiled.tif");
    // The base file matters. Edits of raw_tif meet uncompressed samples, so no decompressor
    // notices that the size is wrong and the tags alone have to be checked against the data. In
    // tiff_directory_self the directory at offset 8 holds one entry, a width of 8, and names
    // offset 8 as the next directory, so a walk through the images does not end by itself.
    const std::pair<std::string, std::string> tiffs[] = {
        {"tiff_width_huge", tiff_tag(tif, TIFFTAG_IMAGEWIDTH, 0x7FFFFFFF)},
        {"tiff_width_large", tiff_tag(tif, TIFFTAG_IMAGEWIDTH, 900000)},
        {"tiff_height_large", tiff_tag(raw_tif, TIFFTAG_IMAGELENGTH, 900000)},
        {"tiff_size_zero", tiff_tag(tif, TIFFTAG_IMAGEWIDTH, 0)},
        {"tiff_bits_3", tiff_tag(tif, TIFFTAG_BITSPERSAMPLE, 3)},
        {"tiff_bits_0", tiff_tag(raw_tif, TIFFTAG_BITSPERSAMPLE, 0)},
        {"tiff_bits_16_as_8", tiff_tag(raw_tif, TIFFTAG_BITSPERSAMPLE, 8)},
        {"tiff_samples_0", tiff_tag(tif, TIFFTAG_SAMPLESPERPIXEL, 0)},
        {"tiff_samples_1_rgb", tiff_tag(tif, TIFFTAG_SAMPLESPERPIXEL, 1)},
        {"tiff_samples_many", tiff_tag(raw_tif, TIFFTAG_SAMPLESPERPIXEL, 65535)},
        {"tiff_samples_5", tiff_tag(raw_tif, TIFFTAG_SAMPLESPERPIXEL, 5)},
        {"tiff_strip_offset_far", tiff_tag(tif, TIFFTAG_STRIPOFFSETS, 0x7FFFFFF0)},
        {"tiff_strip_count_huge", tiff_tag(raw_tif, TIFFTAG_STRIPBYTECOUNTS, 0xFFFFFFF0)},
        {"tiff_strip_count_zero", tiff_tag(raw_tif, TIFFTAG_STRIPBYTECOUNTS, 0)},
        {"tiff_rows_per_strip_0", tiff_tag(tif, TIFFTAG_ROWSPERSTRIP, 0)},
        {"tiff_rows_per_strip_1", tiff_tag(raw_tif, TIFFTAG_ROWSPERSTRIP, 1)},
        {"tiff_photometric_99", tiff_tag(tif, TIFFTAG_PHOTOMETRIC, 99)},
        {"tiff_photometric_palette_rgb", tiff_tag(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE)},
        {"tiff_photometric_ycbcr", tiff_tag(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR)},
        {"tiff_photometric_cmyk_3", tiff_tag(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED)},
        {"tiff_compression_unknown", tiff_tag(tif, TIFFTAG_COMPRESSION, 65000)},
        {"tiff_compression_jpeg", tiff_tag(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG)},
        {"tiff_compression_lzw", tiff_tag(raw_tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW)},
        {"tiff_planar_3", tiff_tag(tif, TIFFTAG_PLANARCONFIG, 3)},
        {"tiff_planar_separate", tiff_tag(raw_tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE)},
        {"tiff_extra_sample_junk", tiff_tag(raw_tif, TIFFTAG_EXTRASAMPLES, 77)},
        {"tiff_palette_bits_8", tiff_tag(pal_tif, TIFFTAG_BITSPERSAMPLE, 8)},
        {"tiff_palette_bits_1", tiff_tag(pal_tif, TIFFTAG_BITSPERSAMPLE, 1)},
        {"tiff_palette_no_map", tiff_tag(pal_tif, TIFFTAG_COLORMAP, 0)},
        {"tiff_tile_width_0", tiff_tag(tiled_tif, TIFFTAG_TILEWIDTH, 0)},
        {"tiff_tile_width_7", tiff_tag(tiled_tif, TIFFTAG_TILEWIDTH, 7)},
        {"tiff_tile_width_huge", tiff_tag(tiled_tif, TIFFTAG_TILEWIDTH, 0x7FFFFFF0)},
        {"tiff_tile_length_huge", tiff_tag(tiled_tif, TIFFTAG_TILELENGTH, 0x10000)},
        {"tiff_tiled_samples_1", tiff_tag(tiled_tif, TIFFTAG_SAMPLESPERPIXEL, 1)},
        {"tiff_directory_far", std::string("II*\0\xF0\xFF\xFF\x7F", 8) + tif.substr(8)},
        {"tiff_directory_self", std::string("II*\0\x08\0\0\0", 8) +
                                    std::string("\x01\0\0\x01\x03\0\x01\0\0\0\x08\0\0\0\x08\0\0\0", 18)},
        {"tiff_header_only", std::string("MM\0*", 4)},
    };
    for (const auto& [name, bytes] : tiffs) {
        cases.push_back({name, Kind::image, bytes});
    }
    return cases;
}

// ---- Driving one case ------------------------------------------------------------------------------

struct Problems {
    // One line for each finding. Empty means the case passed; this text is what the child sends to
    // its parent.
    std::string text;
    void add(const std::string& what) { text += what + "\n"; }
};

// Counts files in the target's folder whose names start with a dot, the target's name and another
// dot, such as ".rich.out.pdf.1" for rich.out.pdf. rfind with position 0 tests the beginning
// alone. The dot at the end keeps targets apart when the name of one begins with that of another.
int temporaries_beside(const std::string& target) {
    const fs::path p(target);
    int n = 0;
    for (const auto& entry : fs::directory_iterator(p.parent_path())) {
        if (entry.path().filename().string().rfind("." + p.filename().string() + ".", 0) == 0) {
            ++n;
        }
    }
    return n;
}

// How badly qpdf --check finds a file: 0 clean, 1 warnings, 2 errors.
int check_rank(const std::string& path) {
    const auto r = pdftest::run("qpdf --check " + pdftest::quoted(path));
    // qpdf can end with 0 and still print a warning, so the text counts as well as the exit code.
    // Code 3 is its code for warnings. The ranks must rise with the damage, because callers
    // compare input and output with <=.
    if (r.code == 0 && r.output.find("WARNING") == std::string::npos) {
        return 0;
    }
    return r.code == 0 || r.code == 3 ? 1 : 2;
}

// What a drive saw of the input: whether the engine said it copied content as it stands.
struct Copied {
    // Stays true once set: a single page copied with its damage is enough for the whole output to
    // be no better than the input.
    bool raw = false;
    void note(const pdf::Status& s) {
        // Depends on the engine's wording. If "as it stands" goes from the message, outputs with
        // copied damage are held to the strict check and fail here.
        raw = raw || (s.code == Code::repaired && s.detail.find("as it stands") != std::string::npos);
    }
};

// close_file and what it must leave: a clean file when it says so, else nothing under the target's name.
// A file that holds content copied as it stands (the engine said so) may fail the check as far as its
// input does, no further.
void close_and_check(pdf::Document& doc, const std::string& input, const std::string& target,
                     const Copied& copied, Problems& problems) {
    const pdf::Status closed = doc.close_file();
    if (closed.ok()) {
        if (!fs::exists(target)) {
            problems.add("close_file ok but no file");
        } else if (auto clean = pdftest::qpdf_clean(target);
                   !clean && !(copied.raw && check_rank(target) <= check_rank(input))) {
            // Reached when qpdf is not content and nothing excuses it: no content was copied with
            // its damage, or the output ranks worse than the input. An input with warnings (1)
            // does not excuse an output with errors (2).
            problems.add(std::string("written file fails the check: ") + clean.message());
        } else if (clean) {
            // Numbers qpdf --check lets pass as operators: no finite value prints like this.
            const std::string content = pdftest::qdf_text(target);
            // The blanks and line ends are part of the search, so "inf" inside a longer word such
            // as "info" does not count.
            for (const char* word :
                 {" inf ", " -inf ", " nan ", " -nan ", "\ninf ", "\nnan ", "\n-inf ", "\n-nan "}) {
                if (content.find(word) != std::string::npos) {
                    problems.add(std::string("written file holds a non-finite number:") + word);
                }
            }
        }
    } else if (fs::exists(target)) {
        problems.add("close_file failed (" + closed.message() + ") but the target exists");
    }
    // Checked after a failed close as well as after a good one: neither may leave the working file
    // behind.
    if (temporaries_beside(target) != 0) {
        problems.add("temporary file left beside the target");
    }
}

// Opens the input, asks for page data, writes an output file and then renders from an in-memory
// document. Most results are dropped on purpose: any status is a fair answer to a damaged file,
// while a crash, a hang or an exception is caught by the process around this. Only contradictions
// between answers go into the problems.
void drive_pdf(const std::string& input, const std::string& target, Problems& problems) {
    pdf::Document doc;
    const auto file = doc.open_import_file(input);
    if (!file.ok()) {
        // The four answers a refused file may get. Any other code means that an inner failure has
        // come out under the wrong name.
        const Code c = file.status.code;
        if (c != Code::damaged && c != Code::not_a_pdf && c != Code::password_required &&
            c != Code::file_not_found) {
            problems.add("open failed with an unexpected status: " + file.status.message());
        }
        // After a failed open the document must be as if no file had been opened, or later calls
        // would work on half-read data.
        if (doc.import_page_count().status.code != Code::no_import_file) {
            problems.add("a failed open left a current import file");
        }
        return;
    }
    const auto count = doc.import_page_count();
    if (!count.ok() || count.value < 0) {
        problems.add("page count: " + count.status.message());
        return;
    }
    // At most three pages, whatever the file claims, so a false count cannot use up the time
    // limit. The loops over the input's pages run from 0 to one past this number: a file of one
    // page is asked for pages 0, 1 and 2.
    const int pages = std::min(count.value, 3);
    for (int p = 0; p <= pages + 1; ++p) {
        for (const pdf::Box box :
             {pdf::Box::media, pdf::Box::crop, pdf::Box::bleed, pdf::Box::trim, pdf::Box::art}) {
            (void)doc.import_page_box(p, box);
        }
        (void)doc.import_page_rotation(p);
        (void)doc.displayed_page_size(p);
    }

    // An output left by an earlier run would make a failed close look as if it had left a file.
    // The form with an error code does not throw when there is nothing to remove.
    std::error_code ec;
    fs::remove(target, ec);
    if (!doc.create_new_pdf(target)) {
        problems.add("create_new_pdf failed");
        return;
    }
    (void)doc.append_page();
    Copied copied;
    for (int p = 1; p <= pages; ++p) {
        const auto t = doc.import_page(p);
        // Noted before the result is tested, since the warning about copied content comes with a
        // template that can be used.
        copied.note(t.status);
        if (!t.ok()) {
            continue;
        }
        (void)doc.template_size(t.value);
        (void)doc.place_template(t.value, 0, 0, 0, 0);
        (void)doc.place_template(t.value, 10, 10, 100, 0);
        (void)doc.place_template(t.value, 10, 10, 0, -50);
        if (const auto turned = doc.rotate_template(t.value, 90); turned.ok()) {
            (void)doc.place_template(turned.value, 20, 20, 0, 0);
        }
    }
    for (int p = 0; p <= pages + 1; ++p) {
        copied.note(doc.import_pdf_page(p));
    }
    // One past the last page, so the whole file goes in at the end, after the pages already
    // imported one by one.
    copied.note(doc.import_pdf_file(doc.page_count() + 1));
    close_and_check(doc, input, target, copied, problems);

    // Rendering and text of the pages imported into an in-memory document, then the file closed while
    // that document still needs it.
    if (!doc.create_new_pdf()) {
        problems.add("in-memory document refused");
        return;
    }
    for (int p = 1; p <= std::min(pages, 2); ++p) {
        (void)doc.import_pdf_page(p);
    }
    // Page 0 and the page behind the last are asked for too. The rule below holds for them as
    // well: both calls have to refuse.
    for (int k = 0; k <= doc.page_count() + 1; ++k) {
        const auto rendered = doc.render_page(k, 40, 50);
        (void)doc.render_page(k);
        const auto text = doc.extract_text(k, {0, 0, 612, 792});
        // One rule for a readable page: a page renders exactly when its text can be read.
        if (rendered.ok() != text.ok()) {
            problems.add("page " + std::to_string(k) + " renders (" + rendered.status.message() +
                         ") but its text gives " + text.status.message());
        }
    }
    (void)doc.close_import_file();
    (void)doc.close_file();
}

// No status of an insert is checked. What counts is the end: after any mix of accepted and refused
// images, the document must still close into a file that passes the check, or fail and leave
// nothing.
void drive_image(const std::string& input, const std::string& target, Problems& problems) {
    for (int index = 0; index <= 2; ++index) {
        (void)pdf::image_info(input, index);
    }
    pdf::Document doc;
    std::error_code ec;
    fs::remove(target, ec);
    if (!doc.create_new_pdf(target) || !doc.append_page()) {
        problems.add("create_new_pdf failed");
        return;
    }
    (void)doc.insert_image(10, 10, 0, 0, input);
    (void)doc.insert_image(10, 10, 100, 0, input);
    (void)doc.insert_image(10, 10, 0, -100, input, 2);
    // The empty Copied gives no allowance: a PDF holding an image has to pass the check however
    // bad the image was.
    close_and_check(doc, input, target, Copied{}, problems);
}

// The outcome of a case run in a child process.
struct Outcome {
    std::string name;
    std::string problems;
    double seconds = 0;
};

// A child still at work, seen from the parent, with the reading end of its pipe. Each one must go
// through finish exactly once, which closes the pipe and collects the process.
struct Running {
    pid_t pid = 0;
    int fd = -1;
    std::string name;
    std::chrono::steady_clock::time_point start;
};

Outcome finish(Running& r) {
    Outcome out;
    out.name = r.name;
    char buffer[4096];
    ssize_t n;
    // Reads to the end of the pipe before waiting for the process. The other way round, a child
    // blocked on a full pipe would never exit and the parent would wait for it forever. The end
    // comes when the child is gone, because the parent has closed its own writing end.
    while ((n = read(r.fd, buffer, sizeof buffer)) > 0) {
        out.problems.append(buffer, static_cast<std::size_t>(n));
    }
    close(r.fd);
    int status = 0;
    waitpid(r.pid, &status, 0);
    // An upper bound: a child that ended while the parent was still waiting for an older one is
    // counted until its turn comes.
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.start).count();
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // alarm ends the child with SIGALRM, so this signal means the time ran out and any other
        // one a crash. What the child had collected by then is lost, since it writes its findings
        // at the very end.
        out.problems += sig == SIGALRM
                            ? "hang: no answer within " + std::to_string(case_time_limit) + " s\n"
                            : "crashed with signal " + std::to_string(sig) + " (" + strsignal(sig) + ")\n";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        out.problems += "exited with status " + std::to_string(WEXITSTATUS(status)) + "\n";
    }
    return out;
}

// Runs every case, a few at a time, each in its own process with a time limit.
std::vector<Outcome> run_cases(const std::vector<Case>& cases, const std::string& folder) {
    fs::create_directories(folder);
    std::vector<Outcome> outcomes;
    std::vector<Running> running;
    const std::size_t parallel = 6;
    // MERGIX_ROBUST_CASE=<part of a name> runs only the matching cases (for looking into one).
    const char* only = std::getenv("MERGIX_ROBUST_CASE");
    for (const Case& c : cases) {
        // A filter that matches no name leaves the list of outcomes empty, and the test then
        // passes with 0 cases.
        if (only && c.name.find(only) == std::string::npos) {
            continue;
        }
        const std::string input = folder + "/" + c.name + (c.kind == Kind::pdf ? ".pdf" : ".img");
        const std::string target = folder + "/" + c.name + ".out.pdf";
        media_test::write_file(input, c.bytes);
        // Clears working files beside this target, which temporaries_beside would otherwise count
        // against the present run.
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("." + fs::path(target).filename().string() + ".", 0) ==
                0) {
                fs::remove(entry.path()); // left by an earlier run that was stopped
            }
        }
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            break;
        }
        // fork copies the stdio buffers too. Emptying them first leaves the child no pending
        // output of the parent that could be printed twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Set in the child, so each case has its own clock. The limit also covers the writing
            // of the report below.
            alarm(case_time_limit);
            Problems problems;
            int code = 0;
            // Exceptions stop here, because the child must not return into the test framework.
            // Such a case is reported twice: by the text added here and by the exit status of 3.
            try {
                if (c.kind == Kind::pdf) {
                    drive_pdf(input, target, problems);
                } else {
                    drive_image(input, target, problems);
                }
            } catch (const std::exception& e) {
                problems.add(std::string("exception escaped: ") + e.what());
                code = 3;
            } catch (...) {
                problems.add("unknown exception escaped");
                code = 3;
            }
            // Short enough to fit the buffer of a Linux pipe, so the child can write and exit even
            // while the parent is still reading from an older one.
            const std::string text = problems.text.substr(0, 3000);
            std::size_t written = 0;
            // write may take less than it was given, so the rest is sent in further rounds until
            // all is out or an error ends it.
            while (written < text.size()) {
                const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
            // Leaves without running exit handlers or static destructors, which belong to the
            // parent's test run, and without going on to the next case of the loop.
            _exit(code);
        }
        // The parent must give up the writing end before it reads, or finish would never see the
        // end of the pipe. Doing it before the next fork also keeps later children from holding
        // this pipe open.
        close(fds[1]);
        running.push_back({pid, fds[0], c.name, std::chrono::steady_clock::now()});
        // Waits for the oldest child, not for the first to finish, so the outcomes keep the order
        // of the cases. One slow case can hold up the start of new ones for a while.
        if (running.size() >= parallel) {
            outcomes.push_back(finish(running.front()));
            running.erase(running.begin());
        }
    }
    for (Running& r : running) {
        outcomes.push_back(finish(r));
    }
    return outcomes;
}

// Reports each bad case without stopping, so one run shows them all. A case that took more than
// half the limit is printed but does not fail.
void expect_clean(const std::vector<Outcome>& outcomes) {
    int failed = 0;
    for (const Outcome& o : outcomes) {
        if (o.seconds > case_time_limit / 2) {
            std::printf("slow case %s: %.1f s\n", o.name.c_str(), o.seconds);
        }
        if (!o.problems.empty()) {
            ++failed;
            ADD_FAILURE() << o.name << ":\n" << o.problems;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << outcomes.size() << " cases";
}

} // namespace

TEST(PdfRobustInputs, DamagedPdfsFailCleanlyOrOpenRepaired) {
    // The undamaged fixtures themselves pass through every call and write clean files.
    const auto cases = pdf_cases();
    const auto outcomes = run_cases(cases, output_path("cases"));
    expect_clean(outcomes);
}

TEST(PdfRobustInputs, DamagedImagesFailCleanly) {
    const auto cases = image_cases();
    const auto outcomes = run_cases(cases, output_path("cases"));
    expect_clean(outcomes);
}

// Checks the values themselves, not just that calls come back. A rotation of 45 is reported as it
// is but does not turn the page. 2147483738 is 2 to the power 31 plus 90 and gives 0, not a
// wrapped number. A box that cannot be read falls back to 612 x 792. A width near zero is kept,
// and the page can then be neither rendered nor placed.
TEST(PdfRobustInputs, HostileBoxesAndRotationsGiveSaneValues) {
    const std::string digits400 = "1" + std::string(400, '0') + ".0";
    const std::string tiny = "0." + std::string(320, '0') + "1";
    struct Expect {
        const char* name;
        std::string entries;
        int rotation;    // import_page_rotation
        pdf::Size shown; // displayed_page_size
        Code render;     // render_page at 72 dpi
    };
    const Expect cases[] = {
        {"rotate_45", " /MediaBox [0 0 612 792] /Rotate 45", 45, {612, 792}, Code::ok},
        {"rotate_1e30",
         " /MediaBox [0 0 612 792] /Rotate 1000000000000000000000000000000.0",
         0,
         {612, 792},
         Code::ok},
        {"rotate_2_31", " /MediaBox [0 0 612 792] /Rotate 2147483738", 0, {612, 792}, Code::ok},
        {"rotate_real_90", " /MediaBox [0 0 612 792] /Rotate 90.0", 90, {792, 612}, Code::ok},
        {"media_names", " /MediaBox [0 0 /Wide (tall)]", 0, {612, 792}, Code::ok},
        {"media_400_digits", " /MediaBox [0 0 " + digits400 + " 792]", 0, {612, 792}, Code::ok},
        {"media_tiny", " /MediaBox [0 0 " + tiny + " 792]", 0, {0, 792}, Code::invalid_argument},
    };
    for (const Expect& c : cases) {
        const std::string path = output_path(std::string(c.name) + ".pdf");
        media_test::write_file(path, one_page(c.entries));
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(path)) << c.name;
        EXPECT_EQ(doc.import_page_rotation(1).value, c.rotation) << c.name;
        const auto shown = doc.displayed_page_size(1);
        ASSERT_TRUE(shown) << c.name;
        EXPECT_NEAR(shown.value.w, c.shown.w, 1e-6) << c.name;
        EXPECT_NEAR(shown.value.h, c.shown.h, 1e-6) << c.name;
        ASSERT_TRUE(doc.create_new_pdf());
        ASSERT_TRUE(doc.import_pdf_page(1)) << c.name;
        EXPECT_EQ(doc.render_page(1).status.code, c.render) << c.name;
        ASSERT_TRUE(doc.append_page());
        const auto t = doc.import_page(1);
        ASSERT_TRUE(t) << c.name;
        // Placing at a width of 100 scales by 100 divided by the template's width, so a page that
        // is 0 wide has to be refused.
        const Code placed = c.shown.w > 0 ? Code::ok : Code::invalid_argument;
        EXPECT_EQ(doc.place_template(t.value, 0, 0, 100, 0).code, placed) << c.name;
    }
}

namespace {

// A page's content encoded with /FlateDecode and a PNG "Up" predictor of `colors` colours a column, as a
// writer that packs rows of that width would store it.
std::string png_predicted(const std::string& content, int colors) {
    // With one column of 8 bits a colour, a row is `colors` bytes, each row led by its filter
    // byte. Content of 42 bytes at 40 colours gives two rows and 82 bytes.
    std::string rows;
    for (std::size_t at = 0; at < content.size(); at += std::size_t(colors)) {
        std::string row = content.substr(at, std::size_t(colors));
        // Fills the last row up to full width. Blanks are harmless at the end of a content stream,
        // whereas a short row would itself be damage.
        row.resize(std::size_t(colors), ' ');
        rows += '\0' + row; // filter type 0 on every row: "Up" over a row of zeros is the row
    }
    return stream_object(deflated(rows), " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors " +
                                             std::to_string(colors) + " /Columns 1 >>");
}

// Two pages: a good one, then one whose content is given (object 7, with `contents` as its /Contents).
std::string good_then(const std::string& content_object, const std::string& contents = "7 0 R") {
    // The good page comes first, so a test can show that damage on page 2 leaves page 1 as it was.
    // Fonts and media box are the same for both, and the second content is the one difference.
    return raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream_object("BT /F1 24 Tf 72 700 Td (Good page) Tj ET"),
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents " + contents + " >>",
        content_object,
    });
}

// Runs `body` in a child process under a time limit; what it found, or how it ended.
std::string in_child(int seconds, const std::function<void(Problems&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe";
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(static_cast<unsigned>(seconds));
        Problems problems;
        // Findings have to go into Problems: a gtest failure recorded in the child would vanish
        // with the process.
        body(problems);
        const std::string text = problems.text.substr(0, 3000);
        (void)!write(fds[1], text.data(), text.size());
        _exit(0);
    }
    // Closed before finish reads, as the end of the pipe would otherwise never come.
    close(fds[1]);
    Running r{pid, fds[0], "child", std::chrono::steady_clock::now()};
    return finish(r).problems;
}

} // namespace

// Takes each file through both ways of import, as a whole and as a template, and expects the same
// code from both. The text of page 2 tells whether its content survived.
TEST(PdfRobustInputs, PagesQpdfCopiesAreImportedWithAWarningNamingThePage) {
    const std::string text = "BT /F1 24 Tf 72 700 Td (Second page) Tj ET";
    struct Expect {
        const char* name;
        std::string bytes;
        Code code;          // of import_pdf_file and import_page(2)
        const char* detail; // in the warning, after the page's name
        bool second_text;   // page 2 still shows its text
        bool clean;         // the output passes qpdf --check; else it fails no worse than the input
    };
    // The code and the check are independent of each other: contents_junk is reported as repaired
    // and still gives a clean file, because the entries that are no streams are dropped. The
    // inline image is 2 x 1 gray pixels of 8 bits, so its data is exactly the two bytes "([",
    // which must not be read as an open string and array.
    const Expect cases[] = {
        // qpdf --check finds this clean: any number of colours a column.
        {"predictor_40_colours", good_then(png_predicted(text, 40)), Code::ok, "", true, true},
        {"not_deflated", good_then(stream_object(text, " /Filter /FlateDecode")), Code::repaired,
         "cannot be decoded and is copied as it stands", false, false},
        {"unknown_filter", good_then(stream_object(text, " /Filter /NoSuchDecode")), Code::repaired,
         "cannot be decoded and is copied as it stands", false, false},
        {"string_left_open", good_then(stream_object("BT /F1 24 Tf 72 700 Td (Second page Tj ET")),
         Code::repaired, "the page content is damaged and is copied as it stands", false, false},
        // Inline image data may hold any byte, delimiters too, up to its EI; a word ending in ID is no ID.
        {"inline_image_data",
         good_then(stream_object(text + " q BI /W 2 /H 1 /CS /G /BPC 8 ID ([ EI Q 1 0 0 1 0 0 cm XID Q")),
         Code::ok, "", true, true},
        {"contents_junk", good_then(stream_object(text), "[(x) 7 0 R 99 0 R 4 0 R]"), Code::repaired,
         "no stream are left out", true, true},
        {"predictor_rows_too_large",
         good_then(stream_object(deflated(text), " /Filter /FlateDecode /DecodeParms << /Predictor 15 "
                                                 "/Columns 2147483647 /Colors 255 /BitsPerComponent 16 >>")),
         Code::repaired, "past the size limits is left out", false, true},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = output_path(std::string("qpdf_copies_") + c.name + ".pdf");
        const std::string whole = output_path(std::string("qpdf_copies_") + c.name + ".out.pdf");
        const std::string placed = output_path(std::string("qpdf_copies_") + c.name + ".placed.pdf");
        media_test::write_file(input, c.bytes);
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(input));
        ASSERT_TRUE(doc.create_new_pdf(whole));
        const pdf::Status imported = doc.import_pdf_file(1);
        EXPECT_EQ(imported.code, c.code) << imported.message();
        if (c.code != Code::ok) {
            // The warning has to name page 2, the damaged one, and not just say that something in
            // the file was wrong.
            EXPECT_NE(imported.detail.find("page 2: "), std::string::npos) << imported.detail;
            EXPECT_NE(imported.detail.find(c.detail), std::string::npos) << imported.detail;
        }
        ASSERT_TRUE(doc.close_file());
        EXPECT_EQ(pdftest::output_of("qpdf --show-npages " + pdftest::quoted(whole)), "2\n");
        EXPECT_EQ(pdftest::page_text(whole, 1), "Good page");
        EXPECT_EQ(pdftest::page_text(whole, 2), c.second_text ? "Second page" : "");
        if (c.clean) {
            EXPECT_TRUE(pdftest::qpdf_clean(whole));
        } else {
            EXPECT_LE(check_rank(whole), check_rank(input));
        }

        // The page as a template: the same warning, and a form that is as valid.
        ASSERT_TRUE(doc.create_new_pdf(placed));
        ASSERT_TRUE(doc.append_page());
        // close_file ended the output alone. The import file is still open, so page 2 is read from
        // it again for the second document.
        const auto t = doc.import_page(2);
        ASSERT_TRUE(t) << t.status.message();
        EXPECT_EQ(t.status.code, c.code);
        ASSERT_TRUE(doc.place_template(t.value, 0, 0, 0, 0));
        ASSERT_TRUE(doc.close_file());
        EXPECT_EQ(pdftest::page_text(placed, 1), c.second_text ? "Second page" : "");
        if (c.clean) {
            EXPECT_TRUE(pdftest::qpdf_clean(placed));
        } else {
            EXPECT_LE(check_rank(placed), check_rank(input));
        }
    }
}

// Pages are read several at a time: among many good pages, each damaged one is still found and the first
// named, whatever the stream's form; good deflated streams pass with a line end after their data.
TEST(PdfRobustInputs, DamagedPagesAmongManyAreFoundAndTheFirstNamed) {
    const std::string good = "BT /F1 12 Tf 72 700 Td (Page) Tj ET";
    constexpr int pages = 60;
    // Three kinds of damage: deflated data cut after 10 bytes, a string left open that shows only
    // after inflating, and a stray bracket in a stream with no filter. Page 23 comes first and is
    // the one the message must name.
    std::map<int, std::string> damaged = {
        {23, stream_object(deflated(good).substr(0, 10), " /Filter /FlateDecode")}, // cut short
        {31, stream_object(deflated("BT /F1 12 Tf 72 700 Td (Page Tj ET"), " /Filter /FlateDecode")},
        {47, stream_object(good + " ]")},
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int p = 1; p <= pages; ++p) {
        // Page and content alternate behind the three fixed objects, so page p is object 2p + 2
        // and its content 2p + 3: page 23 is object 48.
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        const auto bad = damaged.find(p);
        // The line end is counted in /Length and so stands behind the end of the deflated data. It
        // must not be taken for damage.
        objects.push_back(bad != damaged.end()
                              ? bad->second
                              : stream_object(deflated(good) + "\r\n", " /Filter /FlateDecode"));
    }
    // Filled in last, when all kids are known. The offsets are not computed until raw_pdf runs, so
    // the late change does no harm.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                 " /MediaBox [0 0 612 792] >>";
    const std::string input = output_path("many_pages_damaged.pdf");
    const std::string whole = output_path("many_pages_damaged.out.pdf");
    media_test::write_file(input, raw_pdf(objects));

    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input));
    ASSERT_TRUE(doc.create_new_pdf(whole));
    const pdf::Status imported = doc.import_pdf_file(1);
    EXPECT_EQ(imported.code, Code::repaired);
    EXPECT_NE(imported.detail.find("page 23: a content stream cannot be decoded"), std::string::npos)
        << imported.detail;
    // Pages 31 and 47, which are counted but not named.
    EXPECT_NE(imported.detail.find("(and 2 more pages)"), std::string::npos) << imported.detail;
    // Pages 22 and 48 stand next to damaged ones and must come back without a warning. A result
    // handed to the wrong page by the parallel reading would show up here.
    for (const auto& [page, expect] : std::vector<std::pair<int, const char*>>{
             {22, ""}, {31, "the page content is damaged"}, {47, "the page content is damaged"}, {48, ""}}) {
        SCOPED_TRACE(page);
        const auto t = doc.import_page(page);
        ASSERT_TRUE(t) << t.status.message();
        if (*expect) {
            EXPECT_EQ(t.status.code, Code::repaired);
            EXPECT_NE(t.status.detail.find("page " + std::to_string(page) + ": " + expect), std::string::npos)
                << t.status.detail;
        } else {
            EXPECT_EQ(t.status.code, Code::ok) << t.status.message();
        }
    }
    ASSERT_TRUE(doc.close_file());
    EXPECT_EQ(pdftest::output_of("qpdf --show-npages " + pdftest::quoted(whole)),
              std::to_string(pages) + "\n");
    EXPECT_EQ(pdftest::page_text(whole, 22), "Page");
    EXPECT_EQ(pdftest::page_text(whole, 60), "Page");
    EXPECT_LE(check_rank(whole), check_rank(input));
}

// The reading of deflated pages skips runs of numbers and operators many bytes at a time: a delimiter or an
// inline image's ID is found at whatever place it stands in such a run, before, across and after the end
// of the first block of 64 bytes, and bytes that share a half with the delimiters (Y, _, =, ?, z, |, +, ",
// ', ., 5, 9, H, K, M, O) are told apart from them.
TEST(PdfRobustInputs, DamageIsFoundAtEveryPlaceInALongRunOfOperators) {
    struct Token {
        const char* text;
        bool damaged;
    };
    const Token tokens[] = {
        {")", true},
        {"}", true},
        {"{", true},
        {"]", true},
        {">", true},
        {"(open", true},
        {"<0a", true},
        {"[1 2", true},
        {"/a#zz", true},
        {"ID 1 2", true},
        {"Y", false},
        {"_", false},
        {"=", false},
        {"?", false},
        {"z|;", false},
        {"+\"'.", false},
        {"5 9 HKMO", false},
        {"%c\n", false},
        {"XID", false},
        {"[1 (a)]", false},
        {"<0a>", false},
        {"/Name", false},
        // Hex strings of glyph numbers longer than 16 bytes: a bad digit anywhere in them, or no end.
        {"[<00260058005600570052005000480055000300140a>] TJ", false},
        {"[<0026005800 5600\t5700\r\n52005000AbCdEf00030014>] TJ", false},
        {"[<002600580056005700520050g0480055000300140a>] TJ", true},
        {"[<00260058005600570052005000480055000300140a=>] TJ", true},
        {"[<0026005800560057005200500048005500030014", true},
    };
    constexpr int places = 70; // past a block of 64 bytes
    const std::string run = "0 0 0 1 k 1 0 0 1 35.43 24.09 cm 12 7 1 1 re f ";
    // Two runs make 94 bytes, so cutting at any place up to 69 gives exactly that many bytes in
    // front of the token.
    const std::string lead = run + run;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    int count = 0;
    for (const Token& token : tokens) {
        // The blank in front puts the token at offset at + 1. With at = 63 it starts at byte 64,
        // the first of the second block, and longer tokens lie across the border for smaller
        // values. The 27 tokens at 70 places make 1890 pages.
        for (int at = 0; at < places; ++at) {
            const int page = static_cast<int>(objects.size()) + 1;
            kids += std::to_string(page) + " 0 R ";
            ++count;
            objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                              " 0 R >>");
            // The run behind the token leaves the reader with more bytes to go through, so damage
            // is not found merely because the data ends there.
            const std::string content =
                lead.substr(0, static_cast<std::size_t>(at)) + " " + token.text + " " + run;
            objects.push_back(stream_object(deflated(content), " /Filter /FlateDecode"));
        }
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                 " /MediaBox [0 0 612 792] >>";
    const std::string input = output_path("long_runs_damaged.pdf");
    media_test::write_file(input, raw_pdf(objects));

    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input));
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.import_pdf_file(1));
    // Pages are counted, not looked up, so this loop has to go through tokens and places in the
    // same order as the one that built them.
    int page = 0;
    for (const Token& token : tokens) {
        for (int at = 0; at < places; ++at) {
            ++page;
            const auto t = doc.import_page(page);
            ASSERT_TRUE(t) << t.status.message();
            EXPECT_EQ(t.status.code, token.damaged ? Code::repaired : Code::ok)
                << "'" << token.text << "' at " << at << ": " << t.status.message();
        }
    }
    ASSERT_TRUE(doc.close_file());
}

TEST(PdfRobustInputs, TextAndRenderOfFieldsInALoopOrNestedTooDeepComeBack) {
    // Built with qpdf: one page with a text field whose field tree loops (a -> b -> a) or runs 20,000
    // levels deep; poppler reads such a tree recursively.
    auto fixture = [](const std::string& name, int depth) {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle font = q.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 << >> >> >> >>"));
        // Parsed text without a document behind it cannot contain references, so the link to the
        // font is set afterwards by replacing a placeholder.
        page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&q, "BT /F1 24 Tf 72 700 Td (Form page) Tj ET"));
        QPDFObjectHandle widget = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [72 600 300 630] /V (x) >>"));
        std::vector<QPDFObjectHandle> fields;
        for (int i = 0; i < depth; ++i) {
            // Every field is an object of its own: a loop or a shared parent can be expressed by
            // reference only.
            fields.push_back(q.makeIndirectObject(
                QPDFObjectHandle::parse("<< /T (f" + std::to_string(i) + ") /Kids [] >>")));
        }
        for (int i = 0; i < depth; ++i) {
            // Field i has field i + 1 as its kid and the last one has the widget, with /Parent set
            // the other way at the same time. From the widget it is `depth` steps up to the top.
            QPDFObjectHandle kid = i + 1 < depth ? fields[std::size_t(i) + 1] : widget;
            fields[std::size_t(i)].getKey("/Kids").appendItem(kid);
            kid.replaceKey("/Parent", fields[std::size_t(i)]);
        }
        if (depth == 2) { // the loop: a is b's kid and b's parent
            fields[1].getKey("/Kids").appendItem(fields[0]);
            fields[0].replaceKey("/Parent", fields[1]);
        }
        page.replaceKey("/Annots", QPDFObjectHandle::newArray({widget}));
        QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
        form.replaceKey("/Fields", QPDFObjectHandle::newArray({fields[0]}));
        q.getRoot().replaceKey("/AcroForm", form);
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
        const std::string path = output_path("fields_" + name + ".pdf");
        QPDFWriter w(q, path.c_str());
        w.write();
        return path;
    };
    for (const auto& [name, depth] : {std::pair<std::string, int>{"loop", 2}, {"deep", 20000}}) {
        SCOPED_TRACE(name);
        const std::string path = fixture(name, depth);
        // Run in a child because endless or very deep recursion ends in a stack overflow, which
        // would take the whole test program down. Here it comes back as a line of text.
        const std::string problems = in_child(case_time_limit, [&](Problems& found) {
            pdf::Document doc;
            if (!doc.open_import_file(path) || !doc.create_new_pdf() || !doc.import_pdf_page(1)) {
                found.add("import failed");
                return;
            }
            const auto text = doc.extract_text(1, {0, 0, 612, 792});
            // The page's own text is expected and nothing else; the field's value x is not part of
            // it.
            if (!text || text.value != "Form page") {
                found.add("text: " + text.status.message() + " '" + text.value + "'");
            }
            if (const auto picture = doc.render_page(1, 60, 80); !picture) {
                found.add("render: " + picture.status.message());
            }
        });
        EXPECT_EQ(problems, "");
    }
}
