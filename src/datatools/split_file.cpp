#include "datatools/split_file.h"

#include "base/number_text.h"
#include "datatools/collate_data.h"
#include "datatools/data_text.h"
#include "print/output_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace mergix {

QString split_refusal(const split_settings& s) {
    if (whole_long(read_number_with_exponent(s.per_file), 1000000000LL) < 1) {
        return QStringLiteral("Cards / File must be at least 1.");
    }
    return {};
}

QString data_split_folder(const QString& input) {
    const QFileInfo info(input);
    return info.absoluteDir().filePath(QStringLiteral("Split Files from ") + base_name_to_first_dot(input));
}

QString piece_tag(const QString& first_record) {
    QString tag = first_record.left(first_record.indexOf(QLatin1Char('\t')) < 0
                                        ? first_record.size()
                                        : first_record.indexOf(QLatin1Char('\t')));
    for (QChar& c : tag) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return tag;
}

job split_job(const split_settings& s, const QString& input) {
    job j;
    j.inputs = {input};
    j.run = [s, input](job_context& ctx) -> result<QString> {
        if (const QString refusal = split_refusal(s); !refusal.isEmpty()) {
            return failure(refusal);
        }
        line_reader in;
        if (auto r = in.open(input); !r) {
            return failure(r.message());
        }
        QString heading = in.next();
        if (in.failed()) {
            // Asked of a line that is no text, the question would show U+FFFD for its letters.
            return failure(in.failure_message());
        }
        if (!ctx.ask_yes_no(field_names_question(heading))) {
            heading.clear();
            if (auto r = in.open(input); !r) {
                return failure(r.message());
            }
        }
        const QString base = base_name_to_first_dot(input);
        const QString folder = data_split_folder(input);
        const QFileInfo folder_info(folder);
        QStringList stale;
        if (folder_info.exists()) {
            if (!ctx.ask_yes_no(QStringLiteral("Split Files from ") + base +
                                QStringLiteral(" Folder already exists. Overwrite ?"))) {
                return QString();
            }
            if (!folder_info.isDir()) {
                return failure(QStringLiteral("Split Files from ") + base +
                               QStringLiteral(" is a file, not a folder: rename or remove it first."));
            }
            // The pieces of an earlier split that are not made again are removed: never in a folder of the
            // user's that a link of this name leads to.
            if (folder_info.isSymLink()) {
                return failure(QStringLiteral("Split Files from ") + base + QStringLiteral(" is a link to ") +
                               QDir::toNativeSeparators(folder_info.symLinkTarget()) +
                               QStringLiteral(", not a folder: rename or remove it first."));
            }
            // A piece is told by its name as it stands, never by a pattern: "*", "?" or "[" in the input's
            // name must not take in other files of the folder.
            const QString prefix = base + QLatin1Char('_');
            const QFileInfoList earlier =
                QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QFileInfo& f : earlier) {
                const QString name = f.fileName();
                if (name.startsWith(prefix) && name.endsWith(QStringLiteral(".txt")) &&
                    name.size() >= prefix.size() + 4) {
                    stale << f.absoluteFilePath();
                }
            }
        } else if (auto r = ctx.outputs().replace_folder(folder); !r) {
            // A new folder is made as the pieces' folder of the writer: it appears only with all of them,
            // and a run that fails leaves none.
            return failure(r.message());
        }
        const long long n = whole_long(read_number_with_exponent(s.per_file), 1000000000LL);
        QSet<QString> used;
        long long pieces = 0;
        while (!in.at_end()) {
            const QString first = in.next();
            QString tag = s.include_start ? piece_tag(first) : QString();
            if (tag.isEmpty()) {
                tag = QString::number(pieces + 1).rightJustified(3, QLatin1Char('0'));
            }
            QString name = base + QLatin1Char('_') + tag + QStringLiteral(".txt");
            for (int k = 2; used.contains(name.toLower()); ++k) {
                name = base + QLatin1Char('_') + tag + QLatin1Char('_') + QString::number(k) +
                       QStringLiteral(".txt");
            }
            used.insert(name.toLower());
            const auto path = child_path(folder, name);
            if (!path) {
                return failure(path.message());
            }
            text_output out;
            if (auto r = out.start(ctx.outputs(), path.value()); !r) {
                return failure(r.message());
            }
            if (!heading.isEmpty()) {
                out.write(heading);
                out.line_end();
            }
            out.record(first);
            for (long long i = 2; i <= n && !in.at_end() && !ctx.cancelled(); ++i) {
                out.record(in.next());
            }
            if (ctx.cancelled()) {
                return job_stopped();
            }
            if (auto r = out.finish(); !r) {
                return failure(r.message());
            }
            ++pieces;
            ctx.progress(pieces, 0, QStringLiteral("Splitting."));
        }
        if (in.failed()) {
            return failure(in.failure_message());
        }
        // The earlier pieces go only once the new ones are in place: a split that fails at the end (a
        // rename, an input that changed while it was read) leaves the earlier split as it was.
        if (!stale.isEmpty()) {
            if (auto unchanged = ctx.outputs().check_inputs(); !unchanged) {
                return failure(unchanged.message());
            }
            if (auto published = ctx.finish_item(); !published) {
                return failure(published.message());
            }
        }
        for (const QString& old : stale) {
            if (!used.contains(QFileInfo(old).fileName().toLower()) && !QFile::remove(old)) {
                return failure(QStringLiteral("Unable to remove ") + QFileInfo(old).fileName() +
                               QStringLiteral(" of the earlier split."));
            }
        }
        return file_name_of(input) + QStringLiteral(" split into ") + QString::number(pieces) +
               QStringLiteral(" files.");
    };
    return j;
}

} // namespace mergix
