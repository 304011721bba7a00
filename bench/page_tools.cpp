// The page tool on big files. Every other page of a 2,000-page PDF selected, against mutool (merge with a
// page list) and qpdf (--pages 1-z:odd) doing the same; a 16,000-page PDF split into one file per page,
// against qpdf --split-pages doing the same; and a 500-page PDF of grey and colour pages split into
// black-and-white and colour. Ours are bench_select_pages (the selection by the engine alone) and
// bench_split_pages (the split as the page tool's job), programs as small as the peers' tools. Every run is a
// process of its own, pinned to the same (up to 8) cores, ours and the peers' in alternating rounds; the
// figures are medians of the rounds (wall time, CPU time of user and kernel, peak memory), the ratios medians
// of the per-round ratios of wall time.
#include "bench_util.h"
#include "pagetools/page_tool_job.h"
#include "pdf/document.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int rounds = 7;

// `pages` pages of boxes; with `coloured` every third page has a red box, the others only grey and black.
void make_source(const std::string& path, int pages, bool coloured) {
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        for (int i = 0; i < 60; ++i) {
            const bool red = coloured && page % 3 == 0 && i == 0;
            const double c[] = {0, red ? 1.0 : 0, red ? 1.0 : 0, red ? 0 : 0.02 * (i % 50)};
            bench::need(doc.set_fill_color(c), "set_fill_color");
            bench::need(doc.rectangle(20 + (i % 10) * 55, 40 + (i / 10) * 120, 50, 100, pdf::fill_mode::fill),
                        "rectangle");
        }
    }
    bench::need(doc.close_file(), "close_file");
}

int run_page_tool(mergix::page_option option, const std::string& input) {
    mergix::page_tool_settings settings;
    settings.option = option;
    const mergix::job_result r =
        mergix::run_job(mergix::page_tool_job(settings, {QString::fromStdString(input)}));
    return r.ok && !r.outputs.isEmpty() ? 0 : 1;
}

// `argv` pinned with taskset to the first (up to) 8 cores this process may use.
std::vector<std::string> pinned(const std::vector<std::string>& argv) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::string cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < 8; ++c) {
            if (CPU_ISSET(c, &set)) {
                cores += (taken++ ? "," : "") + std::to_string(c);
            }
        }
    }
    std::vector<std::string> out{"taskset", "-c", cores.empty() ? "0" : cores};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

bench::child_run run(const std::vector<std::string>& argv) {
    const bench::child_run r = bench::run_process(pinned(argv));
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return r;
}

struct tool {
    tool(const char* n, std::vector<std::string> a) : name(n), argv(std::move(a)) {}
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> wall, cpu, kb, ratio;
};

// Runs `ours` and each peer in turn, `rounds` times after a round that warms the file cache, and prints
// the medians; the last peer's ratios close the figures.
void compare(const char* title, tool ours, std::vector<tool> peers) {
    run(ours.argv);
    for (tool& peer : peers) {
        run(peer.argv);
    }
    for (int r = 0; r < rounds; ++r) {
        const bench::child_run o = run(ours.argv);
        ours.wall.push_back(o.seconds);
        ours.cpu.push_back(o.cpu_seconds);
        ours.kb.push_back(double(o.peak_kb));
        for (tool& peer : peers) {
            const bench::child_run p = run(peer.argv);
            peer.wall.push_back(p.seconds);
            peer.cpu.push_back(p.cpu_seconds);
            peer.kb.push_back(double(p.peak_kb));
            peer.ratio.push_back(o.seconds / p.seconds);
        }
    }
    std::printf("%s (median of %d alternating rounds)\n", title, rounds);
    auto row = [](const tool& t) {
        std::printf("  %-7s: %.3f s wall, %.3f s CPU, peak %.0f kB\n", t.name, bench::median(t.wall),
                    bench::median(t.cpu), bench::median(t.kb));
    };
    row(ours);
    for (const tool& peer : peers) {
        row(peer);
    }
    for (const tool& peer : peers) {
        const auto [low, high] = std::minmax_element(peer.ratio.begin(), peer.ratio.end());
        std::printf("  vs %s: rounds ranged %.2f-%.2f, CPU time ratio %.2f\n", peer.name, *low, *high,
                    bench::median(ours.cpu) / bench::median(peer.cpu));
    }
    for (const tool& peer : peers) {
        std::printf("vs %s: time ratio %.2f, memory ratio %.2f\n", peer.name, bench::median(peer.ratio),
                    bench::median(ours.kb) / bench::median(peer.kb));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string big = bench::scratch("page_tools_2000.pdf");
    const std::string many = bench::scratch("page_tools_16000.pdf");
    const std::string mixed = bench::scratch("page_tools_mixed.pdf");
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // "--separate": the black-and-white split of the mixed file made before, as a process of its own.
    if (argc == 2 && std::string(argv[1]) == "--separate") {
        return run_page_tool(mergix::page_option::black_white, mixed);
    }
    if (argc == 2) {
        make_source(big, 2000, false);
        make_source(many, 16000, false);
        make_source(mixed, 500, true);
        return 0;
    }
    if (!bench::run_process({self, "make"}).ok) {
        std::fprintf(stderr, "making the input files failed\n");
        return 1;
    }
    const std::filesystem::path here = std::filesystem::path(self).parent_path();
    const std::string select = (here / "bench_select_pages").string();
    const std::string split = (here / "bench_split_pages").string();
    std::string odd_pages; // mutool's page list: "1,3,5,...,1999"
    for (int p = 1; p <= 2000; p += 2) {
        odd_pages += (p > 1 ? "," : "") + std::to_string(p);
    }
    const std::string split_by_qpdf = bench::scratch("page_tools_qpdf_split");
    std::filesystem::create_directories(split_by_qpdf);

    compare(
        "every other page of a 2,000-page PDF",
        {"ours", {select, bench::scratch("page_tools_2000_Odd.pdf"), big}},
        {{"mutool", {"mutool", "merge", "-o", bench::scratch("page_tools_mutool_odd.pdf"), big, odd_pages}},
         {"qpdf",
          {"qpdf", "--empty", "--pages", big, "1-z:odd", "--", bench::scratch("page_tools_qpdf_odd.pdf")}}});
    compare("a 16,000-page PDF split into one file per page", {"ours", {split, many}},
            {{"qpdf", {"qpdf", "--split-pages", many, split_by_qpdf + "/page-%d.pdf"}}});

    // 16,000 small files each: the disk gets its room back.
    std::filesystem::remove_all(split_by_qpdf);
    std::filesystem::remove_all(bench::scratch("Pages from page_tools_16000"));

    const bench::child_run separate = bench::run_process({self, "--separate"});
    if (!separate.ok) {
        std::fprintf(stderr, "the black-and-white split failed\n");
        return 1;
    }
    std::printf("black-and-white and colour pages of a 500-page PDF\n");
    std::printf("  ours : %.3f s, peak %ld kB\n", separate.seconds, separate.peak_kb);
    return 0;
}
