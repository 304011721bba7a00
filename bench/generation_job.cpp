// Cost of a whole generation run: a one-page template, three text rows and one QR code per card, one page per
// record, written into one PDF.
//
// Runs 10,000 records and then 100,000 (or the counts given) in one process and prints for each run the
// records per second (the whole run including the close), the output bytes per record, the process's peak
// memory (VmHWM) after it and the memory it held with the job's records just before it. A run whose cost
// per record stays flat shows the same rate and bytes per record for both counts, and a peak that stays
// close to the memory held before the run.
#include "base/process_start.h"
#include "bench_job.h"
#include "bench_util.h"
#include "card_job.h"
#include "designer/designer_run.h"
#include "generator/generation_run.h"
#include "pdf/document.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    const std::vector<long> counts = argc > 2 ? std::vector<long>{std::stol(argv[1]), std::stol(argv[2])}
                                              : std::vector<long>{10000, 100000};
    const std::string tpl = bench::card_template("bench_generation_run");
    const std::filesystem::path folder = std::filesystem::path(tpl).parent_path();

    for (const long n : counts) {
        const mergix::job_snapshot job = bench::card_job(n);
        const long before = bench::status_kb("VmRSS");
        mergix::run_status status;
        status.start();
        const auto start = std::chrono::steady_clock::now();
        mergix::generator::create_variable_run({job, QString::fromStdString(tpl), QString()}, status);
        const double seconds = bench::seconds_since(start);
        const mergix::run_status::values v = status.read();
        if (v.job_status != "END") {
            std::printf("run failed: %s\n", v.m_message.toUtf8().constData());
            return 1;
        }
        const auto bytes = std::filesystem::file_size(folder / "card_variable.pdf");
        const long peak = bench::peak_kb();
        std::printf(
            "%7ld records: %6.0f records/s, %5.0f bytes/record, %d problem lines, peak memory %ld KiB "
            "(%ld KiB with the records before the run)\n",
            n, n / seconds, static_cast<double>(bytes) / n, v.error_count, peak, before);
    }
    return 0;
}
