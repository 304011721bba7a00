// The combine tool's job on 100 files of 50 pages, against `qpdf --empty --pages` and `mutool merge` on the
// same files in the same run. Each contender runs in a process of its own, so that its peak memory is its
// own; the best of three wall times counts.
#include "bench_util.h"
#include "combine_source.h"
#include "pagetools/combine.h"
#include "pdf/document.h"

#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int file_count = 100;
constexpr int page_count = 50;

struct figures {
    double seconds = 0;
    double cpu_seconds = 0;
    long peak_kb = 0;
};

// Runs `work` in a child process: its wall time and its peak resident memory; exits when it fails.
template <class Work>
figures in_child(const char* name, Work work) {
    const bench::child_run r = bench::in_child(work);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", name);
        std::exit(1);
    }
    return {r.seconds, r.cpu_seconds, r.peak_kb};
}

template <class Work>
figures best_of_three(const char* name, Work work) {
    figures best = in_child(name, work);
    for (int i = 0; i < 2; ++i) {
        const figures f = in_child(name, work);
        best.seconds = std::min(best.seconds, f.seconds);
        best.cpu_seconds = std::min(best.cpu_seconds, f.cpu_seconds);
        best.peak_kb = std::max(best.peak_kb, f.peak_kb);
    }
    return best;
}

int exec_peer(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    return 127;
}

void print(const char* name, const figures& f, const std::string& out) {
    std::printf("  %-6s: %.3f s (cpu %.3f s), peak %.1f MB, %llu bytes\n", name, f.seconds, f.cpu_seconds,
                f.peak_kb / 1024.0, static_cast<unsigned long long>(std::filesystem::file_size(out)));
}

} // namespace

int main() {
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

    const figures our = best_of_three("combine job", [&] {
        const mergix::job_result r = mergix::run_job(mergix::combine_job(mergix::combine_settings{}, inputs));
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        }
        return r.ok ? 0 : 1;
    });
    std::vector<std::string> qpdf_args = {"qpdf", "--empty", "--pages"};
    qpdf_args.insert(qpdf_args.end(), paths.begin(), paths.end());
    qpdf_args.insert(qpdf_args.end(), {"--", by_qpdf});
    const figures qpdf = best_of_three("qpdf", [&] { return exec_peer(qpdf_args); });
    std::vector<std::string> mutool_args = {"mutool", "merge", "-o", by_mutool};
    mutool_args.insert(mutool_args.end(), paths.begin(), paths.end());
    const figures mutool = best_of_three("mutool", [&] { return exec_peer(mutool_args); });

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
