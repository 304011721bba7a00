// Single-copy imposition of a 2,000-page PDF, 2 x 2 pages a sheet with cut marks, against qpdf --empty
// --pages copying the same pages. Each side runs in a process of its own, so that each peak memory is its
// own.
#include "bench_util.h"
#include "impose/single_job.h"
#include "pdf/document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int page_count = 2000;

// The source stays on disk for both child processes, so the two sides read the same file. A failed
// step is handed to bench::need with the name of the call.
std::string make_input() {
    const std::string path = bench::scratch("single_source.pdf");
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 1; page <= page_count; ++page) {
        bench::need(doc.append_page(), "append_page");
        bench::need(doc.set_page_width(300), "set_page_width");
        bench::need(doc.set_page_height(400), "set_page_height");
        for (int i = 0; i < 40; ++i) {
            // The third component depends on the page, from 0.0002 on page 1 to 0.4 on page 2000,
            // so no two pages carry the same drawing commands.
            const double c[] = {0.1 * (i % 10), 0.4, 0.0002 * page, 0.1};
            bench::need(doc.set_fill_color(c), "set_fill_color");
            // Eight columns by five rows: i = 39 falls in column 7, row 4, at x 255 and y 300, and
            // ends at 285 by 350, inside the 300 x 400 page.
            bench::need(doc.rectangle(10 + (i % 8) * 35, 60 + (i / 8) * 60, 30, 50, pdf::fill_mode::fill),
                        "rectangle");
        }
        bench::need(doc.set_font("DejaVu Sans", 0x500, 24).status, "set_font");
        bench::need(doc.write_text(20, 20, "Page " + std::to_string(page)), "write_text");
    }
    bench::need(doc.close_file(), "close_file");
    return path;
}

// Runs in the child process; the return value becomes its exit code. The output path is not set
// here, so main has to name the file that the job derives from the input.
int voroza(const std::string& input) {
    mergix::single_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("DejaVu Sans");
    // Four 300 x 400 pages take 600 x 800, which leaves 100 pt each way on the sheet for the bleed
    // and the marks.
    s.sh_wd = s.prt_wd = QStringLiteral("700");
    s.sh_ht = s.prt_ht = QStringLiteral("900");
    s.rows = s.columns = QStringLiteral("2");
    s.auto_rotate = false;
    s.auto_rotate_caption = QStringLiteral("Rotate");
    s.duplex = false;
    s.cut_stack = false;
    s.bleed_length = QStringLiteral("10");
    s.job_desc = QStringLiteral("[filename] [pageof]");
    const mergix::result<mergix::single_settings> settings = mergix::read_single_settings(s);
    // The settings may be dereferenced only after this test.
    if (!settings) {
        std::fprintf(stderr, "%s\n", settings.message().toLocal8Bit().constData());
        return 1;
    }
    const mergix::job_result r =
        mergix::run_job(mergix::single_job(*settings, {QString::fromStdString(input)}));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The parent starts this same program again with the flag and the input path, three arguments
    // with the program name. That child must return here, or it would build the input and start
    // children of its own.
    if (argc == 3 && std::strcmp(argv[1], "--voroza") == 0) {
        return voroza(argv[2]);
    }
    const std::string input = make_input();
    const std::string ours = bench::scratch("single_source_single.pdf");
    const std::string theirs = bench::scratch("single_qpdf.pdf");
    const bench::child_run mine = bench::run_process({argv[0], "--voroza", input});
    const bench::child_run peer = bench::run_process({"qpdf", "--empty", "--pages", input, "--", theirs});
    // This comes before the sizes are read, because file_size throws when an output does not
    // exist.
    if (!mine.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("single-copy imposition of a %d-page PDF, 2 x 2 a sheet\n", page_count);
    std::printf("  ours : %.3f s, %.0f pages/s, peak %ld kB, %llu bytes\n", mine.seconds,
                page_count / mine.seconds, mine.peak_kb,
                static_cast<unsigned long long>(std::filesystem::file_size(ours)));
    std::printf("  qpdf : %.3f s, %.0f pages/s, peak %ld kB, %llu bytes\n", peer.seconds,
                page_count / peer.seconds, peer.peak_kb,
                static_cast<unsigned long long>(std::filesystem::file_size(theirs)));
    // qpdf also exits non-zero on warnings, so a warning in our output is enough to make the
    // benchmark return 1.
    const bool clean = std::system(("qpdf --check '" + ours + "' > /dev/null").c_str()) == 0;
    // A ratio below 1 means that ours took less time or memory than qpdf.
    std::printf("vs qpdf: time ratio %.2f, memory ratio %.2f\n", mine.seconds / peer.seconds,
                static_cast<double>(mine.peak_kb) / static_cast<double>(peer.peak_kb));
    return clean ? 0 : 1;
}
