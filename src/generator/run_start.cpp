/*
 * Guards the entry to a run: picks the dropped files, opens the template and compares the layout
 * numbers. The functions share no state and hand any refusal back to the caller as an empty list,
 * a status or a message.
 */
#include "generator/run_start.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "job/job_settings.h"
#include "pdf/document.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace mergix::generator {

QStringList dropped_template_files(const QStringList& files) {
    // Only the first file's type is tested; those after it are passed on unexamined.
    if (files.isEmpty() || !file_type_pdf().matches(files.first())) {
        return {};
    }
    return files;
}

pdf::Result<pdf::FolderFile> open_template_pdf(const QString& path, QString& not_found) {
    const QFileInfo chosen(path);
    pdf::Result<pdf::FolderFile> opened =
        pdf::FolderFile::open(QFile::encodeName(chosen.absolutePath()).toStdString(),
                              QFile::encodeName(chosen.fileName()).toStdString());
    // Other failures leave not_found untouched, so the caller must look at the returned status
    // too.
    if (opened.status.code == pdf::Code::file_not_found) {
        const std::string reason = pdf::image_failure_reason(opened.status, opened.value.path());
        not_found =
            QStringLiteral("Template ") + chosen.fileName() + QStringLiteral(" not found") +
            (reason.empty() ? QString()
                            : QStringLiteral(" (") + QString::fromStdString(reason) + QLatin1Char(')')) +
            QLatin1Char('.');
    }
    return opened;
}

QString run_start_refusal(const job_settings& s, int orientation_rows) {
    const double c = read_number(s.cols), r = read_number(s.rows);
    if (s.layout && orientation_rows >= 1 && orientation_rows != c * r) {
        return QStringLiteral("Imporper Orientation details");
    }
    const double q = read_number(s.qty_per_file), sets = read_number(s.pg_set);
    if (q > 0 && sets > 0) {
        // Cards of a set: 2 columns, 5 rows and 5 sheets make 50, so 150 per file passes and 120,
        // with 20 left over, is refused. A product that truncates to 0 skips the check.
        const double d = std::trunc(c * r * sets);
        if (d != 0 && std::fmod(std::trunc(q), d) > 0) {
            return QStringLiteral("Quantity per file is not an exact multiple of Quantity per set.");
        }
    }
    return {};
}

} // namespace mergix::generator
