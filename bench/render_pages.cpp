// Rendering the pages of a PDF at 150 dpi as the viewer does (its page view's document, one picture per
// page), against poppler's pdftoppm -r 150 on the same pages in the same run. Each side runs as a process of
// its own, so that its time and its peak memory are its own.
#include "bench_util.h"
#include "pdf/document.h"
#include "print/page_view.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int pages = 20;
constexpr double resolution = 150;

// A4 pages of text lines, coloured boxes and circles.
std::string make_source() {
    const std::string path = bench::scratch("render_source.pdf");
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        for (int i = 0; i < 120; ++i) {
            const double c[] = {0.1 * (i % 10), 0.03 * (i % 30), 0.02 * page, 0.1};
            bench::need(doc.set_fill_color(c), "set_fill_color");
            bench::need(
                doc.rectangle(30 + (i % 12) * 45, 420 + (i / 12) * 38, 40, 30, pdf::fill_mode::fill_stroke),
                "rectangle");
            bench::need(doc.circle(60 + (i % 12) * 42, 330 + (i / 12) * 8, 6 + i % 9, pdf::fill_mode::stroke),
                        "circle");
        }
        const double black[] = {0, 0, 0, 1};
        bench::need(doc.set_fill_color(black), "set_fill_color");
        bench::need(doc.set_font("DejaVu Sans", 0, 9).status, "set_font");
        for (int line = 0; line < 25; ++line) {
            bench::need(doc.write_text(40, 300 - line * 11,
                                       "Page " + std::to_string(page + 1) + ", line " +
                                           std::to_string(line + 1) +
                                           ": the quick brown fox jumps over the lazy dog 0123456789"),
                        "write_text");
        }
    }
    bench::need(doc.close_file(), "close_file");
    return path;
}

// The viewer's side: every page rendered into a picture.
int render_ours(const char* path) {
    mergix::preview_document doc;
    if (!doc.open(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    for (int page = 1; page <= doc.page_count(); ++page) {
        if (!doc.render(page, resolution)) {
            std::fprintf(stderr, "page %d not rendered\n", page);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--ours") {
        return render_ours(argv[2]);
    }
    const std::string source = make_source();
    const std::string out = bench::scratch("render_pdftoppm");
    // One warm-up of each, so that both read the file and the fonts from the cache.
    const std::vector<std::string> self = {argv[0], "--ours", source};
    const std::vector<std::string> theirs_args = {"pdftoppm", "-r", "150", source, out};
    bench::run_process(self);
    bench::run_process(theirs_args);
    // The fastest of several runs of each, taken in turns: other work on the machine only ever adds time.
    constexpr int rounds = 5;
    bench::child_run ours{1e9, 0, 0, true}, theirs{1e9, 0, 0, true};
    for (int i = 0; i < rounds; ++i) {
        const bench::child_run a = bench::run_process(self);
        const bench::child_run b = bench::run_process(theirs_args);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a render failed\n");
            return 1;
        }
        ours.seconds = std::min(ours.seconds, a.seconds);
        theirs.seconds = std::min(theirs.seconds, b.seconds);
        ours.peak_kb = std::max(ours.peak_kb, a.peak_kb);
        theirs.peak_kb = std::max(theirs.peak_kb, b.peak_kb);
    }
    std::printf("rendering %d A4 pages at %.0f dpi (1240 x 1753 pixels), fastest of %d runs\n", pages,
                resolution, rounds);
    std::printf("  ours     : %.1f ms per page, peak %ld kB\n", ours.seconds / pages * 1000, ours.peak_kb);
    std::printf("  pdftoppm : %.1f ms per page, peak %ld kB\n", theirs.seconds / pages * 1000,
                theirs.peak_kb);
    std::printf("vs pdftoppm: time ratio %.2f, memory ratio %.2f\n", ours.seconds / theirs.seconds,
                static_cast<double>(ours.peak_kb) / static_cast<double>(theirs.peak_kb));
    return 0;
}
