// Rendering the pages of a PDF at 150 dpi as the viewer does, against poppler's pdftoppm -r 150 (its pictures
// written to /dev/null) and mutool draw -r 150 (no output) on the same pages in the same run: 20 pages of
// text in embedded fonts, 20 pages of vector drawing and 20 pages of text in the base-14 fonts, not embedded.
// First, the time to the first picture of files of 1,000, 100,000 and 1,000,000 pages, as the viewer opens a
// file and shows its page 1, against pdftoppm -f 1 -l 1 on the same file (wall time and peak memory, the
// median of alternating rounds), in four shapes of page tree: one node over pages with their own
// attributes, one node whose pages inherit them, a balanced tree of 10 kids a node, and that tree with its
// objects in object streams; each warm, and then cold (the file dropped from the page cache before each run);
// and the first picture of a page that names an image of 780 MB in its resources and does not draw it
// (pdftoppm reads none of it).
// Each contender runs as a process of its own, started through bench_launch (bench_util.h run_process), so
// that its time and its peak memory are its own and not the size this bench has grown to by writing the
// sources; ours is bench_render_engine, the engine alone. Times are CPU times (user + system), the median of
// 5 rounds taken in turns; peak memory (the median of the rounds) is measured at 1 page and at all 20, so
// that the fixed cost of the libraries and the cost of more pages are apart. The memory more pages add is
// measured apart, once at 1 page and once at all 20, each contender on one core with its addresses not
// randomised: the peak of a process otherwise varies by some hundreds of kB from run to run (where the
// libraries and the heap land, which reading thread inflated which page), more than the pages add, and the
// median of two sets of runs says less than one run of each that varies not at all. With a count of pages as
// its argument (bench_render_pages 1000000), it times only the first picture of a file of that many pages:
// the longest files take minutes to write; with "sets", only the three sets of 20 pages; with "unused", only
// the page that names an image it does not draw.
#include "bench_util.h"
#include "long_source.h"
#include "pdf/document.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/personality.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int pages = 20;
constexpr int rounds = 5;
constexpr const char* dpi = "150";
const double black[] = {0, 0, 0, 1};

// A4 pages of text: 64 lines of 9 pt type on each, in a sans and a serif face.
void draw_text_page(pdf::Document& doc, int page) {
    bench::need(doc.set_fill_color(black), "set_fill_color");
    for (int line = 0; line < 64; ++line) {
        const char* face = line % 2 == 0 ? "DejaVu Sans" : "Liberation Serif";
        bench::need(doc.set_font(face, 0, 9).status, "set_font");
        bench::need(doc.write_text(40, 800 - line * 12,
                                   "Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
                                       ": the quick brown fox jumps over the lazy dog 0123456789 ÄÖÜ äöü ß"),
                    "write_text");
    }
}

// A4 pages of vector drawing: filled and stroked boxes, circles and lines in CMYK.
void draw_vector_page(pdf::Document& doc, int page) {
    for (int i = 0; i < 240; ++i) {
        const double c[] = {0.1 * (i % 10), 0.03 * (i % 30), 0.02 * page, 0.1};
        bench::need(doc.set_fill_color(c), "set_fill_color");
        bench::need(doc.set_stroke_color(black), "set_stroke_color");
        bench::need(doc.set_line_width(0.25 + (i % 4) * 0.5), "set_line_width");
        bench::need(
            doc.rectangle(30 + (i % 12) * 45, 500 + (i / 12) % 10 * 30, 40, 25, pdf::fill_mode::fill_stroke),
            "rectangle");
        bench::need(doc.circle(60 + (i % 12) * 42, 300 + (i / 12) * 9, 6 + i % 9, pdf::fill_mode::stroke),
                    "circle");
        bench::need(doc.move_to(30 + i * 2.2, 60), "move_to");
        bench::need(doc.line_to(560 - i * 2.1, 240), "line_to");
        bench::need(doc.stroke_path(), "stroke_path");
    }
}

std::string make_source(const char* name, void (*draw)(pdf::Document&, int)) {
    const std::string path = bench::scratch(name);
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        draw(doc, page);
    }
    bench::need(doc.close_file(), "close_file");
    return path;
}

// A4 pages of text in Helvetica, Times, Helvetica Bold and Courier, none embedded, as many manuals are
// written: the renderers find the fonts on the system. The engine embeds every font it writes, so the file is
// written here by hand.
std::string base14_source() {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    const char* faces[] = {"Helvetica", "Times-Roman", "Helvetica-Bold", "Courier"};
    for (const char* face : faces) {
        objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + face +
                          " /Encoding /WinAnsiEncoding >>");
    }
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        const int number = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F0 3 0 R "
            "/F1 4 0 R /F2 5 0 R /F3 6 0 R >> >> /Contents " +
            std::to_string(number + 1) + " 0 R >>");
        std::string content;
        for (int line = 0; line < 64; ++line) {
            content += "BT /F" + std::to_string(line % 4) + " 9 Tf 40 " + std::to_string(800 - line * 12) +
                       " Td (Page " + std::to_string(page + 1) + ", line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog 0123456789) Tj ET\n";
        }
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "endstream");
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    const std::string path = bench::scratch("render_base14.pdf");
    bench::write_pdf(path, objects, "%PDF-1.4\n");
    return path;
}

// Keeps the calling process on the first processor it may use, with its addresses not randomised (both
// hold on through exec, and through the launcher's fork); false when it cannot.
bool steady() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return sched_setaffinity(0, sizeof one, &one) == 0 &&
                   personality(static_cast<unsigned long>(personality(0xffffffff)) | ADDR_NO_RANDOMIZE) != -1;
        }
    }
    return false;
}

// Runs `argv` as run_process does, its standard output and error going to /dev/null; `steady_run` runs
// it as steady() leaves it.
bench::child_run run_quiet(const std::vector<std::string>& argv, bool steady_run = false) {
    return bench::run_process(argv, true, steady_run ? steady : nullptr);
}

struct contender {
    const char* name;
    std::vector<std::string> all;   // every page
    std::vector<std::string> first; // page 1 alone
    std::vector<double> cpu, wall, peak_all, peak_first;
    long added = 0; // kB more pages add, measured steady
};

bench::child_run must_run(const contender& c, const std::vector<std::string>& argv, const std::string& source,
                          bool steady_run = false) {
    const bench::child_run r = run_quiet(argv, steady_run);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed on %s\n", c.name, source.c_str());
        std::exit(1);
    }
    return r;
}

void bench_set(const char* title, const std::string& source) {
    const std::string ours = bench::beside_self("bench_render_engine");
    std::vector<contender> sides = {
        {"ours", {ours, dpi, source}, {ours, dpi, source, "1"}, {}, {}, {}, {}},
        {"pdftoppm",
         {"pdftoppm", "-r", dpi, source},
         {"pdftoppm", "-r", dpi, "-l", "1", source},
         {},
         {},
         {},
         {}},
        {"mutool draw",
         {"mutool", "draw", "-q", "-r", dpi, source},
         {"mutool", "draw", "-q", "-r", dpi, source, "1"},
         {},
         {},
         {},
         {}},
    };
    // One warm-up of each, so that all read the file and the fonts from the cache.
    for (const contender& c : sides) {
        must_run(c, c.all, source);
    }
    for (contender& c : sides) {
        c.added = must_run(c, c.all, source, true).peak_kb - must_run(c, c.first, source, true).peak_kb;
    }
    std::vector<double> ratio_pdftoppm, ratio_mutool;
    for (int i = 0; i < rounds; ++i) {
        std::vector<double> cpu;
        for (contender& c : sides) {
            const bench::child_run r = must_run(c, c.all, source);
            c.cpu.push_back(r.cpu_seconds);
            c.wall.push_back(r.seconds);
            c.peak_all.push_back(static_cast<double>(r.peak_kb));
            cpu.push_back(r.cpu_seconds);
            const bench::child_run one = must_run(c, c.first, source);
            c.peak_first.push_back(static_cast<double>(one.peak_kb));
        }
        ratio_pdftoppm.push_back(cpu[0] / cpu[1]);
        ratio_mutool.push_back(cpu[0] / cpu[2]);
    }
    std::printf("%s: %d A4 pages at %s dpi (1240 x 1753 pixels), median of %d rounds\n", title, pages, dpi,
                rounds);
    // Peak memory as the median of the rounds too: the import's reading threads make it vary a little.
    auto first = [](const contender& c) { return static_cast<long>(bench::median(c.peak_first)); };
    auto all = [](const contender& c) { return static_cast<long>(bench::median(c.peak_all)); };
    for (const contender& c : sides) {
        std::printf("  %-11s: %.1f ms CPU per page (%.1f ms wall), peak %ld kB at 1 page, %ld kB at %d pages "
                    "(%+ld kB)\n",
                    c.name, bench::median(c.cpu) / pages * 1000, bench::median(c.wall) / pages * 1000,
                    first(c), all(c), pages, all(c) - first(c));
    }
    auto print_ratio = [&](const char* peer, const contender& theirs, const std::vector<double>& ratios) {
        const contender& us = sides[0];
        std::printf(
            "  memory added from 1 to %d pages (on one core, addresses not randomised): ours %+ld kB, "
            "%s %+ld kB\n",
            pages, us.added, peer, theirs.added);
        std::printf("vs %s: time ratio %.2f, memory ratio %.2f\n", peer, bench::median(ratios),
                    static_cast<double>(all(us)) / static_cast<double>(all(theirs)));
    };
    print_ratio("mutool draw", sides[2], ratio_mutool);
    print_ratio("pdftoppm", sides[1], ratio_pdftoppm);
    std::fflush(stdout);
}

// Drops the file's pages from the page cache, so that the next reader reads it from the disk.
void drop_cached(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
        std::fprintf(stderr, "cannot drop %s from the page cache\n", path.c_str());
        std::exit(1);
    }
    close(fd);
}

// The first picture of `source` (`what` tells it), ours against pdftoppm -f 1 -l 1 in alternating rounds:
// wall times and peak memory, the median of the rounds; with `cold`, the file dropped from the page cache
// before each run.
void bench_first_picture(const std::string& source, const std::string& what, bool cold) {
    const std::string ours = bench::beside_self("bench_render_engine");
    contender us{"ours", {ours, dpi, source, "1"}, {}, {}, {}, {}, {}};
    contender peer{"pdftoppm", {"pdftoppm", "-r", dpi, "-f", "1", "-l", "1", source}, {}, {}, {}, {}, {}};
    must_run(us, us.all, source);
    must_run(peer, peer.all, source);
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        for (contender* c : {&us, &peer}) {
            if (cold) {
                drop_cached(source);
            }
            const bench::child_run r = must_run(*c, c->all, source);
            c->wall.push_back(r.seconds);
            c->peak_all.push_back(static_cast<double>(r.peak_kb));
        }
        ratios.push_back(us.wall.back() / peer.wall.back());
    }
    std::printf("first picture of %s (%.1f MB)%s at %s dpi, median of %d rounds\n", what.c_str(),
                static_cast<double>(std::filesystem::file_size(source)) / 1e6,
                cold ? ", the file dropped from the page cache" : "", dpi, rounds);
    for (const contender* c : {&us, &peer}) {
        std::printf("  %-11s: %.3f s, peak %ld kB\n", c->name, bench::median(c->wall),
                    static_cast<long>(bench::median(c->peak_all)));
    }
    std::printf("vs pdftoppm: time ratio %.2f, memory ratio %.2f\n", bench::median(ratios),
                bench::median(us.peak_all) / bench::median(peer.peak_all));
    std::fflush(stdout);
}

// The first picture of files of `count` pages in four shapes of page tree (see bench::tree_shape), the
// last of them the balanced tree with its objects in object streams, warm and then cold. The files are
// written once into the scratch folder and kept: a million pages is some 300 MB a shape.
void bench_first_pictures(int count) {
    const std::string pages = std::to_string(count);
    const auto shaped = [&](const char* name, bench::tree_shape shape) {
        return bench::shaped_source("render_first_" + std::string(name) + "_" + pages + ".pdf", count, shape);
    };
    const std::string balanced = shaped("balanced", bench::tree_shape::balanced);
    std::string packed = balanced.substr(0, balanced.size() - 4) + "_object_streams.pdf";
    if (!std::filesystem::exists(packed)) {
        packed = bench::in_object_streams(balanced);
    }
    const std::pair<std::string, std::string> sources[] = {
        {shaped("flat", bench::tree_shape::flat), "one node, each page with its own attributes"},
        {shaped("inherited", bench::tree_shape::inherited), "one node, the pages inheriting from it"},
        {balanced, "a balanced tree of 10 kids a node, the pages inheriting from its root"},
        {packed, "the balanced tree in object streams"},
    };
    for (const bool cold : {false, true}) {
        for (const auto& [source, shape] : sources) {
            bench_first_picture(source, "a file of " + pages + " pages in " + shape, cold);
            std::printf("\n");
        }
    }
}

// An A4 page of text that names in its resources an image of 780 MB (10,000 x 78,000 grey pixels) and
// never draws it. The image's data is a hole in a sparse file: the file costs no disk, and a read of it
// costs what its size says.
std::string unused_image_source() {
    constexpr long long width = 10000, height = 78000;
    const std::string content =
        "BT /F0 24 Tf 72 720 Td (An image named, not drawn) Tj ET 0 0 0 1 k 72 600 200 "
        "50 re f";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F0 4 0 R >> "
        "/XObject << /Im0 6 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    const std::string path = bench::scratch("render_unused_image.pdf");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "%PDF-1.7\n";
    std::vector<long long> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<long long>(out.tellp()));
        out << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    offsets.push_back(static_cast<long long>(out.tellp()));
    out << objects.size() + 1 << " 0 obj\n<< /Type /XObject /Subtype /Image /Width " << width << " /Height "
        << height << " /BitsPerComponent 8 /ColorSpace /DeviceGray /Length " << width * height
        << " >>\nstream\n";
    out.seekp(width * height, std::ios::cur);
    out << "\nendstream\nendobj\n";
    const long long xref = out.tellp();
    out << "xref\n0 " << offsets.size() + 1 << "\n0000000000 65535 f \n";
    for (const long long at : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", at);
        out << line;
    }
    out << "trailer\n<< /Size " << offsets.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const bool sets_alone = argc > 1 && std::string(argv[1]) == "sets";
    const bool unused_alone = argc > 1 && std::string(argv[1]) == "unused";
    if (argc > 1 && !sets_alone && !unused_alone) {
        bench_first_pictures(std::stoi(argv[1]));
        return 0;
    }
    if (!sets_alone) {
        bench_first_picture(unused_image_source(),
                            "a page that names an image of 780 MB and does not draw it", false);
        std::printf("\n");
    }
    if (unused_alone) {
        return 0;
    }
    if (!sets_alone) {
        for (const int count : {1000, 100000, 1000000}) {
            bench_first_pictures(count);
        }
    }
    const std::string text = make_source("render_text.pdf", draw_text_page);
    const std::string vector = make_source("render_vector.pdf", draw_vector_page);
    const std::string base14 = base14_source();
    bench_set("text pages", text);
    std::printf("\n");
    bench_set("vector pages", vector);
    std::printf("\n");
    bench_set("text pages in base-14 fonts, not embedded", base14);
    return 0;
}
