// How long a page split takes to stop: a 40,100-page PDF split into one file per page, stopped once 10,000
// and once 40,000 pieces are written, timed from the stop to the job's end (when all it wrote is gone),
// beside `rm -rf` of as many files of the same size in the same run. Then the same split over a folder of
// 40,100 earlier pieces beside a first split and `rm -rf` of the earlier folder.
#include "base/process_start.h"
#include "bench_util.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"
#include "pdf/document.h"
#include "print/job_runner.h"
#include "print/output_writer.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void make_source(const std::string& path, int pages) {
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        bench::need(doc.rectangle(72, 72, 20 + page % 200, 20, pdf::fill_mode::fill), "rectangle");
    }
    bench::need(doc.close_file(), "close_file");
}

mergix::job split_job(const std::string& in) {
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = QStringLiteral("1");
    return mergix::page_tool_job(settings, {QString::fromStdString(in)});
}

// Seconds from the stop asked once `pieces` pieces are written to the job's end; -1 when it failed to get
// there.
double stop_after(const std::string& in, int pieces) {
    mergix::job_runner runner;
    runner.ask_yes_no = [](const QString&) { return true; };
    std::chrono::steady_clock::time_point stopped{};
    bool asked = false;
    double seconds = -1;
    QObject::connect(&runner, &mergix::job_runner::progressed, [&](const mergix::job_progress& p) {
        // "Splitting pages k-k": piece k is begun, so k - 1 are written.
        const int piece = p.caption.section(QLatin1Char('-'), -1).toInt();
        if (!asked && piece > pieces) {
            asked = true;
            stopped = std::chrono::steady_clock::now();
            runner.cancel();
        }
    });
    QObject::connect(&runner, &mergix::job_runner::finished, [&](const mergix::job_result& r) {
        if (asked && r.cancelled) {
            seconds = bench::seconds_since(stopped);
        }
        QCoreApplication::quit();
    });
    runner.start(split_job(in));
    QCoreApplication::exec();
    return seconds;
}

// Seconds `rm -rf` takes over a folder of `files` files of `bytes` bytes each.
double rm_rf(const std::string& folder, int files, std::uintmax_t bytes) {
    fs::create_directories(folder);
    const std::string body(bytes, 'x');
    for (int i = 1; i <= files; ++i) {
        std::ofstream(folder + "/in_" + std::to_string(i) + "-" + std::to_string(i) + ".pdf") << body;
    }
    return bench::run_process({"rm", "-rf", folder}).seconds;
}

// The size of one piece, as a split of the first two pages writes it.
std::uintmax_t piece_size(const std::string& in) {
    const std::string two = fs::path(in).parent_path().string() + "/two.pdf";
    make_source(two, 2);
    mergix::job_handlers handlers;
    static_cast<void>(mergix::run_job(split_job(two), handlers));
    const std::string pieces = mergix::split_folder(QString::fromStdString(two)).toStdString();
    const std::uintmax_t bytes = fs::file_size(pieces + "/two_1-1.pdf");
    fs::remove_all(pieces);
    fs::remove(two);
    return bytes;
}

double split_seconds(const std::string& in) {
    const auto start = std::chrono::steady_clock::now();
    mergix::job_handlers handlers;
    handlers.ask_yes_no = [](const QString&) { return true; };
    const mergix::job_result r = mergix::run_job(split_job(in), handlers);
    return r.ok ? bench::seconds_since(start) : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    const std::string folder = bench::scratch("split_stop");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string in = folder + "/in.pdf";
    make_source(in, 40100);
    const std::string pieces = mergix::split_folder(QString::fromStdString(in)).toStdString();

    const std::uintmax_t piece_bytes = piece_size(in);
    std::printf("a split into one file per page, stopped, against rm -rf of as many files\n");
    double last_ratio = 0;
    for (const int count : {10000, 40000}) {
        const double ours = stop_after(in, count);
        if (ours < 0 || fs::exists(pieces)) {
            std::fprintf(stderr, "the split after %d pieces did not stop cleanly\n", count);
            return 1;
        }
        // What a large stopped job leaves goes on being removed, out of sight, after the job has ended.
        const auto start = std::chrono::steady_clock::now();
        mergix::wait_for_removals();
        const double behind = bench::seconds_since(start);
        const double theirs = rm_rf(folder + "/rm", count, piece_bytes);
        std::printf("  after %5d pieces: stop %.3f s (then %.3f s in the background), rm -rf %.3f s\n", count,
                    ours, behind, theirs);
        last_ratio = ours / theirs;
    }
    const double first = split_seconds(in);
    const double again = split_seconds(in);
    mergix::wait_for_removals();
    const std::string copy = folder + "/copy";
    bench::run_process({"cp", "-r", pieces, copy});
    const double removed = bench::run_process({"rm", "-rf", copy}).seconds;
    std::printf(
        "a split of 40,100 pieces: first %.3f s, over the earlier folder %.3f s, rm -rf of it %.3f s\n",
        first, again, removed);
    fs::remove_all(folder);
    std::printf("vs rm -rf: time ratio %.3f, memory ratio n/a\n", last_ratio);
    return 0;
}
