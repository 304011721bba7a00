#include "uninstall/uninstall_folder.h"

#include "base/data_folder.h"
#include "base/error_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mergix {

namespace {

bool remove_file(const QString& path, QString& error) {
    QFile file(path);
    if (file.remove()) {
        return true;
    }
    error = error_words_of_text(file.errorString()); // "permission denied", as every failed write says
    return false;
}

} // namespace

uninstall_report uninstall_data_folder(const QString& folder, const QString& product,
                                       const file_remover& remove) {
    uninstall_report r;
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        r.result = uninstall_report::outcome::incomplete;
        r.message = product + QStringLiteral(" was not uninstalled: its data folder ") +
                    QDir::toNativeSeparators(folder) + QStringLiteral(" is a link to ") +
                    QDir::toNativeSeparators(info.symLinkTarget()) +
                    QStringLiteral(", which is left as it is.");
        return r;
    }
    if (!info.isDir()) {
        r.message = product + QStringLiteral(" installation files not found.");
        return r;
    }

    const QDir dir(folder);
    for (const QString& name : data_file_names()) {
        const QFileInfo file(dir.filePath(name));
        if (file.isSymLink() || !file.isFile()) {
            continue; // not the program's file: listed with the rest below
        }
        QString error;
        if (remove ? remove(file.filePath(), error) : remove_file(file.filePath(), error)) {
            r.removed << name;
        } else {
            r.failed << name + QStringLiteral(" (") + error + QLatin1Char(')');
        }
    }
    const QStringList failed_names = [&r] {
        QStringList names;
        for (const QString& f : r.failed) {
            names << f.section(QStringLiteral(" ("), 0, 0);
        }
        return names;
    }();
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!failed_names.contains(entry)) {
            r.left << entry;
        }
    }

    bool folder_removed = false;
    if (r.failed.isEmpty() && r.left.isEmpty()) {
        folder_removed = QDir().rmdir(folder) && !QFileInfo::exists(folder);
    }
    if (folder_removed) {
        r.result = uninstall_report::outcome::uninstalled;
        r.message = product + QStringLiteral(" Uninstalled.");
        return r;
    }
    r.result = uninstall_report::outcome::incomplete;
    r.message = product + QStringLiteral(" was not completely uninstalled. Its data folder is kept:\n") +
                QDir::toNativeSeparators(folder);
    if (!r.failed.isEmpty()) {
        r.message += QStringLiteral("\nCould not be removed: ") + r.failed.join(QStringLiteral(", "));
    }
    if (!r.left.isEmpty()) {
        r.message += QStringLiteral("\nNot written by ") + product + QStringLiteral(", left in place: ") +
                     r.left.join(QStringLiteral(", "));
    }
    if (r.failed.isEmpty() && r.left.isEmpty()) {
        r.message += QStringLiteral("\nThe folder itself could not be removed.");
    }
    return r;
}

} // namespace mergix
