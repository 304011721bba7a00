// A generation run that places a different picture on every record, as a photo per person does: 2,000 and
// then 20,000 distinct small JPEG files, one card per page over the card template of bench_job.h. Each run is
// a process of its own (this program again, started through bench_launch), which makes the job and runs it,
// so that its time and peak memory are the run's own and not the files' making; the time per record and the
// peak must stay flat from the smaller run to the larger, which is the larger's peer.
#include "base/process_start.h"
#include "bench_job.h"
#include "bench_util.h"
#include "generator/generation_run.h"
#include "job/element_table.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 3;

// A 48 x 32 photo at 150 dpi, as Qt writes it.
std::string photo_bytes() {
    QImage photo(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixel(x, y, qRgb(x * 5, y * 7, 128));
        }
    }
    photo.setDotsPerMeterX(5906);
    photo.setDotsPerMeterY(5906);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!photo.save(&buffer, "JPG", 90) || bytes.size() < 4) {
        std::printf("could not write the photo\n");
        std::exit(1);
    }
    return bytes.toStdString();
}

// `count` JPEG files in `folder`, each the photo with a comment of its own after its start, so that no two
// are the same file or hold the same bytes.
void make_files(const std::filesystem::path& folder, long count) {
    const std::string photo = photo_bytes();
    for (long i = 0; i < count; ++i) {
        const std::string note = "photo " + std::to_string(i + 1);
        const std::size_t length = note.size() + 2;
        std::string file = photo.substr(0, 2);
        file += "\xFF\xFE";
        file += static_cast<char>(length >> 8);
        file += static_cast<char>(length & 0xFF);
        file += note;
        file.append(photo, 2);
        std::ofstream((folder / ("p" + std::to_string(i + 1) + ".jpg")).string(), std::ios::binary) << file;
    }
}

mergix::job_snapshot placed_job(long records) {
    mergix::job_snapshot m = bench::page_per_record_job(records);
    m.m_var.push_back(mergix::make_element_row({"Image", "10", "10", "LB", "0", "", "20", "[file]"}));
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.records.field_names = {"file"};
    m.records.rows.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        m.records.rows.push_back({QStringLiteral("p%1.jpg").arg(i + 1)});
    }
    return m;
}

struct figures {
    double us_per_record = 0;
    long peak_kb = 0;
};

// The card template of a run of `records` records, with the pictures it places beside it.
std::string prepared(long records) {
    const std::string tpl = bench::card_template("bench_placed_images_" + std::to_string(records));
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
        const std::string timing = bench::scratch("placed_images_seconds.txt");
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    // "--run N TEMPLATE TIMING": the measured run of N records on the pictures made beside TEMPLATE, as a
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
    // "bench_placed_images N": one run of N records in this process, for a profiler or strace.
    if (argc == 2) {
        const long records = std::atol(argv[1]);
        const std::string tpl = prepared(records);
        return generate(placed_job(records), tpl);
    }
    const std::string self = bench::beside_self("bench_placed_images");
    const figures small = run(self.c_str(), 2000);
    const figures large = run(self.c_str(), 20000);
    for (const auto& [count, f] : {std::pair{2000, small}, std::pair{20000, large}}) {
        std::printf("%6d distinct placed pictures: %.1f us per record, peak %ld kB (median of %d runs)\n",
                    count, f.us_per_record, f.peak_kb, rounds);
    }
    std::printf("vs 2,000 records: time ratio %.2f, memory ratio %.2f\n",
                large.us_per_record / small.us_per_record,
                static_cast<double>(large.peak_kb) / static_cast<double>(small.peak_kb));
    return 0;
}
