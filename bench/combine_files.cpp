// Combining 100 files of 50 pages by whole-file import, against qpdf (--empty --pages ... --) and mutool
// merge on the same files in the same run: once of small vector pages, once of card sheets with embedded
// fonts. Each combine runs as a process of its own, in turn, a few times (ours is bench_combine_pdfs, the
// engine alone in a program as small as the peers' tools); it prints the median wall and CPU time (user +
// system, all threads) and peak memory of each, then the CPU time of each with all three pinned to one core
// in turns, and the median of the per-round ratios; the time ratio is the one on one core.
// Then 1,000, 10,000 and 100,000 files of one page each against qpdf, both pinned to one core in turns: the
// time a file takes should not grow with the count of files.
// With the argument "files", the counts alone; with "files N", N files alone.
#include "base/process_start.h"
#include "bench_util.h"
#include "card_job.h"
#include "combine_source.h"
#include "generator/generation_run.h"
#include "pdf/document.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int copies = 100;
constexpr int rounds = 5;

std::string vector_source() {
    const std::string path = bench::scratch("combine_vector.pdf");
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < 50; ++page) {
        bench::need(doc.append_page(), "append_page");
        for (int i = 0; i < 200; ++i) {
            const double c[] = {0.1 * (i % 10), 0.5, 0.02 * page, 0.1};
            bench::need(doc.set_fill_color(c), "set_fill_color");
            bench::need(
                doc.rectangle(20 + (i % 20) * 27, 40 + (i / 20) * 70, 25, 60, pdf::fill_mode::fill_stroke),
                "rectangle");
        }
    }
    bench::need(doc.close_file(), "close_file");
    return path;
}

// 50 A4 sheets of ten business cards each, with their fonts embedded, as the generator writes them.
std::string card_source() {
    const std::string tpl = bench::card_template("bench_combine_cards");
    mergix::run_status status;
    status.start();
    mergix::generator::create_variable_run(
        {bench::card_sheet_job(500), QString::fromStdString(tpl), QString(), 1}, status);
    if (status.read().job_status != "END") {
        std::fprintf(stderr, "card run failed: %s\n", status.read().m_message.toUtf8().constData());
        std::exit(1);
    }
    const std::string path = bench::scratch("combine_cards.pdf");
    std::filesystem::rename(std::filesystem::path(tpl).parent_path() / "card_variable.pdf", path);
    return path;
}

// Runs a program to its end; ends the benchmark when it fails.
bench::child_run run(const std::vector<std::string>& argv) {
    const bench::child_run r = bench::run_process(argv);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return r;
}

// `argv` run on one core, the last this process may use, with taskset.
std::vector<std::string> on_one_core(const std::vector<std::string>& argv) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int core = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) {
                core = c;
            }
        }
    }
    std::vector<std::string> pinned{"taskset", "-c", std::to_string(core)};
    pinned.insert(pinned.end(), argv.begin(), argv.end());
    return pinned;
}

void compare(const char* name, const std::string& source, const std::string& self) {
    std::vector<std::string> inputs;
    for (int i = 0; i < copies; ++i) {
        inputs.push_back(bench::scratch("combine_in_" + std::to_string(i) + ".pdf"));
        std::filesystem::copy_file(source, inputs.back(), std::filesystem::copy_options::overwrite_existing);
    }
    const std::string ours = bench::scratch("combine_ours.pdf");
    const std::string by_qpdf = bench::scratch("combine_qpdf.pdf");
    const std::string by_mutool = bench::scratch("combine_mutool.pdf");
    std::vector<std::string> ours_argv{self, ours};
    std::vector<std::string> qpdf_argv{"qpdf", "--empty", "--pages"};
    std::vector<std::string> mutool_argv{"mutool", "merge", "-o", by_mutool};
    for (const auto& input : inputs) {
        ours_argv.push_back(input);
        qpdf_argv.push_back(input);
        mutool_argv.push_back(input);
    }
    qpdf_argv.push_back("--");
    qpdf_argv.push_back(by_qpdf);

    std::vector<double> t_ours, t_qpdf, t_mutool, c_ours, c_qpdf, c_mutool, m_ours, m_qpdf, m_mutool, rt_qpdf,
        rm_qpdf, rt_mutool, rm_mutool, rw_qpdf, rw_mutool;
    (void)run(ours_argv); // warm the file cache
    for (int r = 0; r < rounds; ++r) {
        const bench::child_run o = run(ours_argv);
        const bench::child_run q = run(qpdf_argv);
        const bench::child_run m = run(mutool_argv);
        t_ours.push_back(o.seconds);
        t_qpdf.push_back(q.seconds);
        t_mutool.push_back(m.seconds);
        c_ours.push_back(o.cpu_seconds);
        c_qpdf.push_back(q.cpu_seconds);
        c_mutool.push_back(m.cpu_seconds);
        m_ours.push_back(double(o.peak_kb));
        m_qpdf.push_back(double(q.peak_kb));
        m_mutool.push_back(double(m.peak_kb));
        rw_qpdf.push_back(o.seconds / q.seconds);
        rw_mutool.push_back(o.seconds / m.seconds);
        rt_qpdf.push_back(o.cpu_seconds / q.cpu_seconds);
        rm_qpdf.push_back(double(o.peak_kb) / double(q.peak_kb));
        rt_mutool.push_back(o.cpu_seconds / m.cpu_seconds);
        rm_mutool.push_back(double(o.peak_kb) / double(m.peak_kb));
    }
    // The same on one core, all three pinned to it in turns: our reading threads then share the core too.
    std::vector<double> one_ours, one_qpdf, one_mutool, r1_qpdf, r1_mutool;
    for (int r = 0; r < rounds; ++r) {
        const bench::child_run o = run(on_one_core(ours_argv));
        const bench::child_run q = run(on_one_core(qpdf_argv));
        const bench::child_run m = run(on_one_core(mutool_argv));
        one_ours.push_back(o.cpu_seconds);
        one_qpdf.push_back(q.cpu_seconds);
        one_mutool.push_back(m.cpu_seconds);
        r1_qpdf.push_back(o.cpu_seconds / q.cpu_seconds);
        r1_mutool.push_back(o.cpu_seconds / m.cpu_seconds);
    }
    const bool clean = std::system(("qpdf --check '" + ours + "' > /dev/null").c_str()) == 0;
    std::printf("combining %d files of 50 %s (median of %d rounds)\n", copies, name, rounds);
    auto row = [](const char* who, const std::string& file, double s, double cpu, double kb) {
        std::printf("  %-6s: %.3f s wall, %.3f s CPU, peak memory %.0f KiB, %llu bytes\n", who, s, cpu, kb,
                    static_cast<unsigned long long>(std::filesystem::file_size(file)));
    };
    row("ours", ours, bench::median(t_ours), bench::median(c_ours), bench::median(m_ours));
    row("qpdf", by_qpdf, bench::median(t_qpdf), bench::median(c_qpdf), bench::median(m_qpdf));
    row("mutool", by_mutool, bench::median(t_mutool), bench::median(c_mutool), bench::median(m_mutool));
    std::printf("  wall time ratio: %.2f of qpdf's, %.2f of mutool's\n", bench::median(rw_qpdf),
                bench::median(rw_mutool));
    std::printf("  CPU time ratio on all cores: %.2f of qpdf's, %.2f of mutool's\n", bench::median(rt_qpdf),
                bench::median(rt_mutool));
    std::printf("  on one core: ours %.3f s, qpdf %.3f s, mutool %.3f s CPU\n", bench::median(one_ours),
                bench::median(one_qpdf), bench::median(one_mutool));
    auto range = [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return std::make_pair(*low, *high);
    };
    const auto [q_low, q_high] = range(r1_qpdf);
    const auto [m_low, m_high] = range(r1_mutool);
    std::printf("  on one core, rounds ranged %.2f-%.2f of qpdf's, %.2f-%.2f of mutool's\n", q_low, q_high,
                m_low, m_high);
    std::printf("  our output %s qpdf --check\n", clean ? "passes" : "FAILS");
    std::printf("vs qpdf: time ratio %.2f, memory ratio %.2f\n", bench::median(r1_qpdf),
                bench::median(rm_qpdf));
    std::printf("vs mutool: time ratio %.2f, memory ratio %.2f\n", bench::median(r1_mutool),
                bench::median(rm_mutool));
    std::fflush(stdout);
    for (const auto& input : inputs) {
        std::filesystem::remove(input);
    }
    if (!clean) {
        std::exit(1);
    }
}

// The soft limit of the stack as high as the hard one allows, at least 256 MB: the room for a program's
// arguments is a quarter of it, and 100,000 file names take some 4 MB.
bool room_for_arguments() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) {
        return false;
    }
    const rlim_t wanted = rlim_t(256) << 20;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    }
    return setrlimit(RLIMIT_STACK, &limit) == 0;
}

// `argv` pinned to one core (on_one_core), with room for many arguments; ends the benchmark when it fails.
bench::child_run run_many(const std::vector<std::string>& argv) {
    const bench::child_run r = bench::run_process(on_one_core(argv), true, room_for_arguments);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return r;
}

// `count` files of one page combined by ours and by qpdf, in turns, both on one core: CPU time and peak
// memory, medians of three rounds (one from 100,000 files on); the time of a file of each.
double compare_count(const std::string& source, const std::string& self, int count) {
    const std::string folder = bench::scratch("combine_many");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<std::string> inputs;
    for (int i = 0; i < count; ++i) {
        inputs.push_back(folder + "/" + std::to_string(i) + ".pdf");
        std::filesystem::copy_file(source, inputs.back());
    }
    const std::string ours = bench::scratch("combine_many_ours.pdf");
    const std::string by_qpdf = bench::scratch("combine_many_qpdf.pdf");
    std::vector<std::string> ours_argv{self, ours};
    std::vector<std::string> qpdf_argv{"qpdf", "--empty", "--pages"};
    ours_argv.insert(ours_argv.end(), inputs.begin(), inputs.end());
    qpdf_argv.insert(qpdf_argv.end(), inputs.begin(), inputs.end());
    qpdf_argv.push_back("--");
    qpdf_argv.push_back(by_qpdf);
    const int round_count = count >= 100000 ? 1 : 3;
    std::vector<double> c_ours, c_qpdf, m_ours, m_qpdf, ratios;
    (void)run_many(ours_argv); // warm the file cache
    for (int r = 0; r < round_count; ++r) {
        const bench::child_run o = run_many(ours_argv);
        const bench::child_run q = run_many(qpdf_argv);
        c_ours.push_back(o.cpu_seconds);
        c_qpdf.push_back(q.cpu_seconds);
        m_ours.push_back(double(o.peak_kb));
        m_qpdf.push_back(double(q.peak_kb));
        ratios.push_back(o.cpu_seconds / q.cpu_seconds);
    }
    const bool clean = std::system(("qpdf --check '" + ours + "' > /dev/null").c_str()) == 0;
    const double per_file = bench::median(c_ours) / count;
    std::printf(
        "combining %d files of one page on one core (median of %d rounds): ours %.2f s CPU, %.0f us a "
        "file, peak %.0f KiB; qpdf %.2f s CPU, %.0f us a file, peak %.0f KiB; our output %s qpdf "
        "--check\n",
        count, round_count, bench::median(c_ours), per_file * 1e6, bench::median(m_ours),
        bench::median(c_qpdf), bench::median(c_qpdf) / count * 1e6, bench::median(m_qpdf),
        clean ? "passes" : "FAILS");
    std::printf("vs qpdf: time ratio %.2f, memory ratio %.2f\n", bench::median(ratios),
                bench::median(m_ours) / bench::median(m_qpdf));
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
    if (!clean) {
        std::exit(1);
    }
    return per_file;
}

void compare_counts(const std::string& self, const std::vector<int>& counts) {
    const std::string source = bench::combine_source("combine_one_page.pdf", 1);
    std::vector<double> per_file;
    for (const int count : counts) {
        per_file.push_back(compare_count(source, self, count));
    }
    if (counts.size() > 1) {
        std::printf("time a file at %d files / at %d files: %.2f\n", counts.back(), counts.front(),
                    per_file.back() / per_file.front());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    const std::string self =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_combine_pdfs").string();
    if (argc >= 2 && std::string(argv[1]) == "files") {
        compare_counts(self, argc >= 3 ? std::vector<int>{std::atoi(argv[2])}
                                       : std::vector<int>{1000, 10000, 100000});
        return 0;
    }
    const std::string vectors = vector_source();
    const std::string cards = card_source();
    compare("small vector pages", vectors, self);
    compare("card sheets with embedded fonts", cards, self);
    compare_counts(self, {1000, 10000, 100000});
    return 0;
}
