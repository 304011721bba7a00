// PDF information as a user's run takes it (the analysis job, then its report and every page's box table
// written out), in a program of its own as small as the peers' command-line tools, for pdf_info to start
// as ours. The report and the rows go to standard output, a row's cells apart by tabs.
//
//     bench_pdf_info INPUT
#include "pdfinfo/pdf_analysis.h"

#include <QString>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s INPUT\n", argv[0]);
        return 2;
    }
    auto analysis = std::make_shared<mergix::pdf_analysis>();
    const mergix::job_result r =
        mergix::run_job(mergix::analysis_job(QString::fromLocal8Bit(argv[1]), analysis));
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        return 1;
    }
    const QString unit = QStringLiteral("pt");
    std::fputs(mergix::pages_report(*analysis, unit).toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    for (int n = 1; n <= analysis->pc; ++n) {
        const auto rows = mergix::box_rows(*analysis, QString::number(n), unit);
        if (!rows) {
            std::fprintf(stderr, "%s\n", rows.message().toUtf8().constData());
            return 1;
        }
        for (const QStringList& row : *rows) {
            std::fputs(row.join('\t').toUtf8().constData(), stdout);
            std::fputs("\n", stdout);
        }
    }
    return 0;
}
