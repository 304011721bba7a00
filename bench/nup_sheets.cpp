// N-up imposition of a 2,000-page A6 PDF, 8-up (turned) on SRA3 sheets with cut marks, against
// qpdf --empty --pages copying the same pages, in the same run.
#include "bench_util.h"
#include "impose/ups_job.h"
#include "pdf/document.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Used both to build the source and to work out pages per second, so the two stay in step.
constexpr int pages = 2000;

// The source is made in a child process, so that this process's peak memory is the imposition's alone.
void make_source(const std::string& path) {
    const pid_t child = fork();
    // The child must leave through _Exit: returning would carry it on into main() and run the
    // imposition a second time. _Exit runs no destructors, so the document is closed explicitly
    // before it.
    if (child == 0) {
        pdf::Document doc;
        bench::need(doc.create_new_pdf(path), "create_new_pdf");
        for (int page = 1; page <= pages; ++page) {
            bench::need(doc.append_page(), "append_page");
            // A6 in points: 105 mm / 25.4 x 72 = 297.64 and 148 mm gives 419.53.
            bench::need(doc.set_page_width(297.64), "set_page_width");
            bench::need(doc.set_page_height(419.53), "set_page_height");
            for (int i = 0; i < 40; ++i) {
                // The third value depends on the page and reaches 1 at page 2,000, so no two pages
                // have the same content.
                const double c[] = {0.02 * (i % 50), 0.5, 0.0005 * page, 0.1};
                bench::need(doc.set_fill_color(c), "set_fill_color");
                // Eight columns and five rows: the last box ends at 255 + 30 = 285 across and 320
                // + 60 = 380 up, inside the page and above the text line at 20.
                bench::need(doc.rectangle(10 + (i % 8) * 35, 40 + (i / 8) * 70, 30, 60, pdf::fill_mode::fill),
                            "rectangle");
            }
            bench::need(doc.set_font("Helvetica", 0x500, 14).status, "set_font");
            bench::need(doc.write_text(20, 20, "Card " + std::to_string(page)), "write_text");
        }
        bench::need(doc.close_file(), "close_file");
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only after a normal exit, so a child ended by a signal is
    // caught by the first test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "making the source failed\n");
        std::exit(1);
    }
}

} // namespace

int main() {
    const std::string source = bench::scratch("nup_a6.pdf");
    make_source(source);
    // The job is given only the source; this asks for the path its output goes to, needed below
    // for the size and the check.
    const std::string ours = mergix::ups_output(QString::fromStdString(source)).toStdString();
    const std::string theirs = bench::scratch("nup_qpdf.pdf");

    mergix::ups_form s;
    s.unit = QStringLiteral("mm");
    s.default_font = QStringLiteral("Helvetica");
    // Sizes in mm, as text for read_ups_settings to parse. The 310 x 440 print area takes turned
    // A6 pages two across (2 x 148 = 296) and four up (4 x 105 = 420), which makes 8; upright only
    // 2 x 2 would fit.
    s.sh_wd = QStringLiteral("320");
    s.sh_ht = QStringLiteral("450");
    s.prt_wd = QStringLiteral("310");
    s.prt_ht = QStringLiteral("440");
    s.bleed = QStringLiteral("0");
    s.bleed_length = QStringLiteral("1");
    s.bleed_offset = QStringLiteral("1");
    s.duplex = false;
    const mergix::result<mergix::ups_settings> settings = mergix::read_ups_settings(s);
    if (!settings) {
        std::fprintf(stderr, "settings refused: %s\n", settings.message().toStdString().c_str());
        return 1;
    }
    // Taken before the job because the later peak includes it: it shows how much this process had
    // already reached without imposing anything.
    const long before_kb = bench::peak_kb();
    const auto start = std::chrono::steady_clock::now();
    const mergix::job_result r =
        mergix::run_job(mergix::ups_job(*settings, {QString::fromStdString(source)}));
    const double our_time = bench::seconds_since(start);
    const long our_kb = bench::peak_kb();
    if (!r.ok) {
        std::fprintf(stderr, "imposition failed: %s\n", r.message.toStdString().c_str());
        return 1;
    }

    // qpdf as a process of its own, started through bench_launch: its peak is its own, not this process's.
    const bench::child_run qpdf = bench::run_process({"qpdf", "--empty", "--pages", source, "--", theirs});
    // The peak is the divisor of the memory ratio below, so a run without a measured one is
    // refused as well.
    if (!qpdf.ok || qpdf.peak_kb <= 0) {
        std::fprintf(stderr, "qpdf failed\n");
        return 1;
    }
    const double qpdf_time = qpdf.seconds;
    const long qpdf_kb = qpdf.peak_kb;

    std::printf("n-up: %d A6 pages, 8-up on SRA3 sheets with cut marks (%s)\n", pages,
                r.message.toStdString().c_str());
    std::printf("  ours : %.3f s, %.0f pages/s, peak %ld kB (%ld kB before), %llu bytes\n", our_time,
                pages / our_time, our_kb, before_kb,
                static_cast<unsigned long long>(std::filesystem::file_size(ours)));
    std::printf("  qpdf : %.3f s, %.0f pages/s, peak %ld kB, %llu bytes\n", qpdf_time, pages / qpdf_time,
                qpdf_kb, static_cast<unsigned long long>(std::filesystem::file_size(theirs)));
    // Runs after both measurements, so it adds to neither. qpdf exits with a nonzero code for
    // warnings as well as errors, so either fails the benchmark. Only its normal output is
    // discarded; its error messages still reach the terminal.
    if (std::system(("qpdf --check '" + ours + "' > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "qpdf --check failed on %s\n", ours.c_str());
        return 1;
    }
    // Ours divided by qpdf's: below 1 means the imposition took less time or memory than the plain
    // copy.
    std::printf("vs qpdf: time ratio %.2f, memory ratio %.2f\n", our_time / qpdf_time,
                static_cast<double>(our_kb) / static_cast<double>(qpdf_kb));
    return 0;
}
