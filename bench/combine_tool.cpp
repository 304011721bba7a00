// The combine tool's job on 100 files of 50 pages, against `qpdf --empty --pages` and `mutool merge` on the
// same files in the same run. Each contender runs in a process of its own (ours this program again, with
// "--job"), started through bench_launch, so that its peak memory is its own; the best of three wall times
// counts.
#include "bench_util.h"
#include "combine_source.h"
#include "pagetools/combine.h"
#include "pdf/document.h"

#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int file_count = 100;
constexpr int page_count = 50;

struct figures {
    double seconds = 0;
    double cpu_seconds = 0;
    long peak_kb = 0;
};

// Runs `argv` as a process of its own (run_process): its wall time and its peak resident memory; exits
// when it fails.
figures measured(const char* name, const std::vector<std::string>& argv) {
    const bench::child_run r = bench::run_process(argv, true);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", name);
        std::exit(1);
    }
    return {r.seconds, r.cpu_seconds, r.peak_kb};
}

figures best_of_three(const char* name, const std::vector<std::string>& argv) {
    figures best = measured(name, argv);
    for (int i = 0; i < 2; ++i) {
        const figures f = measured(name, argv);
        best.seconds = std::min(best.seconds, f.seconds);
        best.cpu_seconds = std::min(best.cpu_seconds, f.cpu_seconds);
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

// The combine tool's job on `inputs`, as "bench_combine_tool --job INPUT...", a process of its own.
int combine_job(const QStringList& inputs) {
    const mergix::job_result r = mergix::run_job(mergix::combine_job(mergix::combine_settings{}, inputs));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    }
    return r.ok ? 0 : 1;
}

void print(const char* name, const figures& f, const std::string& out) {
    std::printf("  %-6s: %.3f s (cpu %.3f s), peak %.1f MB, %llu bytes\n", name, f.seconds, f.cpu_seconds,
                f.peak_kb / 1024.0, static_cast<unsigned long long>(std::filesystem::file_size(out)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--job") {
        QStringList inputs;
        for (int i = 2; i < argc; ++i) {
            inputs << QString::fromLocal8Bit(argv[i]);
        }
        return combine_job(inputs);
    }
    const std::string source = bench::combine_source("combine_tool_source.pdf", page_count);
    QStringList inputs;
    std::vector<std::string> paths;
    for (int i = 0; i < file_count; ++i) {
        paths.push_back(bench::scratch("combine_tool_in_" + std::to_string(i) + ".pdf"));
        std::filesystem::copy_file(source, paths.back(), std::filesystem::copy_options::overwrite_existing);
        inputs << QString::fromStdString(paths.back());
    }
    const std::string ours =
        mergix::combine_output(inputs.front(), QStringLiteral("_Combined.pdf")).toStdString();
    const std::string by_qpdf = bench::scratch("combine_tool_qpdf.pdf");
    const std::string by_mutool = bench::scratch("combine_tool_mutool.pdf");

    std::vector<std::string> our_args = {bench::beside_self("bench_combine_tool"), "--job"};
    our_args.insert(our_args.end(), paths.begin(), paths.end());
    const figures our = best_of_three("combine job", our_args);
    std::vector<std::string> qpdf_args = {"qpdf", "--empty", "--pages"};
    qpdf_args.insert(qpdf_args.end(), paths.begin(), paths.end());
    qpdf_args.insert(qpdf_args.end(), {"--", by_qpdf});
    const figures qpdf = best_of_three("qpdf", qpdf_args);
    std::vector<std::string> mutool_args = {"mutool", "merge", "-o", by_mutool};
    mutool_args.insert(mutool_args.end(), paths.begin(), paths.end());
    const figures mutool = best_of_three("mutool", mutool_args);

    std::printf("combining %d files of %d pages\n", file_count, page_count);
    print("ours", our, ours);
    print("qpdf", qpdf, by_qpdf);
    print("mutool", mutool, by_mutool);
    const int checked = std::system(("qpdf --check '" + ours + "' > /dev/null").c_str());
    for (const auto& p : paths) {
        std::filesystem::remove(p);
    }
    std::printf("vs qpdf: time ratio %.3f, memory ratio %.3f\n", our.seconds / qpdf.seconds,
                static_cast<double>(our.peak_kb) / static_cast<double>(qpdf.peak_kb));
    std::printf("vs mutool: time ratio %.3f, memory ratio %.3f\n", our.seconds / mutool.seconds,
                static_cast<double>(our.peak_kb) / static_cast<double>(mutool.peak_kb));
    return checked == 0 ? 0 : 1;
}
