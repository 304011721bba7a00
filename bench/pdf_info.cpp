// PDF information on a file of 100,000 pages, against poppler's pdfinfo -box over every page (-f 1 -l
// 100000) on the same file in the same run. The file is a long run's output as the engine writes it: A4
// pages with a bleed and a trim box, each with a line of text and a box; then the same file with its objects
// in object streams (qpdf --object-streams=generate), as other producers write it. Ours is
// bench_pdf_info_engine (the analysis job, then the report and every page's box table written out), a program
// as small as the peer. Each run is a process of its own, its output to /dev/null, ours and the peer's in
// alternating rounds; the figures are medians of the rounds (wall time, CPU time of user and kernel, peak
// memory), the time ratio the median of the per-round ratios of wall time.
#include "bench_util.h"
#include "long_source.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int pages = 100000;
constexpr int rounds = 5;

// Runs `argv` quietly as run_process does; ends the bench when it fails.
bench::child_run run_quiet(const std::vector<std::string>& argv) {
    const bench::child_run r = bench::run_process(argv, true);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return r;
}

struct contender {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> wall, cpu, peak;
};

void bench_file(const std::string& source, const char* kind) {
    const std::string ours =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_pdf_info_engine").string();
    contender us{"ours", {ours, source}, {}, {}, {}};
    contender peer{
        "pdfinfo", {"pdfinfo", "-box", "-f", "1", "-l", std::to_string(pages), source}, {}, {}, {}};
    // One warm-up of each, so that both read the file from the cache.
    run_quiet(us.argv);
    run_quiet(peer.argv);
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        for (contender* c : {&us, &peer}) {
            const bench::child_run r = run_quiet(c->argv);
            c->wall.push_back(r.seconds);
            c->cpu.push_back(r.cpu_seconds);
            c->peak.push_back(static_cast<double>(r.peak_kb));
        }
        ratios.push_back(us.wall.back() / peer.wall.back());
    }
    std::printf("PDF information on %d pages%s (%.1f MB), every page's boxes, median of %d rounds\n", pages,
                kind, static_cast<double>(std::filesystem::file_size(source)) / 1e6, rounds);
    for (const contender* c : {&us, &peer}) {
        std::printf("  %-8s: %.3f s (%.3f s CPU), peak %ld kB, %.0f bytes a page\n", c->name,
                    bench::median(c->wall), bench::median(c->cpu), static_cast<long>(bench::median(c->peak)),
                    bench::median(c->peak) * 1024 / pages);
    }
    std::printf("vs pdfinfo: time ratio %.2f, memory ratio %.2f\n", bench::median(ratios),
                bench::median(us.peak) / bench::median(peer.peak));
    std::fflush(stdout);
}

} // namespace

int main() {
    const std::string source = bench::long_source("pdf_info_" + std::to_string(pages) + ".pdf", pages, true);
    bench_file(source, "");
    std::printf("\n");
    bench_file(bench::in_object_streams(source), " in object streams");
    return 0;
}
