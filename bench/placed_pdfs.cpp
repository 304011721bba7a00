// A generation run that places a different PDF on every record: 2,000 and then 20,000 distinct one-page
// files, one card per page over the card template of bench_job.h. Each run is a process of its own (this
// program again, started through bench_launch), which makes the job and runs it, so that its time and peak
// memory are the run's own and not the files' making; the time per record and the peak must stay flat from
// the smaller run to the larger, which is the larger's peer.
#include "base/process_start.h"
#include "bench_job.h"
#include "bench_util.h"
#include "generator/generation_run.h"
#include "job/element_table.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 3;

// `count` one-page PDFs in `folder`, each with a line of text of its own, written by hand: the engine would
// take longer to write them than the run takes to place them.
void make_files(const std::filesystem::path& folder, long count) {
    for (long i = 0; i < count; ++i) {
        const std::string content = "BT /F1 10 Tf 5 20 Td (Placed file " + std::to_string(i + 1) + ") Tj ET";
        bench::write_pdf(
            (folder / ("p" + std::to_string(i + 1) + ".pdf")).string(),
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 40] /Resources << /Font << /F1 5 0 R "
             ">> >> /Contents 4 0 R >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    }
}

mergix::job_snapshot placed_job(long records) {
    mergix::job_snapshot m = bench::page_per_record_job(records);
    m.m_var.push_back(mergix::make_element_row({"PDF", "10", "10", "LB", "0", "40", "", "[file]", "Y"}));
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.records.field_names = {"file"};
    m.records.rows.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        m.records.rows.push_back({QStringLiteral("p%1.pdf").arg(i + 1)});
    }
    return m;
}

struct figures {
    double us_per_record = 0;
    long peak_kb = 0;
};

// The card template of a run of `records` records, with the files it places beside it.
std::string prepared(long records) {
    const std::string tpl = bench::card_template("bench_placed_pdfs_" + std::to_string(records));
    make_files(std::filesystem::path(tpl).parent_path(), records);
    return tpl;
}

int generate(const mergix::job_snapshot& job, const std::string& tpl) {
    mergix::run_status status;
    status.start();
    mergix::generator::create_variable_run({job, QString::fromStdString(tpl), QString()}, status);
    const mergix::run_status::values v = status.read();
    return v.job_status == "END" && v.error_count == 0 ? 0 : 1;
}

figures run(const char* self, long records) {
    const std::string tpl = prepared(records);
    std::vector<double> times, peaks;
    for (int i = 0; i < rounds; ++i) {
        const std::string timing = bench::scratch("placed_pdfs_seconds.txt");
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
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    return {times[rounds / 2], static_cast<long>(peaks[rounds / 2])};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    // "--run N TEMPLATE TIMING": the measured run of N records on the files made beside TEMPLATE, as a
    // process of its own that holds the job and the run alone; the run's wall time, without the program's
    // start, is written to the file TIMING.
    if (argc == 5 && std::string(argv[1]) == "--run") {
        const mergix::job_snapshot job = placed_job(std::atol(argv[2]));
        const auto start = std::chrono::steady_clock::now();
        const int failed = generate(job, argv[3]);
        FILE* f = std::fopen(argv[4], "w");
        const bool written = f && std::fprintf(f, "%.6f\n", bench::seconds_since(start)) > 0;
        return (f && std::fclose(f) == 0 && written) ? failed : 1;
    }
    // "bench_placed_pdfs N": one run of N records in this process, for a memory or time profiler.
    if (argc == 2) {
        const long records = std::atol(argv[1]);
        const std::string tpl = prepared(records);
        return generate(placed_job(records), tpl);
    }
    const std::string self = bench::beside_self("bench_placed_pdfs");
    const figures small = run(self.c_str(), 2000);
    const figures large = run(self.c_str(), 20000);
    for (const auto& [count, f] : {std::pair{2000, small}, std::pair{20000, large}}) {
        std::printf("%6d distinct placed PDFs: %.1f us per record, peak %ld kB (median of %d runs)\n", count,
                    f.us_per_record, f.peak_kb, rounds);
    }
    std::printf("vs 2,000 distinct files: time ratio %.2f, memory ratio %.2f\n",
                large.us_per_record / small.us_per_record,
                static_cast<double>(large.peak_kb) / static_cast<double>(small.peak_kb));
    return 0;
}
