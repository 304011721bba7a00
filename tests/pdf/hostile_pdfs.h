// Damaged and hostile PDFs for the tests that open them in a tool: cut short, a cross-reference that is
// not where the file says, page trees that loop, nest deeply or have no array of kids, pages without a
// usable media box or with odd rotations, content that says it is deflated but is not, passwords, files
// that are empty or no PDF, a file without pages, names that are not UTF-8 and 20,000 tiny pages; then
// structures nested 100,000 deep, forms, outlines, labels, annotations, fields and name trees that loop,
// images and streams whose sizes lie, a deflate bomb, broken object streams and cross-references, damaged
// fonts, 10,000 annotations on a page, damaged or restricting encryption, a file whose repair reads it
// over and over, object streams whose objects overlap, object streams that hold one array of 256 MiB and
// four object streams that each hold one of 20 MiB.
#pragma once

#include "pdf/pdf_tools.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

namespace hostile_pdfs {

struct hostile_file {
    std::string name;  // the case
    std::string bytes; // the file's contents
    std::string file_name = name + ".pdf";
    bool repaired = false;     // an output made from it says the file was repaired
    bool as_it_stands = false; // content that cannot be decoded goes out as it stands, which qpdf reports
    bool bomb = false;     // content that takes a reader minutes (streams that inflate to gigabytes, forms
                           // drawn a trillion times) goes out as it stands, as slow to read as the file: only
                           // the outputs' structure is read
    bool together = false; // its object streams are past the bound together, none of them alone
};

// An output made from `h` as a print shop re-reads it: qpdf's check and pdftotext, or for a bomb qpdf's
// reading of its pages alone. Empty when it reads; else what failed.
inline std::string output_fault(const hostile_file& h, const std::string& pdf) {
    if (h.bomb) {
        const auto pages = pdftest::run("timeout 30 qpdf --show-npages " + pdftest::quoted(pdf));
        return pages.code == 0 ? std::string()
                               : "qpdf does not read the pages of " + pdf + ": " + pages.output;
    }
    if (const auto check = pdftest::qpdf_clean(pdf); !check && !h.as_it_stands)
        return check.message();
    if (pdftest::run_command("timeout 30 pdftotext -q " + pdftest::quoted(pdf) + " /dev/null").code != 0)
        return "pdftotext fails on " + pdf;
    return {};
}

inline std::string file_bytes(const std::string& path) {
    return pdftest::read_file(path);
}

// A PDF of `objects` as pdftest::write_raw_pdf makes it, as bytes.
inline std::string raw(const std::vector<std::string>& objects) {
    const std::string path = mergix_test::output_path("raw.pdf");
    pdftest::write_raw_pdf(path, objects);
    return file_bytes(path);
}

// One page with Helvetica text "P1" whose page dictionary holds `page_entries` in place of a media box, and
// whose page tree node holds `node_entries`.
inline std::string one_page(const std::string& page_entries, const std::string& node_entries = "") {
    return raw({"<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1" + node_entries + " >>",
                "<< /Type /Page /Parent 2 0 R" + page_entries +
                    " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                pdftest::stream("BT /F1 48 Tf 72 600 Td (P1) Tj ET")});
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A file with `lines` copies of `line` before its cross-reference table, which is then not where the file
// says: qpdf rebuilds it. From each line of a comment alone ("%\n") it reads on through all those after it
// to the next token, minutes for 100,000 of them; lines of blanks alone (" \n") are passed over at once.
inline std::string lines_before_xref(int lines, const std::string& line) {
    std::string bytes = one_page(" /MediaBox [0 0 612 792]");
    std::string run;
    for (int i = 0; i < lines; ++i)
        run += line;
    return bytes.insert(bytes.find("\nxref\n") + 1, run);
}

// Runs of lines of blanks alone of every kind (spaces, tabs, form feeds and NULs, ended by LF, CR or both)
// before the header, between objects, between an object's number and "obj", within a dictionary, after a
// comment and the trailer, and at the end unended; without a cross-reference, so qpdf rebuilds it.
inline std::string blank_line_runs() {
    const auto run = [](int lines) {
        const std::string kinds[] = {
            " \n", "\t\r", "\f \r\n", std::string("\0\0\n", 3), "\n\n", std::string(" \0\t\f\r\r\n", 7)};
        std::string out;
        for (int i = 0; i < lines; ++i)
            out += kinds[i % 6];
        return out;
    };
    const std::string content = "BT /F1 48 Tf 72 600 Td (P1) Tj ET";
    return run(20) + "%PDF-1.4\n" + run(300) + "1 0 obj\n" + run(300) +
           "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n" + run(300) + "2\n" + run(300) +
           "0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n% a comment\n" + run(300) +
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]\n" + run(300) +
           " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>\nendobj\n" +
           "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n" + run(300) +
           "5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream\nendobj\n" + run(300) + "trailer\n" + run(300) + "<< /Size 6 /Root 1 0 R >>\n" +
           run(300) + "%%EOF\n" + run(300) + std::string(" \t\0", 3);
}

inline std::string encrypted(const std::string& plain, const std::string& user, const std::string& owner,
                             const std::string& restrictions = "") {
    const std::string in = mergix_test::output_path("plain.pdf");
    const std::string out = mergix_test::output_path("encrypted.pdf");
    std::ofstream(in, std::ios::binary | std::ios::trunc) << plain;
    pdftest::run("qpdf --encrypt " + pdftest::quoted(user) + " " + pdftest::quoted(owner) + " 256 " +
                 restrictions + " -- " + pdftest::quoted(in) + " " + pdftest::quoted(out));
    return file_bytes(out);
}

// `data` deflated as a zlib stream.
inline std::string deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

// A zlib stream that inflates to `prefix`, `chunk` `times` over and `suffix`, made without deflating every
// chunk: the chunk, flushed in full so that it stands alone, is repeated, and the checksum is worked out.
inline std::string repeated_deflated(const std::string& prefix, const std::string& chunk, std::uint64_t times,
                                     const std::string& suffix = "", int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, strategy);
    const auto flushed = [&z](const std::string& data) {
        std::string block(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(block.data());
        z.avail_out = static_cast<uInt>(block.size());
        deflate(&z, Z_FULL_FLUSH);
        block.resize(block.size() - z.avail_out);
        return block;
    };
    const auto adler_of = [](const std::string& data) {
        return adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    };
    std::string out = "\x78\xda";
    if (!prefix.empty())
        out += flushed(prefix);
    const std::string block = flushed(chunk);
    const std::string last = suffix.empty() ? std::string() : flushed(suffix);
    deflateEnd(&z);
    uLong adler = adler_of(prefix);
    const uLong chunk_adler = adler_of(chunk);
    for (std::uint64_t i = 0; i < times; ++i) {
        out += block;
        adler = adler32_combine(adler, chunk_adler, static_cast<z_off_t>(chunk.size()));
    }
    out += last;
    adler = adler32_combine(adler, adler_of(suffix), static_cast<z_off_t>(suffix.size()));
    out += std::string("\x03\x00", 2); // an empty last block
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(adler >> shift & 0xff);
    return out;
}

// One row of a cross-reference stream whose /W is [1 4 2].
inline std::string xref_row(int type, std::size_t second, std::size_t third) {
    std::string row(1, static_cast<char>(type));
    for (int shift = 24; shift >= 0; shift -= 8)
        row += static_cast<char>(second >> shift & 0xff);
    row += static_cast<char>(third >> 8 & 0xff);
    row += static_cast<char>(third & 0xff);
    return row;
}

// A file's end from its cross-reference stream, object `number` at `at`, of `rows` made by xref_row: /Size
// `size`, the root object 1.
inline std::string xref_stream_end(int number, int size, const std::string& rows, std::size_t at) {
    return std::to_string(number) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " + std::to_string(size) +
           " /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

// A zlib stream that inflates to `prefix` and then `mebibytes` MiB of `fill`.
inline std::string inflating_bomb(std::uint64_t mebibytes, char fill, const std::string& prefix = "") {
    return repeated_deflated(prefix, std::string(1 << 20, fill), mebibytes, "", Z_RLE);
}

inline std::string blanks_bomb(std::uint64_t mebibytes) {
    return inflating_bomb(mebibytes, ' ');
}

// One page whose catalog and page tree (objects 1 and 2) sit in an object stream, object 6, with
// `stream_entries` in its dictionary and `header` in place of its list of objects and offsets (empty: the
// true one), found through a cross-reference stream whose entries `patches` change (object number, entry
// type, field 2, field 3).
struct xref_patch {
    int object, type, second, third;
};
// With `inflated_mebibytes`, the object stream is deflated and inflates to that many MiB of zeros after its
// objects. With `page_inside`, the page (object 3) lies in the object stream too, after the page tree.
inline std::string object_stream_pdf(const std::string& stream_entries, const std::string& header,
                                     const std::vector<xref_patch>& patches,
                                     std::uint64_t inflated_mebibytes = 0, bool page_inside = false) {
    const std::string text = "BT /F1 48 Tf 72 600 Td (P1) Tj ET";
    const std::vector<std::string> plain = {
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", pdftest::stream(text)};
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>\n";
    const std::string tree = catalog + "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n";
    const std::string body = page_inside ? tree + plain[0] + "\n" : tree;
    const std::string list =
        !header.empty() ? header
        : page_inside ? "1 0 2 " + std::to_string(catalog.size()) + " 3 " + std::to_string(tree.size()) + " "
                      : "1 0 2 " + std::to_string(catalog.size()) + " ";
    struct entry {
        int type, second, third;
    };
    std::vector<entry> entries = {{0, 0, 65535}, {2, 6, 0}, {2, 6, 1}};
    std::string out = "%PDF-1.7\n";
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i == 0 && page_inside) {
            entries.push_back({2, 6, 2});
            continue;
        }
        entries.push_back({1, static_cast<int>(out.size()), 0});
        out += std::to_string(i + 3) + " 0 obj\n" + plain[i] + "\nendobj\n";
    }
    entries.push_back({1, static_cast<int>(out.size()), 0});
    const std::string data =
        inflated_mebibytes ? inflating_bomb(inflated_mebibytes, '\0', list + body) : list + body;
    std::size_t numbers = 0; // two a listed object
    for (std::size_t at = 0; at < list.size(); ++at)
        numbers += list[at] != ' ' && (at == 0 || list[at - 1] == ' ');
    out += "6 0 obj\n<< /Type /ObjStm /N " + std::to_string(numbers / 2) + " /First " +
           std::to_string(list.size()) + " /Length " + std::to_string(data.size()) +
           (inflated_mebibytes ? " /Filter /FlateDecode" : "") + stream_entries + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
    entries.push_back({1, static_cast<int>(out.size()), 0});
    for (const xref_patch& p : patches)
        entries[static_cast<std::size_t>(p.object)] = {p.type, p.second, p.third};
    std::string rows;
    for (const entry& e : entries)
        rows += xref_row(e.type, static_cast<std::size_t>(e.second), static_cast<std::size_t>(e.third));
    out += xref_stream_end(7, 8, rows, out.size());
    return out;
}

// Two pages that draw a blue square through objects of one deflated object stream (object 20): `body` after
// a header that lists `objects` (number and offset after /First). Each page's /Resources is the first object
// listed, and the form it names as /X1 (object 30) draws the square. With `inherit` the pages take their
// resources and box from their node, so that the file is read whole; with `pages_inside` the two pages lie
// in the stream too, after `body`.
inline std::string objects_in_stream(std::vector<std::pair<int, std::size_t>> objects, std::string body,
                                     bool inherit, bool pages_inside) {
    const std::string resources = "/Resources " + std::to_string(objects.front().first) + " 0 R";
    const std::string page = "<< /Type /Page /Parent 2 0 R " +
                             (inherit ? std::string() : "/MediaBox [0 0 100 100] " + resources) +
                             " /Contents 5 0 R >>";
    if (pages_inside) {
        for (const int number : {3, 4}) {
            objects.emplace_back(number, body.size());
            body += page + "\n";
        }
    }
    std::string header;
    for (const auto& [number, offset] : objects)
        header += std::to_string(number) + " " + std::to_string(offset) + " ";
    header += "\n";
    std::map<int, std::size_t> index; // of each object's first place in the header
    for (std::size_t i = 0; i < objects.size(); ++i)
        index.emplace(objects[i].first, i);
    std::map<int, std::size_t> at;
    std::string file = "%PDF-1.7\n";
    const auto add = [&](int number, const std::string& text) {
        at[number] = file.size();
        file += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2" +
               (inherit ? " /MediaBox [0 0 100 100] " + resources : std::string()) + " >>");
    if (!pages_inside) {
        add(3, page);
        add(4, page);
    }
    add(5, pdftest::stream("/X1 Do"));
    add(30, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 25 >>\nstream\n"
            "0 0 1 rg 20 20 60 60 re f\nendstream");
    const std::string data = deflated(header + body);
    add(20, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    const int size = std::max(31, index.rbegin()->first + 1);
    const std::size_t xref_at = file.size();
    std::string rows;
    for (int n = 0; n < size; ++n) {
        const bool own = at.count(n) > 0, held = !own && index.count(n) > 0;
        const int type = n == 21 || own ? 1 : held ? 2 : 0;
        const std::size_t second = n == 21 ? xref_at : own ? at[n] : held ? 20 : 0;
        const std::size_t third = held ? index[n] : n == 0 ? 65535 : 0;
        rows += xref_row(type, second, third);
    }
    file += xref_stream_end(21, size, rows, xref_at);
    return file;
}

// `count` objects from number 40, all at the offset `at` (or, with `step`, each `step` bytes past the one
// before).
inline std::vector<std::pair<int, std::size_t>> listed_at(int count, std::size_t at, std::size_t step = 0) {
    std::vector<std::pair<int, std::size_t>> objects;
    for (int i = 0; i < count; ++i)
        objects.emplace_back(40 + i, at + static_cast<std::size_t>(i) * step);
    return objects;
}

// Files of a few kilobytes whose object stream's header places its objects where they overlap: a thousand
// where one array of 100,000 numbers begins (on pages of their own resources, pages that inherit theirs, and
// pages in the stream beside them), four hundred at the next of four hundred brackets (also beside the
// pages, in the header's order), and five hundred where one string of 2 MiB begins; the last two also
// with 8 MiB of blanks after them. qpdf parses every object of the stream from its offset as soon as one of
// them is read, each parse running on over the others: minutes and gigabytes.
inline std::vector<hostile_file> overlapping_files() {
    std::string zeros = "[";
    for (int i = 0; i < 100000; ++i)
        zeros += "0 ";
    zeros += "]\n";
    const std::string nested = std::string(400, '[') + zeros + std::string(400, ']') + "\n";
    const std::string letters = "(" + std::string(std::size_t(2) << 20, 'a') + ")\n";
    return {
        {"overlap_on_own_resources", objects_in_stream(listed_at(1000, 0), zeros, false, false)},
        {"overlap_on_inherited_resources", objects_in_stream(listed_at(1000, 0), zeros, true, false)},
        {"overlap_beside_the_pages", objects_in_stream(listed_at(1000, 0), zeros, false, true)},
        {"overlap_nested", objects_in_stream(listed_at(400, 0, 1), nested, true, false)},
        // The header in order, and the pages beside them read plainly: only the objects not read overlap.
        {"overlap_nested_beside_the_pages", objects_in_stream(listed_at(400, 0, 1), nested, false, true)},
        {"overlap_on_a_string", objects_in_stream(listed_at(500, 0), letters, true, false)},
        // Streams too long to be held while they are read: the objects are read as the data inflates.
        {"overlap_nested_in_a_long_stream",
         objects_in_stream(listed_at(400, 0, 1), nested + std::string(std::size_t(8) << 20, ' '), true,
                           false)},
        {"overlap_on_a_string_in_a_long_stream",
         objects_in_stream(listed_at(500, 0), letters + std::string(std::size_t(8) << 20, '\n'), true,
                           false)},
    };
}

// One page of text whose object stream (object 6, deflated) holds, after `objects` (number and text, each
// on a line), an array of `mebibytes` MiB of zeros as object 8. The catalog, the page tree, the page
// (`page`, when given) and its font and content (objects 1 to 5) lie in the file, each in the stream in
// its place when `objects` lists it. With `arrays`, as many arrays: each further one alone in an object
// stream of its own (objects 9 and 10, 11 and 12, and so on, the stream first).
inline std::string long_array_pdf(const std::vector<std::pair<int, std::string>>& objects,
                                  std::uint64_t mebibytes, const std::string& page = "", int arrays = 1) {
    std::map<int, std::string> plain = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
            "/Contents 5 0 R >>"},
        {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {5, pdftest::stream("BT /F1 48 Tf 72 600 Td (P1) Tj ET")}};
    if (!page.empty())
        plain[3] = page;
    std::string header, body;
    std::map<int, int> index; // of each object in the stream
    for (const auto& [number, text] : objects) {
        index[number] = static_cast<int>(index.size());
        header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
        plain.erase(number);
    }
    index[8] = static_cast<int>(index.size());
    header += "8 " + std::to_string(body.size()) + "\n";
    std::string chunk;
    while (chunk.size() < (std::size_t(1) << 20))
        chunk += "0 ";
    const std::string data = repeated_deflated(header + body + "[", chunk, mebibytes, "0]\n");
    std::map<int, std::size_t> at;
    std::string out = "%PDF-1.7\n";
    for (const auto& [number, text] : plain) {
        at[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    }
    const auto object_stream = [&](int number, std::size_t count, const std::string& first,
                                   const std::string& deflated) {
        at[number] = out.size();
        out += std::to_string(number) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(count) + " /First " +
               first + " /Filter /FlateDecode /Length " + std::to_string(deflated.size()) + " >>\nstream\n" +
               deflated + "\nendstream\nendobj\n";
    };
    object_stream(6, index.size(), std::to_string(header.size()), data);
    std::map<int, int> in_stream; // of each further array
    for (int k = 1; k < arrays; ++k) {
        const int stream = 7 + 2 * k, array = stream + 1;
        const std::string head = std::to_string(array) + " 0\n";
        object_stream(stream, 1, std::to_string(head.size()),
                      repeated_deflated(head + "[", chunk, mebibytes, "0]\n"));
        in_stream[array] = stream;
    }
    at[7] = out.size();
    const int size = 7 + 2 * arrays;
    std::string rows;
    for (int n = 0; n < size; ++n) {
        const bool held = index.count(n) > 0 || in_stream.count(n) > 0, own = at.count(n) > 0;
        const std::size_t second = index.count(n) ? 6 : held ? in_stream[n] : own ? at[n] : 0;
        const int third = index.count(n) ? index[n] : n == 0 ? 65535 : 0;
        rows += xref_row(held ? 2 : own ? 1 : 0, second, static_cast<std::size_t>(third));
    }
    out += xref_stream_end(7, size, rows, at[7]);
    return out;
}

// Files of some 300 KB whose object stream holds one honest array of 256 MiB of zeros, its objects back to
// back: where the first page's resources, the page itself, the page tree's root or only the page's art box
// (which the information tool reads) reach it. qpdf parses the whole stream as soon as one of its objects is
// read and would hold some 30 GB for that array: a bomb to qpdf's own reading. And a file of some 85 KB
// whose page's resources reach four arrays of 20 MiB of zeros, each alone in an object stream of its own,
// for each of which qpdf would hold just under what one stream may take: together some 12 GB (opened, the
// first picture ran past a cap of 8 GB in 25 s).
inline std::vector<hostile_file> long_array_files() {
    const std::uint64_t mebibytes = 256;
    std::vector<hostile_file> files = {
        {"long_array_in_resources",
         long_array_pdf({}, mebibytes,
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                        "/F1 4 0 R >> /ProcSet 8 0 R >> /Contents 5 0 R >>")},
        {"long_array_beside_the_page",
         long_array_pdf({{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                             "/F1 4 0 R >> >> /Contents 5 0 R >>"}},
                        mebibytes)},
        {"long_array_in_the_page_tree",
         long_array_pdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /PieceInfo << /A 8 0 R >> >>"}},
                        mebibytes)},
        {"long_array_as_the_art_box",
         long_array_pdf({}, mebibytes,
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /ArtBox 8 0 R /Resources << "
                        "/Font << /F1 4 0 R >> >> /Contents 5 0 R >>")},
        {"long_arrays_in_four_streams",
         long_array_pdf(
             {}, 20,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R "
             ">> /Properties << /A 8 0 R /B 10 0 R /C 12 0 R /D 14 0 R >> >> /Contents 5 0 R >>",
             4)},
    };
    for (hostile_file& f : files)
        f.bomb = true;
    files.back().together = true;
    return files;
}

// The data of a JPEG 2000 codestream, a JPEG and a JBIG2 stream whose headers claim 2^31 - 1, 65,535 and
// 2^31 - 1 pixels a side, with their filters.
struct encoded_image {
    std::string name;
    std::string filter;
    std::string data;
};
inline std::vector<encoded_image> encoded_images_huge() {
    const std::string side = "\x7f\xff\xff\xff", zero(4, '\0');
    // SIZ: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz, and one component.
    const std::string jpx = std::string("\xff\x4f\xff\x51\x00\x29\x00\x00", 8) + side + side + zero + zero +
                            side + side + zero + zero + std::string("\x00\x01\x07\x01\x01", 5) +
                            std::string("\xff\x52\x00\x0c\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 14) +
                            std::string("\xff\xd9", 2);
    // SOI, then SOF0: length 11, precision 8, 65,535 lines of 65,535 samples, one component.
    const std::string jpeg = std::string("\xff\xd8\xff\xc0\x00\x0b\x08\xff\xff\xff\xff\x01\x01\x11\x00", 15) +
                             std::string("\xff\xd9", 2);
    // A page information segment (number 0, type 48, page 1, 19 bytes of data): width, height, resolutions,
    // flags, striping.
    const std::string jbig2 = std::string("\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13", 11) + side + side +
                              zero + zero + std::string("\x00\x00\x00", 3);
    return {{"jpx_header_huge", "/JPXDecode", jpx},
            {"jpeg_header_huge", "/DCTDecode", jpeg},
            {"jbig2_header_huge", "/JBIG2Decode", jbig2}};
}

// One page showing `content` with the resources `resources`, and the catalog's further `catalog` entries
// and `more` objects from object 6 (the font is object 4, the content object 5).
inline std::string page_with(const std::string& page_entries, const std::string& catalog_entries,
                             const std::vector<std::string>& more,
                             const std::string& content = "BT /F1 48 Tf 72 600 Td (P1) Tj ET",
                             const std::string& resources = "<< /Font << /F1 4 0 R >> >>") {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R" + catalog_entries + " >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " +
                                            resources + page_entries + " /Contents 5 0 R >>",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                        pdftest::stream(content)};
    objects.insert(objects.end(), more.begin(), more.end());
    return raw(objects);
}

// A page whose text is set in the embedded font program `program` (its stream's data), of font type
// `subtype`, under `file_key` with its stream's `file_entries`, after `content`.
inline std::string embedded_font_page(const std::string& program, const std::string& subtype,
                                      const std::string& file_key, const std::string& file_entries,
                                      const std::string& content = "") {
    return page_with(
        "", "",
        {"<< /Type /Font /Subtype " + subtype + " /BaseFont /Cut /FontDescriptor 7 0 R >>",
         "<< /Type /FontDescriptor /FontName /Cut /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
         "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /" +
             file_key + " 8 0 R >>",
         "<< /Length " + std::to_string(program.size()) + file_entries + " >>\nstream\n" + program +
             "\nendstream"},
        content + "BT /F2 48 Tf 72 600 Td (P1) Tj ET", "<< /Font << /F1 4 0 R /F2 6 0 R >> >>");
}

// A page whose text is set in an embedded font program, cut to its first 2,000 bytes.
inline std::string cut_font(const std::string& font_file, const std::string& subtype,
                            const std::string& file_key, const std::string& file_entries) {
    return embedded_font_page(file_bytes(font_file).substr(0, 2000), subtype, file_key, file_entries);
}

// Pages whose drawing needs a stream of `mebibytes` MiB of zeros that is 1/1000th of it on disk (an ICC
// profile, a TrueType font, a CFF font), and a file whose object stream inflates so: what a renderer, or
// qpdf reading the file, would take into memory whole.
inline std::vector<hostile_file> inflating_files(std::uint64_t mebibytes) {
    const std::string bomb = inflating_bomb(mebibytes, '\0');
    const std::string flate = " /Filter /FlateDecode";
    // A grey RGB picture, which only a rendering tells from colour.
    const std::string picture = "q 20 0 0 20 300 300 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x80\x80\x80 EI Q ";
    std::vector<hostile_file> files;
    files.push_back({"icc_profile_bomb",
                     page_with("", "",
                               {"<< /N 3 /Length " + std::to_string(bomb.size()) + flate + " >>\nstream\n" +
                                bomb + "\nendstream"},
                               "/CS0 cs 1 0 0 sc 100 100 200 200 re f BT /F1 48 Tf 72 600 Td (P1) Tj ET",
                               "<< /Font << /F1 4 0 R >> /ColorSpace << /CS0 [/ICCBased 6 0 R] >> >>")});
    files.push_back(
        {"truetype_font_bomb", embedded_font_page(bomb, "/TrueType", "FontFile2", flate, picture)});
    files.push_back({"cff_font_bomb",
                     embedded_font_page(bomb, "/Type1", "FontFile3", flate + " /Subtype /Type1C", picture)});
    files.push_back({"object_stream_bomb", object_stream_pdf("", "", {}, mebibytes)});
    files.push_back({"object_stream_bomb_page", object_stream_pdf("", "", {}, mebibytes, true)});
    for (hostile_file& f : files)
        f.bomb = true;
    return files;
}

// The newer cases: nesting, loops, sizes that lie, structure and encryption.
inline std::vector<hostile_file> structure_files(const std::string& good) {
    std::vector<hostile_file> files;
    const int deep = 100000;
    auto nested = [deep](const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < deep; ++i)
            s += open;
        for (int i = 0; i < deep; ++i)
            s += close;
        return s;
    };
    files.push_back({"deep_array", one_page(" /MediaBox [0 0 612 792] /Deep " + nested("[", "]"))});
    files.push_back(
        {"deep_dictionary", one_page(" /MediaBox [0 0 612 792] /Deep " + nested("<< /A ", ">> "))});
    files.push_back({"deep_array_content",
                     page_with("", "", {}, nested("[", "]") + " BT /F1 48 Tf 72 600 Td (P1) Tj ET")});
    files.back().as_it_stands = true;
    files.push_back({"deep_dictionary_content", page_with("", "", {},
                                                          "/Tag " + nested("<< /A ", ">> ") +
                                                              " BDC BT /F1 48 Tf 72 600 Td (P1) Tj ET EMC")});
    files.back().as_it_stands = true;
    files.push_back({"deep_save_content",
                     page_with("", "", {}, nested("q ", "Q ") + " BT /F1 48 Tf 72 600 Td (P1) Tj ET")});
    const std::string text = "BT /F1 48 Tf 72 600 Td (P1) Tj ET";
    files.push_back(
        {"form_draws_itself",
         page_with("", "",
                   {pdftest::stream("/X0 Do " + text,
                                    " /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << "
                                    "/Font << /F1 4 0 R >> /XObject << /X0 6 0 R >> >>")},
                   "/X0 Do", "<< /Font << /F1 4 0 R >> /XObject << /X0 6 0 R >> >>")});
    files.push_back(
        {"forms_draw_each_other",
         page_with("", "",
                   {pdftest::stream("/X1 Do " + text, " /Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                                      "/Resources << /Font << /F1 4 0 R >> /XObject << /X1 "
                                                      "7 0 R >> >>"),
                    pdftest::stream("/X0 Do", " /Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                                              "/Resources << /XObject << /X0 6 0 R >> >>")},
                   "/X0 Do", "<< /Font << /F1 4 0 R >> /XObject << /X0 6 0 R >> >>")});
    files.push_back({"resources_loop", page_with("", "",
                                                 {"<< /Font << /F1 4 0 R >> /XObject 7 0 R /Loop 6 0 R >>",
                                                  "<< /Self 7 0 R /Up 6 0 R >>"},
                                                 text, "6 0 R")});
    const std::string item = " /Dest [3 0 R /Fit]";
    files.push_back({"outline_next_loop",
                     page_with("", " /Outlines 6 0 R",
                               {"<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>",
                                "<< /Title (A) /Parent 6 0 R /Next 8 0 R" + item + " >>",
                                "<< /Title (B) /Parent 6 0 R /Prev 7 0 R /Next 7 0 R" + item + " >>"})});
    files.push_back(
        {"outline_first_loop",
         page_with("", " /Outlines 6 0 R",
                   {"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
                    "<< /Title (A) /Parent 6 0 R /First 7 0 R /Last 7 0 R /Count 1" + item + " >>"})});
    files.push_back(
        {"page_labels_loop",
         page_with("", " /PageLabels 6 0 R", {"<< /Kids [6 0 R 7 0 R] >>", "<< /Nums [0 << /S /r >>] >>"})});
    files.push_back(
        {"annotation_loops",
         page_with(
             " /Annots [6 0 R 7 0 R]", "",
             {"<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (n) /Popup 7 0 R "
              "/Parent 6 0 R /IRT 6 0 R >>",
              "<< /Type /Annot /Subtype /Popup /Rect [120 120 300 200] /Parent 7 0 R /Popup 7 0 R >>"})});
    files.push_back(
        {"field_tree_loop",
         page_with(" /Annots [8 0 R]", " /AcroForm << /Fields [6 0 R] >>",
                   {"<< /T (a) /Kids [7 0 R] >>", "<< /T (b) /Parent 6 0 R /Kids [6 0 R 8 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /V (text) /Parent 7 0 R "
                    "/Rect [100 100 300 130] /P 3 0 R >>"})});
    files.back().repaired = true;
    files.push_back({"name_tree_loop",
                     page_with(" /Annots [7 0 R]", " /Names << /Dests 6 0 R >>",
                               {"<< /Kids [6 0 R] >>",
                                "<< /Type /Annot /Subtype /Link /Rect [72 600 200 650] /Dest (d) >>"})});
    // Forms that each draw the next twice, 40 deep: drawn as it says, the page is 2^40 forms.
    {
        std::vector<std::string> forms;
        const int levels = 40;
        for (int i = 0; i < levels; ++i) {
            const std::string next = i + 1 < levels ? "/X Do /X Do" : text;
            forms.push_back(pdftest::stream(
                next, " /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font "
                      "<< /F1 4 0 R >> /XObject << /X " +
                          std::to_string(i + 7) + " 0 R >> >>"));
        }
        files.push_back({"forms_doubling", page_with("", "", forms, "/X Do",
                                                     "<< /Font << /F1 4 0 R >> /XObject << /X 6 0 R >> >>")});
        files.back().bomb = true;
    }
    files.push_back(
        {"inline_image_huge", page_with("", "", {},
                                        "q 500 0 0 500 50 50 cm BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID " +
                                            std::string(30, '\x80') + " EI Q " + text)});
    // An inline JPEG that says 10 x 10 pixels while its header claims 65,535 x 65,535.
    for (const auto& [name, filter, data] : encoded_images_huge()) {
        if (filter == "/DCTDecode") {
            files.push_back({"inline_" + name,
                             page_with("", "", {},
                                       "q 500 0 0 500 50 50 cm BI /W 10 /H 10 /BPC 8 /CS /G /F /DCT ID " +
                                           data + " EI Q " + text)});
        }
    }
    // Images whose stream says 10 x 10 pixels while the header of their data claims far more: their
    // decoders go by the header. Not the JPEG: qpdf's check of an output decodes it, and a header without
    // its scan fails that check.
    for (const auto& [name, filter, data] : encoded_images_huge()) {
        if (filter == "/DCTDecode") {
            continue;
        }
        files.push_back(
            {name, page_with("", "",
                             {pdftest::stream(data, " /Type /XObject /Subtype /Image /Width 10 /Height 10 "
                                                    "/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter " +
                                                        filter)},
                             "q 500 0 0 500 50 50 cm /Im0 Do Q " + text,
                             "<< /Font << /F1 4 0 R >> /XObject << /Im0 6 0 R >> >>")});
    }
    // A Type 3 glyph that shows itself, a pattern that paints with itself, a soft mask drawn with itself.
    files.push_back(
        {"type3_shows_itself",
         page_with("", "",
                   {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
                    "0] /FirstChar 65 /LastChar 65 /Widths [1000] /Encoding << /Differences [65 /a] >> "
                    "/CharProcs << /a 7 0 R >> /Resources << /Font << /T 6 0 R >> >> >>",
                    pdftest::stream("1000 0 0 0 1000 1000 d1 BT /T 1000 Tf 0 0 Td (A) Tj ET")},
                   "BT /T 48 Tf 72 600 Td (AA) Tj ET " + text, "<< /Font << /F1 4 0 R /T 6 0 R >> >>")});
    // A Type 3 glyph and a soft mask that draw images claiming 100,000 x 100,000 pixels.
    files.push_back(
        {"type3_glyph_image_huge",
         page_with("", "",
                   {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
                    "0] /FirstChar 65 /LastChar 65 /Widths [1000] /Encoding << /Differences [65 /a] >> "
                    "/CharProcs << /a 7 0 R >> >>",
                    pdftest::stream("1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm BI /W 100000 /H 100000 "
                                    "/BPC 1 /IM true ID \xff\xff EI Q")},
                   "BT /T 48 Tf 72 600 Td (AA) Tj ET " + text, "<< /Font << /F1 4 0 R /T 6 0 R >> >>")});
    files.push_back({"soft_mask_image_huge",
                     page_with("", "",
                               {"<< /Type /ExtGState /SMask << /S /Luminosity /G 7 0 R >> >>",
                                pdftest::stream("q 612 0 0 792 0 0 cm /Im Do Q",
                                                " /Type /XObject /Subtype /Form /Group << /S "
                                                "/Transparency /CS /DeviceGray >> /BBox [0 0 612 "
                                                "792] /Resources << /XObject << /Im 8 0 R >> >>"),
                                pdftest::stream(std::string(30, '\x80'),
                                                " /Type /XObject /Subtype /Image /Width 100000 /Height "
                                                "100000 /BitsPerComponent 8 /ColorSpace /DeviceGray")},
                               "/G gs 0 0 612 792 re f " + text,
                               "<< /Font << /F1 4 0 R >> /ExtGState << /G 6 0 R >> >>")});
    files.push_back(
        {"pattern_paints_itself",
         page_with(
             "", "",
             {pdftest::stream("/Pattern cs /P scn 0 0 50 50 re f",
                              " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 50 50] "
                              "/XStep 50 /YStep 50 /Resources << /Pattern << /P 6 0 R >> >>")},
             "/Pattern cs /P scn 0 0 612 792 re f " + text,
             "<< /Font << /F1 4 0 R >> /Pattern << /P 6 0 R >> >>")});
    files.push_back({"soft_mask_uses_itself",
                     page_with("", "",
                               {"<< /Type /ExtGState /SMask << /S /Luminosity /G 7 0 R >> >>",
                                pdftest::stream("/G gs 0 0 612 792 re f",
                                                " /Type /XObject /Subtype /Form /Group << /S "
                                                "/Transparency /CS /DeviceGray >> /BBox [0 0 612 792] "
                                                "/Resources << /ExtGState << /G 6 0 R >> >>")},
                               "/G gs 0 0 612 792 re f " + text,
                               "<< /Font << /F1 4 0 R >> /ExtGState << /G 6 0 R >> >>")});
    // Outline items, page label nodes, form fields and name tree nodes 100,000 deep, each the child of the
    // one before: indirect objects, which no parser's nesting limit stops.
    {
        const int depth = 100000;
        auto chain = [depth](const std::function<std::string(int self, int next, bool last)>& node) {
            std::vector<std::string> objects;
            for (int i = 0; i < depth; ++i)
                objects.push_back(node(6 + i, 7 + i, i + 1 == depth));
            return objects;
        };
        files.push_back(
            {"outline_deep", page_with("", " /Outlines 6 0 R", chain([](int self, int next, bool last) {
                                           return "<< /Title (" + std::to_string(self) + ") /Parent " +
                                                  std::to_string(self - 1) + " 0 R /Dest [3 0 R /Fit]" +
                                                  (last ? std::string()
                                                        : " /First " + std::to_string(next) + " 0 R /Last " +
                                                              std::to_string(next) + " 0 R /Count 1") +
                                                  " >>";
                                       }))});
        files.push_back(
            {"page_labels_deep", page_with("", " /PageLabels 6 0 R", chain([](int, int next, bool last) {
                                               return last ? std::string("<< /Nums [0 << /S /r >>] >>")
                                                           : "<< /Kids [" + std::to_string(next) + " 0 R] >>";
                                           }))});
        files.push_back(
            {"field_tree_deep",
             page_with(" /Annots [" + std::to_string(5 + depth) + " 0 R]", " /AcroForm << /Fields [6 0 R] >>",
                       chain([](int self, int next, bool last) {
                           return last ? "<< /Type /Annot /Subtype /Widget /FT /Tx /T (w) /Parent " +
                                             std::to_string(self - 1) +
                                             " 0 R /Rect [100 100 300 130] /P 3 0 R >>"
                                       : "<< /T (f" + std::to_string(self) + ") /Kids [" +
                                             std::to_string(next) + " 0 R]" +
                                             (self > 6 ? " /Parent " + std::to_string(self - 1) + " 0 R"
                                                       : std::string()) +
                                             " >>";
                       }))});
        files.back().repaired = true;
        files.push_back(
            {"name_tree_deep",
             page_with(" /Annots [" + std::to_string(6 + depth) + " 0 R]", " /Names << /Dests 6 0 R >>", [&] {
                 std::vector<std::string> objects = chain([](int, int next, bool last) {
                     return last ? std::string("<< /Names [(d) [3 0 R /Fit]] >>")
                                 : "<< /Kids [" + std::to_string(next) + " 0 R] >>";
                 });
                 objects.push_back("<< /Type /Annot /Subtype /Link /Rect [72 600 200 650] /Dest (d) >>");
                 return objects;
             }())});
        // A chain of objects that nothing draws, under the page's /PieceInfo, a property list of its
        // resources and a key of its own of an annotation that prints.
        const auto links = chain([](int, int next, bool last) {
            return last ? std::string("<< >>") : "<< /Next " + std::to_string(next) + " 0 R >>";
        });
        files.push_back(
            {"chain_under_piece_info", page_with(" /PieceInfo << /App << /Private 6 0 R >> >>", "", links)});
        files.push_back(
            {"chain_under_properties", page_with("", "", links, "/Span /P1 BDC " + text + " EMC",
                                                 "<< /Font << /F1 4 0 R >> /Properties << /P1 6 0 R >> >>")});
        std::vector<std::string> annotated = links;
        annotated.push_back(
            "<< /Type /Annot /Subtype /Square /F 4 /Rect [100 100 150 150] /C [0 0 0] /MyKey 6 0 R >>");
        files.push_back({"chain_under_annotation",
                         page_with(" /Annots [" + std::to_string(6 + depth) + " 0 R]", "", annotated)});
    }
    const std::string image =
        " /Type /XObject /Subtype /Image /Width 100000 /Height 100000 /BitsPerComponent 8 "
        "/ColorSpace /DeviceRGB";
    files.push_back({"image_huge", page_with("", "", {pdftest::stream(std::string(300, '\x80'), image)},
                                             "q 500 0 0 500 50 50 cm /Im0 Do Q " + text,
                                             "<< /Font << /F1 4 0 R >> /XObject << /Im0 6 0 R >> >>")});
    files.push_back(
        {"image_huge_deflated", page_with("", "",
                                          {"<<" + image + " /Filter /FlateDecode /Length 7 0 R >>\nstream\n" +
                                               blanks_bomb(64) + "\nendstream",
                                           std::to_string(blanks_bomb(64).size())},
                                          "q 500 0 0 500 50 50 cm /Im0 Do Q " + text,
                                          "<< /Font << /F1 4 0 R >> /XObject << /Im0 6 0 R >> >>")});
    const std::string plain = one_page(" /MediaBox [0 0 612 792]");
    const std::string length = "/Length " + std::to_string(text.size());
    files.push_back({"length_too_long", replaced(plain, length, "/Length 99999")});
    files.push_back({"length_too_short", replaced(plain, length, "/Length 3")});
    files.push_back({"length_negative", replaced(plain, length, "/Length -5")});
    files.push_back({"length_itself", replaced(plain, length, "/Length 5 0 R")});
    {
        const std::string bomb = deflated(blanks_bomb(4096));
        const std::string bomb_stream = "/Length " + std::to_string(bomb.size()) +
                                        " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + bomb +
                                        "\nendstream";
        files.push_back(
            {"deflate_bomb",
             page_with("", "", {"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] " + bomb_stream},
                       "/X0 Do " + text, "<< /Font << /F1 4 0 R >> /XObject << /X0 6 0 R >> >>")});
        files.back().bomb = true;
        files.push_back(
            {"deflate_bomb_content",
             raw({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                  "<< " + bomb_stream})});
    }
    files.push_back({"object_stream_in_itself", object_stream_pdf("", "", {{6, 2, 6, 0}})});
    files.push_back({"object_stream_extends_itself", object_stream_pdf(" /Extends 6 0 R", "", {})});
    files.push_back({"object_stream_offsets_lie", object_stream_pdf("", "1 99999 2 -7 ", {})});
    files.push_back({"object_stream_not_a_stream", object_stream_pdf("", "", {{1, 2, 3, 0}, {2, 2, 4, 0}})});
    files.push_back(
        {"object_stream_index_past_end", object_stream_pdf("", "", {{1, 2, 6, 7}, {2, 2, 6, 9}})});
    // The page in the object stream: a header that is no list of numbers, offsets past the stream's end or
    // out of order, the page listed twice (the second time at the page tree), the stream listing itself, the
    // page's entry at another index.
    for (const auto& [name, header] : std::vector<std::pair<const char*, std::string>>{
             {"page_stream_header_words", "1 0 2 x 3 y "},
             {"page_stream_offset_past_end", "1 0 2 34 3 99999 "},
             {"page_stream_offsets_backwards", "1 0 3 76 2 34 "},
             {"page_stream_page_twice", "1 0 2 34 3 76 3 34 "},
             {"page_stream_lists_itself", "1 0 2 34 3 76 6 0 "}})
        files.push_back({name, object_stream_pdf("", header, {}, 0, true)});
    files.push_back({"page_stream_index_elsewhere", object_stream_pdf("", "", {{3, 2, 6, 0}}, 0, true)});
    files.push_back({"page_stream_in_itself", object_stream_pdf("", "", {{6, 2, 6, 0}}, 0, true)});
    // An incremental update whose /Prev is its own cross-reference section, and two that name each other.
    {
        const std::string page =
            "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Resources << /Font << "
            "/F1 4 0 R >> >> /Contents 5 0 R >>\nendobj\n";
        // An update of the page whose section's /Prev is `prev`, appended to `bytes`; returns its section's
        // offset.
        auto update = [&page](std::string& bytes, std::size_t prev) {
            const std::size_t object_at = bytes.size();
            bytes += page;
            const std::size_t section = bytes.size();
            char text[160];
            std::snprintf(text, sizeof text,
                          "xref\n3 1\n%010zu 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev %010zu >>\n",
                          object_at, prev);
            bytes += text;
            return section;
        };
        std::string bytes = plain;
        const std::size_t own = bytes.size() + page.size();
        update(bytes, own);
        bytes += "startxref\n" + std::to_string(own) + "\n%%EOF\n";
        files.push_back({"prev_itself", bytes});
        bytes = plain;
        std::string probe = plain;
        const std::size_t length = [&] {
            const std::size_t before = probe.size();
            update(probe, 0);
            return probe.size() - before;
        }();
        const std::size_t first = plain.size() + page.size();
        const std::size_t second = first + length;
        update(bytes, second);
        update(bytes, first);
        bytes += "startxref\n" + std::to_string(second) + "\n%%EOF\n";
        files.push_back({"prev_each_other", bytes});
    }
    // A cross-reference table whose /XRefStm is the table itself.
    files.push_back({"hybrid_xref_itself",
                     replaced(plain, "/Root 1 0 R >>",
                              "/Root 1 0 R /XRefStm " + std::to_string(plain.rfind("xref\n")) + " >>")});
    files.push_back(
        {"hybrid_xref_nowhere", replaced(plain, "/Root 1 0 R >>", "/Root 1 0 R /XRefStm 999999999 >>")});
    // A linearised file whose first-page entries and hint stream lie.
    {
        const std::string in = mergix_test::output_path("linear_in.pdf");
        const std::string out = mergix_test::output_path("linear.pdf");
        std::ofstream(in, std::ios::binary | std::ios::trunc) << good;
        pdftest::run("qpdf --linearize " + pdftest::quoted(in) + " " + pdftest::quoted(out));
        std::string bytes = file_bytes(out);
        auto overwrite = [&bytes](const std::string& key, const std::string& value) {
            const std::size_t at = bytes.find(key);
            if (at == std::string::npos)
                return;
            const std::size_t from = at + key.size();
            std::size_t to = from;
            while (to < bytes.size() && bytes[to] != '/' && bytes[to] != '>')
                ++to;
            std::string v = value;
            v.resize(to - from, ' ');
            bytes.replace(from, to - from, v);
        };
        overwrite("/O ", "1");
        overwrite("/N ", "9");
        overwrite("/E ", "7");
        const std::size_t h = bytes.find("/H [");
        if (h != std::string::npos) {
            const std::size_t hint = std::stoul(bytes.substr(h + 4));
            for (std::size_t i = hint + 40; i < std::min(hint + 200, bytes.size()); ++i)
                if (bytes[i] != '\n')
                    bytes[i] = '\xff';
        }
        files.push_back({"linearized_lies", bytes});
    }
    files.push_back(
        {"contents_mixed", replaced(plain, "/Contents 5 0 R",
                                    "/Contents [null 5 0 R 42 (x) 4 0 R 99 0 R << /A 1 >> [5 0 R]]")});
    files.push_back(
        {"resources_number", replaced(plain, "/Resources << /Font << /F1 4 0 R >> >>", "/Resources 42")});
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    files.push_back({"font_truetype_cut", cut_font(ttf, "/TrueType", "FontFile2",
                                                   " /Length1 " + std::to_string(file_bytes(ttf).size()))});
    files.push_back(
        {"font_type1_cut", cut_font("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "/Type1",
                                    "FontFile", " /Length1 1500 /Length2 400 /Length3 0")});
    const std::string otf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    files.push_back({"font_opentype_cut", cut_font(otf, "/Type1", "FontFile3", " /Subtype /OpenType")});
    files.push_back({"font_cff_cut", cut_font(otf, "/Type1", "FontFile3", " /Subtype /Type1C")});
    {
        std::vector<std::string> more;
        std::string annots;
        for (int i = 0; i < 10000; ++i) {
            const int x = 10 + i % 100 * 6, y = 10 + i / 100 * 7;
            annots += std::to_string(6 + i) + " 0 R ";
            more.push_back("<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(x) + " " +
                           std::to_string(y) + " " + std::to_string(x + 5) + " " + std::to_string(y + 5) +
                           "] /Border [0 0 0] /Dest [3 0 R /Fit] >>");
        }
        files.push_back({"annotations_10000", page_with(" /Annots [" + annots + "]", "", more)});
    }
    const std::string aes = encrypted(good, "", "owner");
    files.push_back({"encrypt_unknown_revision", replaced(aes, "/R 6", "/R 9")});
    files.push_back({"encrypt_unknown_method", replaced(aes, "/CFM /AESV3", "/CFM /AESV9")});
    files.push_back({"encrypt_no_filter", replaced(aes, "/Filter /Standard", "/Filter /Standart")});
    files.push_back({"encrypt_not_dictionary", replaced(aes, "/Encrypt ", "/Encrypt 42 /Was ")});
    files.push_back(
        {"owner_forbids_print_copy", encrypted(good, "", "owner", "--print=none --extract=n --modify=none")});
    return files;
}

inline std::vector<hostile_file> hostile_files() {
    std::vector<hostile_file> files;
    const std::string good = file_bytes(pdftest::labels_pdf("three.pdf", 3));
    for (const double at : {0.1, 0.5, 0.9}) {
        files.push_back({"cut_at_" + std::to_string(static_cast<int>(at * 100)),
                         good.substr(0, static_cast<std::size_t>(static_cast<double>(good.size()) * at))});
    }
    files.push_back({"cut_before_eof", good.substr(0, good.size() - 7)});
    files.push_back({"broken_xref", file_bytes(pdftest::damaged_labels_pdf("xref.pdf", 3, 0, true))});
    files.back().repaired = true;
    files.push_back({"not_deflated", file_bytes(pdftest::damaged_labels_pdf("deflate.pdf", 3, 2, false))});
    files.back().as_it_stands = true;
    files.push_back({"page_tree_loop", raw({"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"})});
    files.back().repaired = true;
    {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
        const int depth = 3000;
        for (int i = 0; i < depth; ++i) {
            const int self = static_cast<int>(objects.size()) + 1;
            objects.push_back("<< /Type /Pages /Kids [" + std::to_string(self + 1) + " 0 R] /Count 1" +
                              (i ? " /Parent " + std::to_string(self - 1) + " 0 R" : std::string()) + " >>");
        }
        objects.push_back("<< /Type /Page /Parent " + std::to_string(objects.size()) +
                          " 0 R /MediaBox [0 0 612 792] >>");
        files.push_back({"deep_page_tree", raw(objects)});
    }
    files.push_back(
        {"kids_not_array", replaced(one_page(" /MediaBox [0 0 612 792]"), "/Kids [3 0 R]", "/Kids 3 0 R")});
    files.push_back({"no_media_box", one_page("")});
    files.push_back({"media_strings", one_page(" /MediaBox [(0) (0) (612) (792)]")});
    files.push_back({"media_huge", one_page(" /MediaBox [0 0 1e300 1e300]")});
    files.push_back({"media_huge_int", one_page(" /MediaBox [0 0 99999999999999999999999 792]")});
    files.push_back({"media_zero", one_page(" /MediaBox [0 0 0 0]")});
    files.push_back({"media_line", one_page(" /MediaBox [0 0 612 0]")});
    files.push_back({"media_negative", one_page(" /MediaBox [0 0 -612 -792]")});
    files.push_back({"rotate_45", one_page(" /MediaBox [0 0 612 792] /Rotate 45")});
    files.push_back({"rotate_1e30", one_page(" /MediaBox [0 0 612 792] /Rotate 1e30")});
    files.push_back({"user_password", encrypted(good, "secret", "owner")});
    files.push_back({"owner_password_only", encrypted(good, "", "owner")});
    files.push_back({"zero_bytes", ""});
    files.push_back({"not_a_pdf", "Name,Address\nA,B\n"});
    files.push_back(
        {"no_pages", raw({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})});
    files.push_back({"names_not_utf8",
                     one_page(" /MediaBox [0 0 612 792] /Caf\xe9 /\xff\xfe#80 /PieceInfo << /\xc3 1 >>")});
    // A page object that ends in an unclosed string: qpdf finds it only when the pages are read.
    files.push_back({"page_unreadable", one_page(" /MediaBox [0 0 612 792] /PieceInfo << /A (1 >>")});
    files.back().repaired = true;
    {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            kids += std::to_string(objects.size() + 1) + " 0 R ";
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] >>");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
        files.push_back({"pages_20000", raw(objects)});
    }
    files.push_back({"blank_line_runs", blank_line_runs()});
    files.back().repaired = true;
    // Lines of blanks after an entry of the cross-reference table: qpdf reads the table line by line, is
    // stopped by them and rebuilds it.
    files.push_back({"xref_blank_lines", replaced(one_page(" /MediaBox [0 0 612 792]"), " n \n",
                                                  " n \n \n" + std::string("\0\t\n", 3))});
    files.back().repaired = true;
    files.push_back({"repair_rereads_comment_lines", lines_before_xref(100000, "%\n")});
    // A good file whose name is not UTF-8.
    files.push_back({"name_not_utf8", good, "caf\xe9 \xff.pdf"});
    for (hostile_file& f : structure_files(good))
        files.push_back(std::move(f));
    for (hostile_file& f : long_array_files())
        files.push_back(std::move(f));
    return files;
}

} // namespace hostile_pdfs
