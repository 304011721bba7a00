// One job writing many files: 1,000 and 100,000 per-record vCards, and a PDF of 1,000 and of 16,000 pages
// split into one-page files, each run in a process of its own (this program again, started through
// bench_launch), so that its peak is its own. The output writer's checks must cost the same per file at
// either count, so the time per file at the large count is set against the small one's.
// The time is the run's CPU time (its own and the kernel's for it): on a machine that others share, the wall
// time of a run of minutes measures their load more than the run. Each count takes the best of three runs,
// the small and the large count's taken in turn. qpdf --split-pages splits the large PDF in the same run.
#include "bench_util.h"
#include "datatools/vcard_cards.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"
#include "pdf/document.h"
#include "vcard_people.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string folder_of(const char* kind, long long count) {
    return bench::scratch(std::string("files_") + kind + "_" + std::to_string(count));
}

void make_pages(const std::string& path, int pages) {
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        bench::need(doc.rectangle(72, 72, 20 + page % 400, 20, pdf::fill_mode::fill), "rectangle");
    }
    bench::need(doc.close_file(), "close_file");
}

bool report(const mergix::job_result& r) {
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    }
    return r.ok;
}

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The job of `kind` on what per_file made in `folder`, as "bench_output_files --run KIND FOLDER"; its wall
// and CPU seconds (user and system, every thread) go to FOLDER/timing.txt.
int run_kind(const std::string& kind, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_now();
    bool ok = false;
    if (kind == "vcards") {
        mergix::vcard_settings s;
        bench::vcard_people_settings(QString::fromStdString(folder + "/people.txt"), s);
        ok = report(mergix::run_job(
            mergix::vcard_job(s, mergix::vcard_form::card, QString::fromStdString(folder + "/card"))));
    } else {
        mergix::page_tool_settings settings;
        settings.option = mergix::page_option::split;
        settings.pages = QStringLiteral("1");
        ok = report(mergix::run_job(
            mergix::page_tool_job(settings, {QString::fromStdString(folder + "/pages.pdf")})));
    }
    const double cpu = cpu_now() - cpu_start;
    const double wall = bench::seconds_since(start);
    std::ofstream out(folder + "/timing.txt");
    return ok && (out << wall << ' ' << cpu << '\n') ? 0 : 1;
}

// The seconds per file of one run of `kind` writing `count` files, or -1 when it failed.
double per_file(const char* kind, long long count, bench::child_run& run) {
    const std::string folder = folder_of(kind, count);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const bool vcards = std::string(kind) == "vcards";
    const std::string pdf = folder + "/pages.pdf";
    if (vcards) {
        mergix::vcard_settings s;
        if (!bench::vcard_people(QString::fromStdString(folder + "/people.txt"), count, s)) {
            return -1;
        }
    } else {
        make_pages(pdf, static_cast<int>(count));
    }
    // A process of its own (this program again), started through bench_launch: a child forked from here
    // would count the pages this process made the PDF with. It writes the job's wall and CPU time.
    const std::string timing = folder + "/timing.txt";
    run = bench::run_process({bench::beside_self("bench_output_files"), "--run", kind, folder});
    std::ifstream times(timing);
    if (!(times >> run.seconds >> run.cpu_seconds)) {
        run.ok = false;
    }
    const long long written = std::distance(
        fs::directory_iterator(vcards ? fs::path(folder) : fs::path(folder) / "Pages from pages"),
        fs::directory_iterator());
    if (!run.ok || written < count) {
        std::fprintf(stderr, "%s: %lld files asked, %lld written\n", kind, count, written);
        return -1;
    }
    std::printf("%-7s %7lld files: %8.3f s (CPU %8.3f s), %7.1f us of CPU per file, peak %ld kB\n", kind,
                count, run.seconds, run.cpu_seconds, run.cpu_seconds / static_cast<double>(count) * 1e6,
                run.peak_kb);
    return run.cpu_seconds / static_cast<double>(count);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--run") {
        return run_kind(argv[2], argv[3]);
    }
    struct series {
        const char* kind;
        long long small;
        long long large;
    };
    double worst = 0;
    bench::child_run split_run;
    for (const series& s : {series{"vcards", 1000, 100000}, series{"split", 1000, 16000}}) {
        bench::child_run large_run;
        double small = 0;
        double large = 0;
        for (int round = 0; round < 3; ++round) {
            bench::child_run run;
            const double t = per_file(s.kind, s.small, run);
            bench::child_run big_run;
            const double big = per_file(s.kind, s.large, big_run);
            if (t <= 0 || big <= 0) {
                return 1;
            }
            if (round == 0 || t < small) {
                small = t;
            }
            if (round == 0 || big < large) {
                large = big;
                large_run = big_run;
            }
        }
        const double ratio = large / small;
        std::printf("%s: time per file %lld / %lld files = %.3f\n", s.kind, s.large, s.small, ratio);
        worst = std::max(worst, ratio);
        split_run = large_run;
    }

    const std::string folder = folder_of("split", 16000);
    fs::create_directories(folder + "/qpdf");
    const bench::child_run qpdf =
        bench::run_process({"qpdf", "--split-pages=1", folder + "/pages.pdf", folder + "/qpdf/piece-%d.pdf"});
    if (!qpdf.ok) {
        std::fprintf(stderr, "qpdf --split-pages failed\n");
        return 1;
    }
    std::printf("qpdf --split-pages, 16,000 pages: %.3f s (CPU %.3f s), peak %ld kB\n", qpdf.seconds,
                qpdf.cpu_seconds, qpdf.peak_kb);
    std::printf("vs qpdf: time ratio %.3f, memory ratio %.3f\n", split_run.seconds / qpdf.seconds,
                static_cast<double>(split_run.peak_kb) / static_cast<double>(qpdf.peak_kb));
    for (const char* kind : {"vcards", "split"}) {
        for (const long long count : {1000LL, 16000LL, 100000LL}) {
            std::error_code error;
            fs::remove_all(folder_of(kind, count), error);
        }
    }
    std::printf("vs 1,000 files: time per file ratio %.3f\n", worst);
    return 0;
}
