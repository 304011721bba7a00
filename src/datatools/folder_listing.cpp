#include "datatools/folder_listing.h"

#include "base/text_helpers.h"
#include "datatools/data_text.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

QStringList listed_entries(const QString& folder, const QString& ftypes) {
    const QStringList wanted = ftypes.isEmpty() ? QStringList{} : ftypes.split(QLatin1Char(','));
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        if (!wanted.isEmpty()) {
            const QString ext = entry.suffix();
            const bool match = std::any_of(wanted.begin(), wanted.end(), [&ext](const QString& w) {
                return w.compare(ext, Qt::CaseInsensitive) == 0;
            });
            if (!match) {
                continue;
            }
        }
        names << name;
    }
    return names;
}

job list_folder_job(const QString& folder, const QString& ftypes, const QString& output) {
    job j;
    j.outputs = {output};
    j.run = [folder, ftypes, output](job_context& ctx) -> result<QString> {
        if (!QFileInfo(folder).isDir()) {
            return failure(QStringLiteral("Folder ") + folder + QStringLiteral(" not found."));
        }
        // Read before the output begins, so that its temporary file is never listed.
        const QStringList names = listed_entries(folder, ftypes);
        text_output out;
        if (auto r = out.start(ctx.outputs(), output); !r) {
            return failure(r.message());
        }
        long long blanked = 0;
        for (const QString& name : names) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            // A name may hold a Tab or a line break: it would split its line and shift every record after it.
            bool changed = false;
            out.record(tsv_value(name, &changed));
            blanked += changed ? 1 : 0;
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        QString message = file_name_of(output) + QStringLiteral(" created.");
        if (blanked > 0) {
            message +=
                QLatin1Char('\r') + blanked_note(blanked, QStringLiteral("name"), QStringLiteral("names"));
        }
        return message;
    };
    return j;
}

} // namespace mergix
