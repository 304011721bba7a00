// Helpers of the PDF engine tests: hand-written fixture files and independent readers (qpdf, poppler's
// command-line tools, Ghostscript).
#pragma once

#include "pdf/internal/text_encode.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace pdftest {

struct RunResult {
    int code = -1;
    std::string output; // stdout and stderr
};

// Runs a shell command as written: its standard output and its exit code (-1 when it did not end normally).
inline RunResult run_command(const std::string& command) {
    RunResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs a shell command with its error output joined to its standard output.
inline RunResult run(const std::string& command) {
    return run_command(command + " 2>&1");
}

// The standard output of a shell command as written; its error output is not caught.
inline std::string output_of(const std::string& command) {
    return run_command(command).output;
}

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// qpdf --check passes with no warnings.
inline ::testing::AssertionResult qpdf_clean(const std::string& path) {
    const RunResult r = run("timeout 30 qpdf --check " + quoted(path));
    if (r.code != 0 || r.output.find("WARNING") != std::string::npos) {
        return ::testing::AssertionFailure() << "qpdf --check " << path << " (" << r.code << "):\n"
                                             << r.output;
    }
    return ::testing::AssertionSuccess();
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a PDF whose objects are `objects` (object n is objects[n - 1]); object 1 is the catalog.
inline void write_raw_pdf(const std::string& path, const std::vector<std::string>& objects) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::size_t o : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << out;
}

// A page as the tests of the page listing write it, over and over with other numbers: {w} stands for its
// width, {c} for its content's object.
inline const std::string listed_page =
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {w} 841.89] /Resources << "
    "/Font << /F3 12 0 R >> >> /Contents {c} 0 R >>";

// listed_page with its first `from` written as `to`.
inline std::string listed_page_with(const std::string& from, const std::string& to) {
    std::string page = listed_page;
    page.replace(page.find(from), from.size(), to);
    return page;
}

// An object of write_sparse_pdf: `text`, or a stream of `start` and then `hole` bytes that the file does not
// hold (a sparse stretch of it, which costs no disk), `text` its dictionary's entries.
struct SparseObject {
    std::string text;
    std::uint64_t hole = 0;
    std::string start{};
};

// Writes a PDF as write_raw_pdf does, of objects that may be holes.
inline void write_sparse_pdf(const std::string& path, const std::vector<SparseObject>& objects) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "%PDF-1.7\n";
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<std::uint64_t>(out.tellp()));
        out << i + 1 << " 0 obj\n";
        if (objects[i].hole == 0) {
            out << objects[i].text;
        } else {
            out << "<<" << objects[i].text << " /Length " << objects[i].start.size() + objects[i].hole
                << " >>\nstream\n"
                << objects[i].start;
            out.seekp(static_cast<std::streamoff>(objects[i].hole), std::ios::cur);
            out << "\nendstream";
        }
        out << "\nendobj\n";
    }
    const auto xref = static_cast<std::uint64_t>(out.tellp());
    out << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::uint64_t o : offsets) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(o));
        out << entry;
    }
    out << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
}

// An unfiltered content stream object.
inline std::string stream(const std::string& data, const std::string& entries = "") {
    return "<<" + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// A balanced tree of 120 pages whose nodes hold what the pages show: the root (object 2) a media box of
// 200 x 100 and resources whose form /Box fills the page red; of its two nodes (3 and 4) of six nodes of ten
// pages each (5 to 16), the second turns its pages a quarter (/Rotate 90), and its last node (16, over pages
// 111 to 120) holds a square media box of 150 and resources of its own (object 140) whose /Box fills the
// page green. Page n is object 19 + n, its content (object 19, shared) "/Box Do"; page 120 holds /Rotate 0
// itself.
inline std::vector<std::string> inherited_tree_objects() {
    std::vector<std::string> o(140);
    o[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 120 /MediaBox [0 0 200 100] "
           "/Resources << /XObject << /Box 17 0 R >> >> >>";
    for (int half = 0; half < 2; ++half) {
        std::string kids;
        for (int k = 0; k < 6; ++k) {
            kids += std::to_string(5 + 6 * half + k) + " 0 R ";
        }
        o[static_cast<std::size_t>(2 + half)] = "<< /Type /Pages /Parent 2 0 R /Kids [" + kids +
                                                "] /Count 60" + (half == 1 ? " /Rotate 90" : "") + " >>";
    }
    for (int leaf = 0; leaf < 12; ++leaf) {
        std::string kids;
        for (int n = 0; n < 10; ++n) {
            kids += std::to_string(20 + 10 * leaf + n) + " 0 R ";
        }
        o[static_cast<std::size_t>(4 + leaf)] =
            "<< /Type /Pages /Parent " + std::to_string(leaf < 6 ? 3 : 4) + " 0 R /Kids [" + kids +
            "] /Count 10" + (leaf == 11 ? " /MediaBox [0 0 150 150] /Resources 140 0 R" : "") + " >>";
        for (int n = 0; n < 10; ++n) {
            o[static_cast<std::size_t>(19 + 10 * leaf + n)] =
                "<< /Type /Page /Parent " + std::to_string(5 + leaf) + " 0 R /Contents 19 0 R" +
                (leaf == 11 && n == 9 ? " /Rotate 0" : "") + " >>";
        }
    }
    const std::string form = " /Type /XObject /Subtype /Form /BBox [0 0 300 300]";
    o[16] = stream("1 0 0 rg 0 0 300 300 re f", form);
    o[17] = stream("0 1 0 rg 0 0 300 300 re f", form);
    o[18] = stream("/Box Do");
    o[139] = "<< /XObject << /Box 18 0 R >> >>";
    return o;
}

// One page per entry of `labels`, each showing its label in Helvetica at (72, 720) of a Letter page (labels
// of "TL"/"BR" style pages are placed by the caller's content instead when `contents` is given). `filler`
// ends every page's content (a comment makes a file as large as a test needs). The content of page
// `undecodable` (from 1; 0 for none) claims /FlateDecode but is not deflated.
inline std::string labels_pdf(const std::string& name, int count, const std::string& filler = "",
                              int undecodable = 0) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 1; i <= count; ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            std::to_string(page + 1) + " 0 R >>");
        objects.push_back(stream("BT /F1 48 Tf 72 600 Td (P" + std::to_string(i) + ") Tj ET" + filler,
                                 i == undecodable ? " /Filter /FlateDecode" : ""));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    const std::string path = mergix_test::output_path(name);
    write_raw_pdf(path, objects);
    return path;
}

// `count` labelled pages as labels_pdf makes them, damaged as a reader meets it: the content of page
// `undecodable` (from 1; 0 for none) claims /FlateDecode but is not deflated, so an import copies it as it
// stands, and with `broken_xref` the cross-reference table is not where the file says, so it opens repaired.
// `filler` ends every page's content, as labels_pdf's does.
inline std::string damaged_labels_pdf(const std::string& name, int count, int undecodable, bool broken_xref,
                                      const std::string& filler = "") {
    const std::string path = labels_pdf(name, count, filler, undecodable);
    if (broken_xref) {
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::size_t at = bytes.rfind("startxref\n") + 10;
        bytes.replace(at, bytes.find('\n', at) - at, "17");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    return path;
}

// A page of a hand-made fixture: its boxes as PDF arrays ("" = none), /Rotate and content.
struct PageSpec {
    std::string media = "[0 0 612 792]";
    std::string crop;
    int rotate = 0;
    std::string content;
    std::string extra; // more page dictionary entries
};

// A fixture with the given pages. With `inherited_media` the media box sits on the page tree node only.
inline std::string pages_pdf(const std::string& name, const std::vector<PageSpec>& pages,
                             const std::string& inherited_media = "") {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (const PageSpec& spec : pages) {
        const int page = static_cast<int>(objects.size()) + 1;
        std::string dict = "<< /Type /Page /Parent 2 0 R";
        if (!spec.media.empty() && inherited_media.empty()) {
            dict += " /MediaBox " + spec.media;
        }
        if (!spec.crop.empty()) {
            dict += " /CropBox " + spec.crop;
        }
        if (spec.rotate) {
            dict += " /Rotate " + std::to_string(spec.rotate);
        }
        dict += " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R" +
                spec.extra + " >>";
        objects.push_back(dict);
        objects.push_back(stream(spec.content));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                 (inherited_media.empty() ? "" : " /MediaBox " + inherited_media) + " >>";
    const std::string path = mergix_test::output_path(name);
    write_raw_pdf(path, objects);
    return path;
}

// Text of page `page` (pdftotext, whitespace squeezed to single blanks and trimmed).
inline std::string page_text(const std::string& path, int page) {
    const RunResult r = run("pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                            quoted(path) + " -");
    std::string out;
    for (const char ch : r.output) {
        const bool blank = ch == ' ' || ch == '\n' || ch == '\f' || ch == '\r' || ch == '\t';
        if (blank) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += ch;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    // Gray level (average of R, G, B) at pixel (x, y), origin top-left.
    int gray(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return (rgb[at] + rgb[at + 1] + rgb[at + 2]) / 3;
    }
    unsigned char channel(int x, int y, int c) const {
        return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c];
    }
};

inline Pixmap read_ppm(const std::string& file) {
    Pixmap p;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> p.width >> p.height >> max;
    in.get();
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// Page `page` (its crop box) rendered by pdftoppm at `dpi`, no anti-aliasing.
inline Pixmap render(const std::string& path, int page, int dpi = 72) {
    const std::string base = path + ".render" + std::to_string(page);
    run("pdftoppm -cropbox -aa no -aaVector no -singlefile -r " + std::to_string(dpi) + " -f " +
        std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(path) + " " + quoted(base));
    return read_ppm(base + ".ppm");
}

// Page `page` rendered by MuPDF at `dpi`, no anti-aliasing: unlike pdftoppm it draws a page at the size its
// /UserUnit gives it.
inline Pixmap render_mupdf(const std::string& path, int page, int dpi = 72) {
    const std::string out = path + ".mupdf" + std::to_string(page) + ".pnm";
    run("mutool draw -q -A 0 -c rgb -r " + std::to_string(dpi) + " -o " + quoted(out) + " " + quoted(path) +
        " " + std::to_string(page));
    return read_ppm(out);
}

// Every content stream of the file, uncompressed, in one text (qpdf --qdf).
inline std::string qdf_text(const std::string& path) {
    const std::string out = path + ".qdf";
    run("qpdf --qdf --object-streams=disable " + quoted(path) + " " + quoted(out));
    return read_file(out);
}

// The glyphs the file's text operators show, in the order they are drawn (left to right along a line), each
// read back through the ToUnicode maps alone: what a reader sees, whatever marked content says. Glyph codes
// without an entry give "?". Meant for files of one font.
inline std::string shown_glyph_text(const std::string& path) {
    // Read by hand rather than by regular expressions, which recurse as deep as a match is long.
    const std::string qdf = qdf_text(path);
    const auto is_hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    const auto upper = [](std::string hex) {
        std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
        return hex;
    };
    // Hex strings between `from` and `to`, each as its digits.
    const auto hex_strings = [&](std::size_t from, std::size_t to) {
        std::vector<std::string> out;
        for (std::size_t i = qdf.find('<', from); i < to; i = qdf.find('<', i + 1)) {
            std::size_t j = i + 1;
            while (j < to && is_hex(qdf[j]))
                ++j;
            if (j < to && qdf[j] == '>' && j > i + 1)
                out.push_back(upper(qdf.substr(i + 1, j - i - 1)));
        }
        return out;
    };
    std::map<std::string, std::u16string> meanings;
    std::istringstream lines(qdf);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 9 || line[0] != '<' || line[5] != '>' || line[6] != ' ' || line[7] != '<' ||
            line.back() != '>' || !std::all_of(line.begin() + 1, line.begin() + 5, is_hex) ||
            !std::all_of(line.begin() + 8, line.end() - 1, is_hex))
            continue;
        std::u16string units;
        const std::string hex = line.substr(8, line.size() - 9);
        for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
            units += static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16));
        meanings[upper(line.substr(1, 4))] = units;
    }
    std::u16string shown;
    for (std::size_t end = qdf.find("] TJ"); end != std::string::npos; end = qdf.find("] TJ", end + 1)) {
        const std::size_t begin = qdf.rfind('[', end);
        if (begin == std::string::npos || qdf.find('\n', begin) < end)
            continue;
        for (const std::string& hex : hex_strings(begin, end)) {
            for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
                const auto m = meanings.find(hex.substr(i, 4));
                shown += m == meanings.end() ? u"?" : m->second;
            }
        }
    }
    std::u32string chars;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        char32_t c = shown[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < shown.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (shown[++i] - 0xDC00);
        chars += c;
    }
    return pdf::encode_utf8(chars);
}

// Share of pixels whose gray levels differ by more than 40 between two renders of the same size (1 when
// the sizes differ).
inline double mismatch(const Pixmap& a, const Pixmap& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) {
        return 1;
    }
    std::size_t bad = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::abs(a.gray(x, y) - b.gray(x, y)) > 40) {
                ++bad;
            }
        }
    }
    return static_cast<double>(bad) / (static_cast<double>(a.width) * a.height);
}

// One plate of Ghostscript's tiffsep output: ink coverage 0...255 per pixel (255 = full ink).
struct Plate {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
    int at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

// Reads an uncompressed 8-bit gray TIFF (little-endian, as tiffsep writes it with -sCompression=none).
inline Plate read_plate(const std::string& file) {
    Plate plate;
    const std::string b = read_file(file);
    if (b.size() < 8 || b[0] != 'I') {
        return plate;
    }
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                             << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t ifd = u32(4);
    const unsigned entries = u16(ifd);
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> counts;
    bool min_is_white = false;
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const unsigned tag = u16(e), type = u16(e + 2), count = u32(e + 4);
        auto value = [&](unsigned k) -> std::size_t {
            const std::size_t base = (count * (type == 3 ? 2 : 4) <= 4) ? e + 8 : u32(e + 8);
            return type == 3 ? u16(base + 2 * k) : u32(base + 4 * k);
        };
        if (tag == 256) {
            plate.width = static_cast<int>(value(0));
        } else if (tag == 257) {
            plate.height = static_cast<int>(value(0));
        } else if (tag == 262) {
            min_is_white = value(0) == 0;
        } else if (tag == 273 || tag == 279) {
            for (unsigned k = 0; k < count; ++k) {
                (tag == 273 ? offsets : counts).push_back(value(k));
            }
        }
    }
    const std::size_t size = static_cast<std::size_t>(plate.width) * plate.height;
    for (std::size_t k = 0; k < offsets.size() && k < counts.size() && plate.ink.size() < size; ++k) {
        const std::size_t n = std::min(counts[k], size - plate.ink.size());
        plate.ink.insert(plate.ink.end(), b.begin() + offsets[k], b.begin() + offsets[k] + n);
    }
    if (!min_is_white) {
        for (auto& v : plate.ink) {
            v = static_cast<unsigned char>(255 - v);
        }
    }
    return plate;
}

// Separates page 1 with Ghostscript's tiffsep at 72 dpi; plate files are `base(Ink).tif`.
inline std::string separate(const std::string& path) {
    const std::string base = path + ".sep";
    run("gs -q -dNOPAUSE -dBATCH -sDEVICE=tiffsep -sCompression=none -r72 -dFirstPage=1 -dLastPage=1 "
        "-sOutputFile=" +
        quoted(base + ".tif") + " " + quoted(path));
    return base;
}

inline Plate plate(const std::string& base, const std::string& ink) {
    return read_plate(base + "(" + ink + ").tif");
}

inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// Objects of the file whose dictionary has `key` equal to `name` (for instance "/Subtype", "/Form").
inline int objects_with(const std::string& path, const std::string& key, const std::string& name) {
    QPDF q;
    q.processFile(path.c_str());
    int n = 0;
    for (auto& object : q.getAllObjects()) {
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (dict.isDictionary() && dict.getKey(key).isNameAndEquals(name)) {
            ++n;
        }
    }
    return n;
}

// The size of the embedded file (/EF /F) of each /Filespec dictionary in the file, in the order qpdf lists
// the objects; SIZE_MAX for one whose /EF /F is not a stream. Found from the /Filespec dictionary, since a
// stream written empty keeps no entries of its own.
inline std::vector<std::size_t> attachment_sizes(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<std::size_t> sizes;
    for (auto& object : q.getAllObjects()) {
        if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Filespec")) {
            QPDFObjectHandle data = object.getKey("/EF").getKey("/F");
            sizes.push_back(data.isStream() ? data.getStreamData()->getSize() : SIZE_MAX);
        }
    }
    return sizes;
}

} // namespace pdftest
