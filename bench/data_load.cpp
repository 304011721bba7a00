// Loads a 1,000,000-record Tab-separated data file and prints records per second and the peak memory.
#include "bench_util.h"
#include "data/data_file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray block;
        block += "No\tName\tStreet\tCity\tCode\r\n";
        for (int i = 1; i <= records; ++i) {
            block += QByteArray::number(i) + "\tCustomer " + QByteArray::number(i) + "\t" +
                     QByteArray::number(i % 997) + " High Street\tK\xC3\xB6ln\t" +
                     QByteArray::number(100000 + i) + "\r\n";
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    }
    const qint64 bytes = QFileInfo(path).size();
    const long before = bench::peak_kb();
    const auto t0 = std::chrono::steady_clock::now();
    const mergix::data_read_result r = mergix::select_datafile(path, {}, [](const QString&) { return true; });
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (!r.ok || r.records.rows.size() != size_t(records)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(r.message));
        return 1;
    }
    std::printf("data_load: %d records, %.1f MB file, %.2f s, %.0f records/s\n", records, bytes / 1e6,
                seconds, records / seconds);
    std::printf("data_load: peak memory (VmHWM) %.1f MB (%.1f MB before reading)\n",
                bench::peak_kb() / 1024.0, before / 1024.0);
    return 0;
}
