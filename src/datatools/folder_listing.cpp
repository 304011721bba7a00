#include "datatools/folder_listing.h"

#include "base/text_helpers.h"
#include "datatools/data_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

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
#ifdef Q_OS_UNIX
    // Qt leaves out an entry whose name is no UTF-8 (a file copied from an older system): each still is a
    // file of the folder and gets its record, the bytes that cannot be read as replacement characters,
    // after the others in the order of their bytes.
    QList<QByteArray> undecodable;
    if (DIR* d = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray raw(e->d_name);
            if (!raw.startsWith('.') && QFile::encodeName(QFile::decodeName(raw)) != raw) {
                undecodable << raw;
            }
        }
        ::closedir(d);
    }
    std::sort(undecodable.begin(), undecodable.end());
    for (const QByteArray& raw : undecodable) {
        const QString name = QString::fromUtf8(raw);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
        if (wanted.isEmpty() || std::any_of(wanted.begin(), wanted.end(), [&ext](const QString& w) {
                return w.compare(ext, Qt::CaseInsensitive) == 0;
            })) {
            names << name;
        }
    }
#endif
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
        long long undecoded = 0;
        const QDir dir(folder);
        for (const QString& name : names) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            // A name may hold a Tab or a line break: it would split its line and shift every record after it.
            bool changed = false;
            out.record(tsv_value(name, &changed));
            blanked += changed ? 1 : 0;
            // Bytes of a name that are no UTF-8 come as replacement characters: the name written is not the
            // file's, which the file not being found under it tells.
            if (name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(dir.filePath(name))) {
                ++undecoded;
            }
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        QString message = file_name_of(output) + QStringLiteral(" created.");
        if (blanked > 0) {
            message +=
                QLatin1Char('\r') + blanked_note(blanked, QStringLiteral("name"), QStringLiteral("names"));
        }
        if (undecoded > 0) {
            message += QLatin1Char('\r') + QString::number(undecoded) +
                       (undecoded == 1 ? QStringLiteral(" name that is not UTF-8 was")
                                       : QStringLiteral(" names that are not UTF-8 were")) +
                       QStringLiteral(" written with \uFFFD for the bytes that could not be read.");
        }
        return message;
    };
    return j;
}

} // namespace mergix
