// Rendering the pages of a PDF at 150 dpi as the viewer does, against poppler's pdftoppm -r 150 and
// mutool draw -r 150 on the same pages in the same run: 20 pages of text and 20 pages of vector drawing.
// Each contender runs as a process of its own, so that its time and its peak memory are its own; ours is
// bench_render_engine, the engine alone.
#include "bench_util.h"
#include "pdf/document.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int pages = 20;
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

struct contender {
    const char* name;
    std::vector<std::string> argv;
    bench::child_run best{1e9, 0, 0, true};
};

void print_ratio(const char* peer, const contender& ours, const contender& theirs) {
    std::printf("vs %s: time ratio %.2f, memory ratio %.2f\n", peer, ours.best.seconds / theirs.best.seconds,
                static_cast<double>(ours.best.peak_kb) / static_cast<double>(theirs.best.peak_kb));
}

bool bench_set(const char* title, const std::string& source) {
    const std::string ours =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_render_engine").string();
    const std::string out = bench::scratch("render_out");
    std::vector<contender> sides = {
        {"ours", {ours, dpi, source}},
        {"pdftoppm", {"pdftoppm", "-r", dpi, source, out}},
        {"mutool draw", {"mutool", "draw", "-q", "-r", dpi, "-o", out + "-%d.ppm", source}},
    };
    // One warm-up of each, so that all read the file and the fonts from the cache.
    for (const contender& c : sides) {
        bench::run_process(c.argv);
    }
    // The fastest of several runs of each, taken in turns: other work on the machine only ever adds time.
    constexpr int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        for (contender& c : sides) {
            const bench::child_run r = bench::run_process(c.argv);
            if (!r.ok) {
                std::fprintf(stderr, "%s failed on %s\n", c.name, source.c_str());
                return false;
            }
            c.best.seconds = std::min(c.best.seconds, r.seconds);
            c.best.peak_kb = std::max(c.best.peak_kb, r.peak_kb);
        }
    }
    std::printf("%s: %d A4 pages at %s dpi (1240 x 1753 pixels), fastest of %d runs\n", title, pages, dpi,
                rounds);
    for (const contender& c : sides) {
        std::printf("  %-11s: %.1f ms per page, peak %ld kB\n", c.name, c.best.seconds / pages * 1000,
                    c.best.peak_kb);
    }
    print_ratio("mutool draw", sides[0], sides[2]);
    print_ratio("pdftoppm", sides[0], sides[1]);
    return true;
}

} // namespace

int main() {
    const std::string text = make_source("render_text.pdf", draw_text_page);
    const std::string vector = make_source("render_vector.pdf", draw_vector_page);
    if (!bench_set("text pages", text)) {
        return 1;
    }
    std::printf("\n");
    return bench_set("vector pages", vector) ? 0 : 1;
}
