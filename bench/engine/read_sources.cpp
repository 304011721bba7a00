// qpdf's reading of a file's cross-reference and trailer (processInputSource, what an open costs before any
// page is read) through the source the import reads a file through, watched as the import watches it,
// against qpdf's own readers of the same file in the same run: from disk (ours against qpdf's
// FileInputSource) and held in memory (ours against qpdf's BufferInputSource).
//
//     bench_read_sources [INPUT [WAY]]
//
// Without WAY, each way runs 5 rounds in turns, each round in a child process of its own; it prints the
// median wall time of the reading alone and the median peak memory of the child, and last ours from disk
// against qpdf's from disk. With WAY (ours-file, ours-memory, qpdf-file, qpdf-memory) it reads the file
// that way once, for instruction counts:
//     valgrind --tool=callgrind --toggle-collect='*processInputSource*' bench_read_sources INPUT WAY
// Without INPUT, the 100,000 pages of render_pages' first picture (made when missing).
#include "../bench_util.h"
#include "../long_source.h"
#include "pdf/internal/read_watch.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 5;
const char* const ways[] = {"ours-file", "qpdf-file", "ours-memory", "qpdf-memory"};

struct Figures {
    double seconds = 0;
    long peak_kb = 0;
};

// Reads `path` the way `way` names; the wall time of the reading alone.
double read_once(const std::string& path, const std::string& way) {
    std::vector<char> bytes;
    const bool memory = way.ends_with("memory");
    if (memory) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto size = memory ? bytes.size() : static_cast<std::size_t>(std::filesystem::file_size(path));
    auto qpdf = std::make_unique<QPDF>();
    qpdf->setSuppressWarnings(true);
    const auto start = std::chrono::steady_clock::now();
    if (way.starts_with("ours")) {
        const auto watch = std::make_shared<pdf::internal::ReadWatch>(size, nullptr);
        const pdf::internal::WatchDisarm disarm(*watch);
        pdf::internal::process_watched(qpdf, path, memory ? bytes.data() : nullptr, size, "", watch);
    } else if (memory) {
        qpdf->processInputSource(std::make_shared<BufferInputSource>(
            path, new Buffer(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()), true));
    } else {
        qpdf->processInputSource(std::make_shared<FileInputSource>(path.c_str()));
    }
    const double seconds = bench::seconds_since(start);
    if (!qpdf->getTrailer().hasKey("/Root")) {
        std::fprintf(stderr, "%s read no trailer of %s\n", way.c_str(), path.c_str());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : bench::scratch("render_first_100000.pdf");
    if (argc == 1 && !std::filesystem::exists(path)) {
        path = bench::long_source("render_first_100000.pdf", 100000, false);
    }
    if (argc > 2) {
        std::printf("%s: %.4f s\n", argv[2], read_once(path, argv[2]));
        return 0;
    }
    std::printf("processInputSource on %s (%.1f MB), median of %d rounds:\n", path.c_str(),
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, rounds);
    std::vector<std::vector<double>> seconds(std::size(ways)), peaks(std::size(ways));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            const auto f = bench::value_from_child<Figures>([&] {
                const double s = read_once(path, ways[w]);
                return Figures{s, bench::peak_kb()};
            });
            if (f.peak_kb == 0) {
                std::fprintf(stderr, "%s failed\n", ways[w]);
                return 1;
            }
            seconds[w].push_back(f.seconds);
            peaks[w].push_back(static_cast<double>(f.peak_kb));
        }
    }
    std::vector<double> time(std::size(ways)), memory(std::size(ways));
    for (std::size_t w = 0; w < std::size(ways); ++w) {
        time[w] = bench::median(seconds[w]);
        memory[w] = bench::median(peaks[w]);
        std::printf("  %-12s %8.4f s  %8.0f kB\n", ways[w], time[w], memory[w]);
    }
    std::printf("ours-memory vs qpdf-memory: time ratio %.2f, memory ratio %.2f\n", time[2] / time[3],
                memory[2] / memory[3]);
    std::printf("vs qpdf FileInputSource: time ratio %.2f, memory ratio %.2f\n", time[0] / time[1],
                memory[0] / memory[1]);
    return 0;
}
