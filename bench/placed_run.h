// What the benches of a generation run that places a different file on every record share: 2,000 and then
// 20,000 distinct files, one card per page over the card template of bench_job.h. Each run is a process of
// its own (the bench again, started through bench_launch), which makes the job and runs it, so that its time
// and peak memory are the run's own and not the files' making; the time per record and the peak must stay
// flat from the smaller run to the larger, which is the larger's peer.
#pragma once

#include "base/process_start.h"
#include "bench_job.h"
#include "bench_util.h"
#include "generator/generation_run.h"
#include "job/element_table.h"

#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench::placed {

// One such bench: its name (the program is bench_<name>), the element row that places the record's file
// (its text "[file]"), the files' extension, what writes `count` of them into a folder ("p1.<extension>"
// and on), and what its figures are called.
struct placed_bench {
    std::string name;
    QStringList row;
    QString extension;
    std::function<void(const std::filesystem::path& folder, long count)> make_files;
    const char* placed;  // "distinct placed PDFs"
    const char* against; // "vs 2,000 distinct files"
};

constexpr int rounds = 3;

inline mergix::job_snapshot placed_job(const placed_bench& b, long records) {
    mergix::job_snapshot m = bench::page_per_record_job(records);
    m.m_var.push_back(mergix::make_element_row(b.row));
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.records.field_names = {"file"};
    m.records.rows.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        m.records.rows.push_back({QStringLiteral("p%1.").arg(i + 1) + b.extension});
    }
    return m;
}

// The card template of a run of `records` records, with the files it places beside it.
inline std::string prepared(const placed_bench& b, long records) {
    const std::string tpl = bench::card_template("bench_" + b.name + "_" + std::to_string(records));
    b.make_files(std::filesystem::path(tpl).parent_path(), records);
    return tpl;
}

inline int generate(const mergix::job_snapshot& job, const std::string& tpl) {
    mergix::run_status status;
    status.start();
    mergix::generator::create_variable_run({job, QString::fromStdString(tpl), QString()}, status);
    const mergix::run_status::values v = status.read();
    return v.job_status == "END" && v.error_count == 0 ? 0 : 1;
}

struct figures {
    double us_per_record = 0;
    long peak_kb = 0;
};

inline figures measured(const placed_bench& b, const char* self, long records) {
    const std::string tpl = prepared(b, records);
    std::vector<double> times, peaks;
    for (int i = 0; i < rounds; ++i) {
        const std::string timing = bench::scratch(b.name + "_seconds.txt");
        const bench::child_run r = bench::run_process({self, "--run", std::to_string(records), tpl, timing});
        double seconds = 0;
        if (FILE* f = std::fopen(timing.c_str(), "r")) {
            seconds = std::fscanf(f, "%lf", &seconds) == 1 ? seconds : 0;
            std::fclose(f);
        }
        if (!r.ok || seconds <= 0) {
            std::printf("run of %ld records failed\n", records);
            std::exit(1);
        }
        times.push_back(seconds / static_cast<double>(records) * 1e6);
        peaks.push_back(static_cast<double>(r.peak_kb));
    }
    return {bench::median(times), static_cast<long>(bench::median(peaks))};
}

// The bench's program. "--run N TEMPLATE TIMING": the measured run of N records on the files made beside
// TEMPLATE, as a process of its own that holds the job and the run alone; the run's wall time, without the
// program's start, is written to the file TIMING. "N": one run of N records in this process, for a profiler
// or strace. Without arguments: the two runs, measured, and their figures.
inline int main_of(int argc, char** argv, const placed_bench& b) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    if (argc == 5 && std::string(argv[1]) == "--run") {
        const mergix::job_snapshot job = placed_job(b, std::atol(argv[2]));
        const auto start = std::chrono::steady_clock::now();
        const int failed = generate(job, argv[3]);
        FILE* f = std::fopen(argv[4], "w");
        const bool written = f && std::fprintf(f, "%.6f\n", bench::seconds_since(start)) > 0;
        return (f && std::fclose(f) == 0 && written) ? failed : 1;
    }
    if (argc == 2) {
        const long records = std::atol(argv[1]);
        const std::string tpl = prepared(b, records);
        return generate(placed_job(b, records), tpl);
    }
    const std::string self = bench::beside_self("bench_" + b.name);
    const figures small = measured(b, self.c_str(), 2000);
    const figures large = measured(b, self.c_str(), 20000);
    for (const auto& [count, f] : {std::pair{2000, small}, std::pair{20000, large}}) {
        std::printf("%6d %s: %.1f us per record, peak %ld kB (median of %d runs)\n", count, b.placed,
                    f.us_per_record, f.peak_kb, rounds);
    }
    std::printf("%s: time ratio %.2f, memory ratio %.2f\n", b.against,
                large.us_per_record / small.us_per_record,
                static_cast<double>(large.peak_kb) / static_cast<double>(small.peak_kb));
    return 0;
}

} // namespace bench::placed
