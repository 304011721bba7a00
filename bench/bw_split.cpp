// The black-and-white split on 200 mixed pages against Ghostscript's ink coverage (gs -sDEVICE=inkcov), which
// tells the same of every page, in the same run. The pages hold text and boxes in grey and black; among them
// pages with a red box, a faint cyan tint, a red hairline, red drawn off the page or painted over, and a
// link border that does not print. Each run is a process of its own (this program again, or gs), started
// through bench_launch, so that its time and peak memory are its own.
#include "bench_util.h"
#include "pagetools/page_tool_job.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int page_total = 200;

std::string stream(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

void make_source(const std::string& path) {
    const char* marks[] = {
        "",
        "1 0 0 rg 300 500 120 80 re f",
        "0.004 0 0 0 k 60 60 480 200 re f",
        "1 0 0 RG 0.1 w 60 400 m 540 420 l S",
        "1 0 0 rg 700 100 80 80 re f",
        "1 0 0 rg 300 500 120 80 re f 1 g 290 490 140 100 re f",
        "",
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                        "<< /Font << /F1 3 0 R >> >>"};
    std::string kids;
    for (int page = 0; page < page_total; ++page) {
        const int kind = page % static_cast<int>(std::size(marks));
        std::string content = "q ";
        for (int i = 0; i < 30; ++i) {
            content += std::to_string(0.03 * i) + " g " + std::to_string(40 + (i % 6) * 90) + " " +
                       std::to_string(250 + (i / 6) * 40) + " 80 30 re f ";
        }
        content += std::string(marks[kind]) + " Q 0 g BT /F1 10 Tf 40 740 Td 12 TL";
        for (int line = 0; line < 40; ++line) {
            content += " (Line " + std::to_string(line) + " of page " + std::to_string(page + 1) +
                       ": the quick brown fox jumps over the lazy dog) '";
        }
        content += " ET";
        const int number = static_cast<int>(objects.size()) + 1;
        std::string extra;
        if (kind == 6) {
            extra =
                " /Annots [<< /Type /Annot /Subtype /Link /Rect [40 720 300 740] /C [1 0 0] /Border [0 0 1] "
                ">>]";
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents " +
                          std::to_string(number + 1) + " 0 R" + extra + " >>");
        objects.push_back(stream(content));
        kids += std::to_string(number) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_total) + " >>";
    bench::write_pdf(path, objects);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mixed = bench::scratch("bw_split_mixed.pdf");
    // "--run": the page tool's job on the file made before, as a process of its own.
    if (argc == 2 && std::string(argv[1]) == "--run") {
        mergix::page_tool_settings settings;
        settings.option = mergix::page_option::black_white;
        const mergix::job_result r =
            mergix::run_job(mergix::page_tool_job(settings, {QString::fromStdString(mixed)}));
        return r.ok && r.outputs.size() == 2 ? 0 : 1;
    }
    if (argc == 2) {
        make_source(mixed);
        return 0;
    }
    if (!bench::run_process({std::filesystem::canonical("/proc/self/exe").string(), "make"}).ok) {
        std::fprintf(stderr, "making the input file failed\n");
        return 1;
    }
    const bench::child_run ours = bench::run_process({bench::beside_self("bench_bw_split"), "--run"});
    const bench::child_run gs =
        bench::run_process({"gs", "-q", "-o", "/dev/null", "-sDEVICE=inkcov", "-r72", mixed});
    if (!ours.ok || !gs.ok) {
        std::fprintf(stderr, "a run failed: ours %d, gs %d\n", ours.ok, gs.ok);
        return 1;
    }
    std::printf("black-and-white and colour pages of %d mixed pages\n", page_total);
    std::printf("  ours : %.3f s, peak %ld kB\n", ours.seconds, ours.peak_kb);
    std::printf("  gs   : %.3f s, peak %ld kB\n", gs.seconds, gs.peak_kb);
    std::printf("vs gs: time ratio %.3f, memory ratio %.3f\n", ours.seconds / gs.seconds,
                static_cast<double>(ours.peak_kb) / static_cast<double>(gs.peak_kb));
    return 0;
}
