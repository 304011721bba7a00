// Running numbers per second for 1,000,000 rows and vCards per second for 100,000 records, each with the
// peak memory of its run, and both again at the other count, each run in a process of its own so that its
// peak is its own: memory should stay flat from 100,000 to 1,000,000 rows. Then a data file of 1,000,000
// records split into 1,000, 10,000 and 100,000 pieces against awk writing the same pieces (its heading line
// first in each), in turns, 3 rounds, each run a process of its own (ours bench_split_data, the data tool's
// split job in a program of its own): wall time and peak memory, medians. Both programs' peaks on a file of
// one record come first, so that what the split adds to the program's own footprint shows beside it. Then
// 10,000 and 100,000 pieces into a folder that exists, empty and over an earlier split's pieces (made
// untimed by a run of our split just before, awk's by a run of awk), where the writer gathers the new
// pieces and puts them in place together at the end. Last, a file whose one record holds a field of 100 MB
// split one record a piece against awk, which reads a line in time of its length.
// With the argument "split", the split alone; with "split N", into N pieces alone (in all three folders);
// with "long", the field of 100 MB alone.
#include "bench_util.h"
#include "datatools/number_generator.h"
#include "datatools/split_file.h"
#include "datatools/vcard_cards.h"
#include "vcard_people.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long long split_records = 1000000;
double split_alone_kb = 0; // our split's peak on one record

// The split's input: a heading and `split_records` records of two fields.
std::string split_input() {
    const std::string path = bench::scratch("records.txt");
    std::string text = "Name\tCity\r\n";
    for (long long i = 1; i <= split_records; ++i) {
        text += "Customer " + std::to_string(i) + "\tTown " + std::to_string(i % 977) + "\r\n";
    }
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        std::exit(1);
    }
    return path;
}

// Our split of `input` into pieces of `per_piece` records: the data tool's job in a program of its own.
std::vector<std::string> our_split(const std::string& input, long long per_piece) {
    return {bench::beside_self("bench_split_data"), input, std::to_string(per_piece)};
}

// awk writing the same pieces into `folder`.
std::vector<std::string> awk_split(const std::string& input, long long per_piece, const std::string& folder) {
    return {
        "awk",
        "-v",
        "n=" + std::to_string(per_piece),
        "-v",
        "d=" + folder,
        "NR == 1 { h = $0; next } (NR - 2) % n == 0 { if (f) close(f); f = sprintf(\"%s/records_%03d.txt\", "
        "d, ++k); print h > f } { print > f }",
        input};
}

// Both splits of a heading and one record, the median peak of 3 runs each: what each program holds before
// its first line, its libraries loaded.
void bench_split_alone() {
    const std::string input = bench::scratch("one_record.txt");
    if (!(std::ofstream(input, std::ios::binary) << "Name\tCity\r\nCustomer 1\tTown 1\r\n")) {
        std::exit(1);
    }
    const std::string awk_folder = bench::scratch("awk_one_piece");
    std::vector<double> ours, awk;
    for (int round = 0; round < 3; ++round) {
        QDir(mergix::data_split_folder(QString::fromStdString(input))).removeRecursively();
        QDir(QString::fromStdString(awk_folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(awk_folder));
        const bench::child_run us = bench::run_process(our_split(input, 1));
        const bench::child_run them = bench::run_process(awk_split(input, 1, awk_folder));
        if (!us.ok || !them.ok) {
            std::fprintf(stderr, "split of one record failed\n");
            std::exit(1);
        }
        ours.push_back(static_cast<double>(us.peak_kb));
        awk.push_back(static_cast<double>(them.peak_kb));
    }
    split_alone_kb = bench::median(ours);
    std::printf("split of one record, the programs alone: ours peak %.0f kB, awk %.0f kB\n", split_alone_kb,
                bench::median(awk));
}

// Where a round's pieces go: a folder that does not exist yet, an empty one, or one that holds the pieces
// of an earlier split into as many.
enum class split_place { new_folder, empty_folder, earlier_pieces };

void bench_split(const std::string& input, const std::vector<long long>& counts, split_place place) {
    static const char* const place_words[] = {"", " into a folder that exists",
                                              " over an earlier split's pieces"};
    for (const long long pieces : counts) {
        const long long per_piece = split_records / pieces;
        const std::string awk_folder = bench::scratch("awk_pieces");
        const std::vector<std::string> awk = awk_split(input, per_piece, awk_folder);
        std::vector<double> ours_s, ours_cpu, ours_kb, awk_s, awk_cpu, awk_kb, ratios;
        for (int round = 0; round < 3; ++round) {
            // Both write into folders of their own, made, emptied or filled untimed.
            const QString ours_folder = mergix::data_split_folder(QString::fromStdString(input));
            QDir(ours_folder).removeRecursively();
            QDir(QString::fromStdString(awk_folder)).removeRecursively();
            QDir().mkpath(QString::fromStdString(awk_folder));
            if (place != split_place::new_folder) {
                QDir().mkpath(ours_folder);
            }
            if (place == split_place::earlier_pieces &&
                (!bench::run_process(our_split(input, per_piece)).ok || !bench::run_process(awk).ok)) {
                std::fprintf(stderr, "the earlier split into %lld pieces failed\n", pieces);
                std::exit(1);
            }
            const bench::child_run us = bench::run_process(our_split(input, per_piece));
            const bench::child_run them = bench::run_process(awk);
            if (!us.ok || !them.ok) {
                std::fprintf(stderr, "split into %lld pieces failed\n", pieces);
                std::exit(1);
            }
            ours_s.push_back(us.seconds);
            ours_cpu.push_back(us.cpu_seconds);
            ours_kb.push_back(static_cast<double>(us.peak_kb));
            awk_s.push_back(them.seconds);
            awk_cpu.push_back(them.cpu_seconds);
            awk_kb.push_back(static_cast<double>(them.peak_kb));
            ratios.push_back(us.seconds / them.seconds);
        }
        // The processor time (user and system) beside the wall time: on a busy machine the wall time also
        // counts the waits for the disk and for a core.
        std::printf("split of %lld records into %lld pieces%s: ours %.2f s (CPU %.2f s), peak %.0f kB (%+.0f "
                    "kB over the "
                    "program alone); awk %.2f s (CPU %.2f s), peak %.0f kB\n",
                    split_records, pieces, place_words[static_cast<int>(place)], bench::median(ours_s),
                    bench::median(ours_cpu), bench::median(ours_kb), bench::median(ours_kb) - split_alone_kb,
                    bench::median(awk_s), bench::median(awk_cpu), bench::median(awk_kb));
        std::printf("vs awk: time ratio %.2f, memory ratio %.2f\n", bench::median(ratios),
                    bench::median(ours_kb) / bench::median(awk_kb));
    }
}

// A heading, a record with a field of 100 MB and two short records, split one record a piece by ours and
// by awk, in turns, 3 rounds: wall time and peak memory, medians.
void bench_long_field() {
    const std::string input = bench::scratch("long_field.txt");
    {
        std::ofstream f(input, std::ios::binary);
        f << "Name\tNote\r\nAnn\t" << std::string(std::size_t(100) << 20, 'x')
          << "\r\nBob\tshort\r\nCy\tshort\r\n";
        if (!f) {
            std::exit(1);
        }
    }
    const std::string awk_folder = bench::scratch("awk_long_pieces");
    const std::vector<std::string> awk = awk_split(input, 1, awk_folder);
    std::vector<double> ours_s, ours_kb, awk_s, awk_kb, ratios;
    for (int round = 0; round < 3; ++round) {
        QDir(mergix::data_split_folder(QString::fromStdString(input))).removeRecursively();
        QDir(QString::fromStdString(awk_folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(awk_folder));
        const bench::child_run us = bench::run_process(our_split(input, 1));
        const bench::child_run them = bench::run_process(awk);
        if (!us.ok || !them.ok) {
            std::fprintf(stderr, "split of the long field failed\n");
            std::exit(1);
        }
        ours_s.push_back(us.seconds);
        ours_kb.push_back(static_cast<double>(us.peak_kb));
        awk_s.push_back(them.seconds);
        awk_kb.push_back(static_cast<double>(them.peak_kb));
        ratios.push_back(us.seconds / them.seconds);
    }
    std::printf(
        "split of a record with a field of 100 MB, one record a piece: ours %.2f s, peak %.0f kB; awk "
        "%.2f s, peak %.0f kB\n",
        bench::median(ours_s), bench::median(ours_kb), bench::median(awk_s), bench::median(awk_kb));
    std::printf("vs awk: time ratio %.2f, memory ratio %.2f\n", bench::median(ratios),
                bench::median(ours_kb) / bench::median(awk_kb));
    std::fflush(stdout);
    QDir(mergix::data_split_folder(QString::fromStdString(input))).removeRecursively();
    QDir(QString::fromStdString(awk_folder)).removeRecursively();
    QFile::remove(QString::fromStdString(input));
}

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
    if (argc == 2 && std::string(argv[1]) == "long") {
        bench_long_field();
        return 0;
    }
    // "split" runs the split against awk alone, "split N" into N pieces alone.
    const bool split_only = argc >= 2 && std::string(argv[1]) == "split";
    for (const char* kind : {"numbers", "vcards"}) {
        if (split_only) {
            break;
        }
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
    const std::string input = split_input();
    const bool one_count = argc == 3 && split_only;
    bench_split_alone();
    bench_split(input,
                one_count ? std::vector<long long>{std::atoll(argv[2])}
                          : std::vector<long long>{1000, 10000, 100000},
                split_place::new_folder);
    for (const split_place place : {split_place::empty_folder, split_place::earlier_pieces}) {
        bench_split(input,
                    one_count ? std::vector<long long>{std::atoll(argv[2])}
                              : std::vector<long long>{10000, 100000},
                    place);
    }
    bench_long_field();
    QDir(QString::fromStdString(bench::scratch(""))).removeRecursively();
    return 0;
}
