// Unique random numbers: 10^6 and 10^8 of them, each run a process of its own (this program again, started
// through bench_launch) for its CPU time and peak memory. Two kinds of run: numbers of 12 digits, where the
// range is far larger than the count and the numbers written are kept in a hash set, and every number of a
// range in a random order (6 and 8 digits), where a bitmap of the range marks them; the latter is what `shuf
// -i` does, which runs beside it.
#include "bench_util.h"
#include "datatools/number_generator.h"

#include <QString>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The data generator's unique random numbers, as "bench_unique_numbers --run START DIGITS COUNT OUT".
int generate(const char* start, const char* digits, const char* count, const char* out) {
    mergix::number_settings s;
    s.start_num = start;
    s.no_digits = digits;
    s.num_count = count;
    s.random_numbers = true;
    s.unique = true;
    const auto r = mergix::run_job(mergix::generate_job(s, QString::fromLocal8Bit(out), 1));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    }
    return r.ok ? 0 : 1;
}

// generate() as a process of its own (this program again), started through bench_launch.
bench::child_run ours(const char* start, const char* digits, long long count, const std::string& out) {
    return bench::run_process(
        {bench::beside_self("bench_unique_numbers"), "--run", start, digits, std::to_string(count), out});
}

void print(const char* what, long long count, const bench::child_run& r) {
    std::printf("%s, %lld numbers: %.2f s CPU (%.2f s wall), %.0f numbers per CPU second, peak memory %ld kB "
                "(%.1f bytes a number)\n",
                what, count, r.cpu_seconds, r.seconds, count / r.cpu_seconds, r.peak_kb,
                r.peak_kb * 1024.0 / count);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--run") {
        return generate(argv[2], argv[3], argv[4], argv[5]);
    }
    // A file of this process's own, so that benches run side by side write nothing of each other's.
    const std::string out = bench::scratch("unique-" + std::to_string(getpid()) + ".txt");
    std::string ratios;
    int failed = 0;
    for (const long long count : {1000000LL, 100000000LL}) {
        const bench::child_run sparse = ours("1", "12", count, out);
        failed += !sparse.ok;
        print("12-digit numbers", count, sparse);

        const char* digits = count == 1000000LL ? "6" : "8";
        const bench::child_run whole = ours("0", digits, count, out);
        failed += !whole.ok;
        print(count == 1000000LL ? "all 6-digit numbers" : "all 8-digit numbers", count, whole);
        const bench::child_run shuf =
            bench::run_process({"shuf", "-i", "0-" + std::to_string(count - 1), "-o", out});
        failed += !shuf.ok;
        print("shuf -i", count, shuf);
        char line[160];
        std::snprintf(line, sizeof line, "vs shuf -i (%lld numbers): time ratio %.2f, memory ratio %.2f\n",
                      count, whole.cpu_seconds / shuf.cpu_seconds,
                      static_cast<double>(whole.peak_kb) / static_cast<double>(shuf.peak_kb));
        ratios += line;
    }
    std::fputs(ratios.c_str(), stdout);
    std::remove(out.c_str());
    return failed == 0 ? 0 : 1;
}
