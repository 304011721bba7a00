// Running numbers per second for 1,000,000 rows and vCards per second for 100,000 records, each with the
// peak memory of its run, and both again at the other count, each run in a process of its own so that its
// peak is its own: memory should stay flat from 100,000 to 1,000,000 rows.
#include "bench_util.h"
#include "datatools/number_generator.h"
#include "datatools/vcard_cards.h"
#include "vcard_people.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool numbers_run(long long rows) {
    mergix::number_settings s;
    s.start_num = "1";
    s.no_digits = "8";
    s.num_count = QString::number(rows);
    s.num_prefix = "N";
    s.field_name = "Number";
    const auto r =
        mergix::run_job(mergix::generate_job(s, QString::fromStdString(bench::scratch("numbers.txt")), 1));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    }
    return r.ok;
}

bool vcards_run(long long rows) {
    mergix::vcard_settings s;
    if (!bench::vcard_people(QString::fromStdString(bench::scratch("people.txt")), rows, s)) {
        return false;
    }
    s.single_file = true;
    const auto start = std::chrono::steady_clock::now();
    const auto r = mergix::run_job(
        mergix::vcard_job(s, mergix::vcard_form::card, QString::fromStdString(bench::scratch("address"))));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    }
    std::printf("%.6f\n", bench::seconds_since(start));
    return r.ok;
}

// One measured run in a process of its own: its seconds and its peak in kB.
bool measure(const char* self, const char* kind, long long rows, double& seconds, long& peak) {
    const std::string out = bench::scratch("measure.txt");
    const std::string command = std::string(self) + " one " + kind + " " + std::to_string(rows) + " > " + out;
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    FILE* f = std::fopen(out.c_str(), "r");
    if (!f) {
        return false;
    }
    const bool read = std::fscanf(f, "%lf %ld", &seconds, &peak) == 2;
    std::fclose(f);
    return read;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "one") {
        const std::string kind = argv[2];
        const long long rows = std::atoll(argv[3]);
        if (kind == "numbers") {
            const auto start = std::chrono::steady_clock::now();
            if (!numbers_run(rows)) {
                return 1;
            }
            std::printf("%.6f %ld\n", bench::seconds_since(start), bench::peak_kb());
            return 0;
        }
        // The vCard run prints its own time, leaving out writing its data file; its peak follows.
        if (!vcards_run(rows)) {
            return 1;
        }
        std::printf("%ld\n", bench::peak_kb());
        return 0;
    }
    for (const char* kind : {"numbers", "vcards"}) {
        long peaks[2] = {0, 0};
        int i = 0;
        for (const long long rows : {100000LL, 1000000LL}) {
            double seconds = 0;
            long peak = 0;
            if (!measure(argv[0], kind, rows, seconds, peak)) {
                std::fprintf(stderr, "%s run of %lld rows failed\n", kind, rows);
                return 1;
            }
            peaks[i++] = peak;
            std::printf("%s: %lld rows in %.3f s, %.0f rows per second, peak memory %ld kB\n",
                        std::string(kind) == "numbers" ? "running numbers" : "vCards", rows, seconds,
                        rows / seconds, peak);
        }
        std::printf("%s: peak memory 1,000,000 rows / 100,000 rows = %.2f\n",
                    std::string(kind) == "numbers" ? "running numbers" : "vCards",
                    static_cast<double>(peaks[1]) / peaks[0]);
    }
    QDir(QString::fromStdString(bench::scratch(""))).removeRecursively();
    return 0;
}
