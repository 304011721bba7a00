// Loads a 1,000,000-record Tab-separated data file of 80-byte records and prints records per second, the
// peak memory and the memory the loaded records take per record, beside the file's bytes per record.
#include "bench_util.h"
#include "data/data_file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

// Writes its own input into a temporary folder, then times one read of it and compares resident
// memory before and after. The record count comes from the first argument, or is 1,000,000 without
// one.
int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The folder and the data file in it go when dir leaves scope, on the failing returns too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray block;
        block += "No\tName\tStreet\tCity\tCode\tNote\r\n";
        for (int i = 1; i <= records; ++i) {
            QByteArray line = QByteArray::number(i) + "\tCustomer " + QByteArray::number(i) + "\t" +
                              QByteArray::number(i % 997) + " High Street\tK\xC3\xB6ln\t" +
                              QByteArray::number(100000 + i) + "\tcall before ";
            // Pads to 78 bytes before the line end, so a record takes 80: record 1 has 52 bytes of
            // text and gets 26 of filler. The ö counts as two bytes.
            line += QByteArray(std::max<qsizetype>(0, 78 - line.size()), 'x') + "\r\n";
            block += line;
            // Writing out about every 1 MiB keeps the whole file from sitting in memory ahead of
            // the baseline.
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    }
    // The block above has closed the file by now, so buffered bytes are on record in its size.
    const qint64 bytes = QFileInfo(path).size();
    const long before = bench::status_kb("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    const mergix::data_read_result r = mergix::select_datafile(path, {}, [](const QString&) { return true; });
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (!r.ok || r.records.rows.size() != records) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(r.message));
        return 1;
    }
    std::printf("data_load: %d records, %.1f MB file, %.2f s, %.0f records/s\n", records, bytes / 1e6,
                seconds, records / seconds);
    // Taken while r still holds the records. Both readings are in KiB: a growth of 160,000 over
    // 1,000,000 records prints as 164 bytes each.
    const long held = bench::status_kb("VmRSS") - before;
    std::printf("data_load: peak memory (VmHWM) %.1f MB (%.1f MB before reading)\n",
                bench::peak_kb() / 1024.0, before / 1024.0);
    std::printf("data_load: the records hold %.0f bytes per record (the file %.0f), %.2f times the file\n",
                held * 1024.0 / records, double(bytes) / records, held * 1024.0 / double(bytes));
    return 0;
}
