// The business-card jobs: texts and one QR code per card, ten cards (2 x 5) on an A4 sheet, run on the whole
// generator, first the plain job (short ASCII names, QR level L), then the accented one (accented names, a
// longer title, QR level M; card_job.h); "--job plain" or "--job accented" runs one. For 10,000, 100,000 and
// 1,000,000 records (or the counts given) it runs N threads pinned to N cores (N = the cores the machine has,
// up to 8) and one thread, in turn, three rounds below 1,000,000 records and one from there on ("--rounds R"
// sets them), and prints the records per second, the output bytes per record, the peak memory and what the
// records take of it, and the limit: encoding the same QR codes with zint and deflating the same page
// contents with libdeflate at level 6 alone (as the engine deflates them), on one thread. The limit runs
// beside the one-thread run, at the same time, each pinned to a core of its own (the two cores swap from
// round to round), on the output the N threads wrote in that round, which is the one-thread run's byte for
// byte: this machine's speed drifts by a fifth from minute to minute, and only work done in the same seconds
// is stretched alike. The one-thread run's CPU time is set against the limit's. The speed-ups compare the
// runs of one round. Each round also times zint alone on one thread and on N pinned ones, work that waits for
// nothing: its speed-up is what this machine's cores give at best, the ceiling of the run's, on the same
// records as the run, and the run's speed-up is given as a share of it. It prints the medians of the rounds,
// the CPU time of N threads against one thread's, and compares the outputs of 1 and N threads byte for byte.
//
// Each run is a process of its own (this program again, started through bench_launch), so that its peak
// memory is its own; "--only T" runs T threads alone in the process itself, for a profiler.
#include "base/process_start.h"
#include "bench_util.h"
#include "card_job.h"
#include "generator/generation_run.h"
#include "pdf/document.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libdeflate.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zint.h>

namespace {

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The wall and CPU seconds of a part of the limit.
struct timing {
    double wall = 0;
    double cpu = 0;
};

struct timer {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    timing read() const { return {bench::seconds_since(wall), cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu}; }
};

// Zint alone on the QR codes of records first, first + step, ... below `records`, the symbols the run draws:
// the same data at the level the job's QR row asks, marked as UTF-8 (ECI 26) where it goes beyond ASCII.
void encode_qr_codes(long first, long step, long records, bench::card_kind kind) {
    zint_symbol* symbol = ZBarcode_Create();
    for (long i = first; i < records; i += step) {
        const QByteArray data = (bench::card_name(i, kind) + '\n' + bench::card_street(i)).toUtf8();
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = bench::card_qr_level(kind);
        if (std::any_of(data.begin(), data.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            symbol->eci = 26;
        }
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    }
    ZBarcode_Delete(symbol);
}

timing zint_seconds(long records, bench::card_kind kind) {
    const timer start;
    encode_qr_codes(0, 1, records, kind);
    return start.read();
}

// Zint alone on `threads` threads, each encoding every threads-th record's QR code: the wall seconds. The
// speed-up of such work that needs no other, on the cores the run is given, is the ceiling of the run's own.
double zint_wall(long records, int threads, bench::card_kind kind) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([=] { encode_qr_codes(t, threads, records, kind); });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    return bench::seconds_since(start);
}

// Deflate alone (libdeflate at level 6 into zlib streams, as the engine writes) on the decoded contents of
// the output's pages, page by page, so that a long output is not held in memory whole; only the deflating
// is timed.
timing deflate_seconds(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::string out;
    timing spent;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
        for (QPDFObjectHandle& stream : page.getPageContents()) {
            const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            const timer start;
            out.resize(libdeflate_zlib_compress_bound(compressor, data->getSize()));
            if (libdeflate_zlib_compress(compressor, data->getBuffer(), data->getSize(), out.data(),
                                         out.size()) == 0) {
                std::fprintf(stderr, "libdeflate could not deflate a page\n");
            }
            const timing t = start.read();
            spent.wall += t.wall;
            spent.cpu += t.cpu;
        }
    }
    libdeflate_free_compressor(compressor);
    return spent;
}

// Where a run of `threads` threads writes its output; `pinned` runs on that many cores.
std::string output_of(const std::filesystem::path& folder, int threads, bool pinned) {
    return (folder / ("threads_" + std::to_string(threads) + (pinned ? "_pinned" : "") + ".pdf")).string();
}

// Keeps this process on the first `cores` processors it may use; false when it has fewer.
bool pin(int cores) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int n = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && n < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++n;
        }
    }
    return n == cores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// Keeps this process on the `index`-th processor it may use; false when it has no such one.
bool pin_one(int index) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && n++ == index) {
            cpu_set_t chosen;
            CPU_ZERO(&chosen);
            CPU_SET(cpu, &chosen);
            return sched_setaffinity(0, sizeof chosen, &chosen) == 0;
        }
    }
    return false;
}

// What one run took, handed from its child process.
struct run_figures {
    double rate = 0; // records per second of wall time; 0 when the run failed
    double cpu = 0;  // the process's CPU seconds during the run
};

// The limit's CPU seconds on the output at `out`, printed.
double limit_cpu(long n, const std::string& out, const char* when, bench::card_kind kind) {
    const timing zint = zint_seconds(n, kind);
    const timing deflate = deflate_seconds(out);
    std::printf("%7ld records: limit %s the run %.3f s (%.3f s of CPU: zint %.3f s, libdeflate %.3f s)\n", n,
                when, zint.wall + deflate.wall, zint.cpu + deflate.cpu, zint.cpu, deflate.cpu);
    std::fflush(stdout);
    return zint.cpu + deflate.cpu;
}

// Runs the job and prints its figures; `pinned` keeps it on as many cores as it has threads, a `core` of 0 or
// more on that one core.
run_figures run_one(long n, int threads, bool pinned, const std::filesystem::path& folder,
                    const std::string& tpl, bench::card_kind kind, int core = -1) {
    run_figures f;
    if ((pinned && !pin(threads)) || (core >= 0 && !pin_one(core))) {
        std::printf("fewer than %d cores to pin the run to\n", pinned ? threads : core + 1);
        return f;
    }
    const std::string out = output_of(folder, threads, pinned);
    const long bare = bench::status_kb("VmRSS");
    const mergix::job_snapshot job = bench::card_sheet_job(n, kind);
    const long before = bench::status_kb("VmRSS");
    mergix::run_status status;
    status.start();
    const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    mergix::generator::create_variable_run({job, QString::fromStdString(tpl), QString(), threads}, status);
    const double seconds = bench::seconds_since(start);
    f.cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
    const long peak = bench::peak_kb();
    const mergix::run_status::values v = status.read();
    if (v.job_status != "END") {
        std::printf("run failed: %s\n", v.m_message.toUtf8().constData());
        return f;
    }
    f.rate = n / seconds;
    const std::filesystem::path written = folder / "card_variable.pdf";
    std::filesystem::rename(written, out);
    const auto bytes = std::filesystem::file_size(out);
    std::printf(
        "%7ld records, %d thread%s%s: %7.0f records/s, %5.0f bytes/record, peak memory %ld KiB (%ld KiB "
        "with the records, %.0f bytes a record), %d problem lines, run %.3f s (%.3f s of CPU)\n",
        n, threads, threads == 1 ? "" : "s", pinned ? " (pinned)" : "", f.rate,
        static_cast<double>(bytes) / n, peak, before, (before - bare) * 1024.0 / n, v.error_count, seconds,
        f.cpu);
    std::fflush(stdout);
    return f;
}

// The SHA-256 of the file at `path` in hex, for comparing the outputs of two builds; empty when it cannot be
// read.
std::string digest_of(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return hash.result().toHex().toStdString();
}

bool same_bytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Each in a process of its own (this program again with "--run", started through bench_launch), so that
// its peak memory is its own: a child forked from here would count this process's pages and not the
// libraries' it shares. Its figures come back in a file beside the template.
run_figures run_child(long n, int threads, bool pinned, const std::filesystem::path& folder,
                      const std::string& tpl, bench::card_kind kind, int core = -1) {
    const std::string result =
        (folder / ("figures_" + std::to_string(threads) + "_" + std::to_string(core) + ".bin")).string();
    std::error_code ignored;
    std::filesystem::remove(result, ignored);
    const bench::child_run r =
        bench::run_process({bench::beside_self("bench_card_sheet_run"), "--run",
                            kind == bench::card_kind::accented ? "accented" : "plain", std::to_string(n),
                            std::to_string(threads), pinned ? "1" : "0", std::to_string(core), tpl, result});
    run_figures f;
    std::ifstream in(result, std::ios::binary);
    if (!r.ok || !in.read(reinterpret_cast<char*>(&f), sizeof f)) {
        return {};
    }
    return f;
}

// The limit's CPU seconds on the output at `out`; a `core` of 0 or more keeps it on that one core.
double limit_child(long n, const std::string& out, const char* when, bench::card_kind kind, int core = -1) {
    return bench::value_from_child<double>(
        [&] { return core < 0 || pin_one(core) ? limit_cpu(n, out, when, kind) : 0.0; });
}

// How many times as fast zint alone runs on `threads` pinned threads as on one, each in a child process of
// its own, on the same records as the run: a long run meets more of the machine's caches and memory than a
// short one, and so does zint alone. 0 when there are not that many cores to pin to.
double zint_ceiling(long n, int threads, bench::card_kind kind) {
    const double one = bench::value_from_child<double>([&] { return zint_wall(n, 1, kind); });
    const double many =
        bench::value_from_child<double>([&] { return pin(threads) ? zint_wall(n, threads, kind) : 0.0; });
    return many > 0 ? one / many : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    // "--run KIND N THREADS PINNED CORE TEMPLATE RESULT": one run, as run_child starts it; its figures go to
    // the file RESULT.
    if (argc == 9 && std::string(argv[1]) == "--run") {
        const bench::card_kind kind =
            std::string(argv[2]) == "accented" ? bench::card_kind::accented : bench::card_kind::plain;
        const std::string tpl = argv[7];
        const run_figures f =
            run_one(std::stol(argv[3]), std::stoi(argv[4]), std::string(argv[5]) == "1",
                    std::filesystem::path(tpl).parent_path(), tpl, kind, std::stoi(argv[6]));
        std::ofstream out(argv[8], std::ios::binary);
        return f.rate > 0 && out.write(reinterpret_cast<const char*>(&f), sizeof f) ? 0 : 1;
    }
    std::vector<long> counts{10000, 100000, 1000000};
    std::vector<bench::card_kind> kinds{bench::card_kind::plain, bench::card_kind::accented};
    // "--only T [N ...]" runs T threads alone, in this process, for a profiler to watch; "--rounds R [N
    // ...]" runs R rounds of each count; "--job plain" or "--job accented" (first) runs that job alone.
    int only = 0;
    int rounds = 0;
    int first_count = 1;
    if (argc > 2 && std::string(argv[1]) == "--job") {
        kinds = {std::string(argv[2]) == "accented" ? bench::card_kind::accented : bench::card_kind::plain};
        first_count = 3;
    }
    if (argc > first_count + 1 && std::string(argv[first_count]) == "--only") {
        only = std::stoi(argv[first_count + 1]);
        first_count += 2;
    } else if (argc > first_count + 1 && std::string(argv[first_count]) == "--rounds") {
        rounds = std::max(1, std::stoi(argv[first_count + 1]));
        first_count += 2;
    }
    if (argc > first_count) {
        counts.clear();
        for (int i = first_count; i < argc; ++i) {
            counts.push_back(std::stol(argv[i]));
        }
    }
    // A folder of this process's own: two benches run side by side must not compare each other's outputs.
    const std::string tpl = bench::card_template("bench_card_sheet-" + std::to_string(::getpid()));
    const std::filesystem::path folder = std::filesystem::path(tpl).parent_path();
    struct removed_at_exit {
        std::filesystem::path folder;
        ~removed_at_exit() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } scratch{folder};
    for (const bench::card_kind kind : kinds) {
        std::printf("business cards (%s): texts and a QR code per card, ten cards on an A4 sheet\n",
                    bench::card_kind_name(kind));
        std::fflush(stdout);
        if (only > 0) {
            for (const long n : counts) {
                const run_figures f = run_one(n, only, false, folder, tpl, kind);
                if (f.rate <= 0) {
                    return 1;
                }
                std::printf("%7ld records: output SHA-256 %s\n", n,
                            digest_of(output_of(folder, only, false)).c_str());
                if (only == 1) {
                    std::printf("%7ld records: one thread takes %.2f times the limit\n", n,
                                f.cpu / limit_cpu(n, output_of(folder, 1, false), "after", kind));
                }
            }
            continue;
        }
        const int cores = std::min(8, mergix::generator::all_cores());
        for (const long n : counts) {
            // Rounds of N pinned threads, one thread with the limit beside it, and zint alone on the same
            // records, in turn, so that each round's speed-ups compare runs of the same minutes; the medians
            // of the rounds. The N threads' output, the same bytes as one thread's, is the limit's input.
            const int count_rounds = rounds > 0 ? rounds : n >= 1000000 ? 1 : 3;
            std::vector<double> ones, manys, limits, ups, ceilings, shares, cpus;
            for (int r = 0; r < count_rounds; ++r) {
                const run_figures many = run_child(n, cores, true, folder, tpl, kind);
                if (many.rate <= 0) {
                    return 1;
                }
                const std::string many_out = output_of(folder, cores, true);
                run_figures one;
                double limit = 0;
                if (cores >= 2) {
                    const int run_core = r % 2;
                    std::thread beside(
                        [&] { limit = limit_child(n, many_out, "beside", kind, 1 - run_core); });
                    one = run_child(n, 1, false, folder, tpl, kind, run_core);
                    beside.join();
                } else {
                    one = run_child(n, 1, false, folder, tpl, kind);
                    limit = one.rate > 0 ? limit_child(n, many_out, "after", kind) : 0;
                }
                if (one.rate <= 0 || limit <= 0) {
                    return 1;
                }
                const double ceiling = zint_ceiling(n, cores, kind);
                const double up = many.rate / one.rate;
                std::printf(
                    "%7ld records: one thread takes %.2f times the limit; %d threads run %.2f times as "
                    "fast as one with %.2f times its CPU time; zint alone runs %.2f times as fast on %d "
                    "pinned threads as on one\n",
                    n, one.cpu / limit, cores, up, many.cpu / one.cpu, ceiling, cores);
                std::fflush(stdout);
                ones.push_back(one.rate);
                manys.push_back(many.rate);
                limits.push_back(one.cpu / limit);
                ups.push_back(up);
                ceilings.push_back(ceiling);
                shares.push_back(ceiling > 0 ? up / ceiling : 0);
                cpus.push_back(many.cpu / one.cpu);
            }
            const auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            const bool same = same_bytes(output_of(folder, 1, false), output_of(folder, cores, true));
            std::printf("%7ld records: one thread %.0f records/s, %d threads %.0f (medians of %d round%s)\n",
                        n, median(ones), cores, median(manys), count_rounds, count_rounds == 1 ? "" : "s");
            std::printf(
                "%7ld records: one thread takes %.2f times the limit; %d threads run %.2f times as fast "
                "as one, with %.2f times its CPU time (medians of the rounds' ratios)\n",
                n, median(limits), cores, median(ups), median(cpus));
            std::printf("%7ld records: zint alone, which waits for nothing, runs %.2f times as fast on %d "
                        "pinned threads as on one: the run gains %.2f of that ceiling\n",
                        n, median(ceilings), cores, median(shares));
            std::printf("%7ld records: the outputs of 1 and %d threads are %s (SHA-256 %s)\n", n, cores,
                        same ? "byte for byte the same" : "DIFFERENT",
                        digest_of(output_of(folder, 1, false)).c_str());
            std::fflush(stdout);
            // Only the last output of each thread count is kept, so that a long count leaves the disk its
            // room.
            std::filesystem::remove(output_of(folder, cores, true));
            if (!same) {
                return 1;
            }
        }
    }
    return 0;
}
