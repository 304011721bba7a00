#include "uninstall/uninstall_folder.h"

#include "base/data_folder.h"
#include "base/error_words.h"
#include "base/message_text.h"
#include "base/spot_file.h"
#include "base/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folder's owner as the system names it ("ann"), the number when it has no name.
QString user_name(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return QString::number(uid);
}

// Every home folder the system knows (this user's first), each as its canonical path.
QStringList home_folders() {
    QStringList homes{QDir(QDir::homePath()).canonicalPath()};
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        const QString home = QDir(QFile::decodeName(entry->pw_dir)).canonicalPath();
        if (!home.isEmpty() && !homes.contains(home)) {
            homes << home;
        }
    }
    ::endpwent();
    return homes;
}

// Why the folder is plainly not the program's own (the words after "its data folder X is"), empty when it
// may be: the root folder, a home folder or one that holds one, or a folder of another user.
QString foreign_folder_reason(const QString& folder) {
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical == QDir::rootPath()) {
        return QStringLiteral("the root folder");
    }
    for (const QString& home : home_folders()) {
        if (home == canonical) {
            return QStringLiteral("a home folder");
        }
        if (home.startsWith(canonical + QLatin1Char('/'))) {
            return QStringLiteral("a folder that holds the home folder ") + shown(home);
        }
    }
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid != ::geteuid()) {
        return QStringLiteral("owned by another user (") + user_name(st.st_uid) + QLatin1Char(')');
    }
    return {};
}

// The lines of a file's text, or nothing when the file is not UTF-8 text of a size the program writes.
std::optional<QStringList> text_lines_of(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError() || text.contains(QChar(0))) {
        return std::nullopt;
    }
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

// A line "name:key:value" of a preset record.
bool is_preset_line(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(':'));
    return fields.size() >= 3 && !fields[0].isEmpty() && !fields[1].isEmpty();
}

// Whether the bytes of the data file `name` are in the form the program writes it: start_pdfo.pdf byte
// for byte; defaults.txt of its font, SQL and preset lines; spot.txt of colour lines "name|0-<CMYK>"
// (flag 0 or 1); pref.txt of one line of "key~value" items joined by "|"; description.txt of one line, the
// job and the plate description joined by "|"; defaults_not_saved.txt empty. A user's file of one of these
// names in any other form is not the program's.
bool written_by_program(const QString& name, const QByteArray& bytes) {
    if (name == QStringLiteral("start_pdfo.pdf")) {
        return bytes == start_pdf_bytes();
    }
    if (name == QStringLiteral("defaults_not_saved.txt")) {
        return bytes.isEmpty();
    }
    const std::optional<QStringList> lines = text_lines_of(bytes);
    if (!lines) {
        return false;
    }
    const auto all = [&lines](const auto& test) { return std::all_of(lines->begin(), lines->end(), test); };
    if (name == QStringLiteral("defaults.txt")) {
        return all([](const QString& line) {
            return line.startsWith(QStringLiteral("default_font~")) ||
                   line.startsWith(QStringLiteral("default_sql~")) || is_preset_line(line);
        });
    }
    if (name == QStringLiteral("spot.txt")) {
        return all([](const QString& line) {
            const spot_line spot = parse_spot_line(line);
            return line.contains(QLatin1Char('|')) &&
                   (spot.flag == QStringLiteral("0") || spot.flag == QStringLiteral("1"));
        });
    }
    if (lines->size() > 1) {
        return false;
    }
    const QString line = lines->value(0);
    if (name == QStringLiteral("pref.txt")) {
        static const QRegularExpression item(QStringLiteral("^[A-Za-z_]+~[^~|]*$"));
        const QStringList items = line.split(QLatin1Char('|'));
        return std::all_of(items.begin(), items.end(),
                           [](const QString& i) { return item.match(i).hasMatch(); });
    }
    return name == QStringLiteral("description.txt") && line.contains(QLatin1Char('|'));
}

// Whether the regular file at `path` is the program's data file `name`: this user's, no larger than the
// program writes one, and in its form.
bool is_program_file(const QString& path, const QString& name) {
    constexpr qint64 largest = 64 * 1024 * 1024;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || st.st_size > largest) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && written_by_program(name, file.readAll());
}

// A folder full of files still gives a message that fits the screen: a list names its first few.
constexpr qsizetype listed_names = 10;

QString listed(const QStringList& names) {
    return names_and_more(names, listed_names);
}

} // namespace

uninstall_report uninstall_data_folder(const QString& folder, const QString& product,
                                       const file_remover& remove) {
    uninstall_report r;
    r.result = uninstall_report::outcome::incomplete;
    const QString not_uninstalled = product + QStringLiteral(" was not uninstalled: ");
    if (const QString fault = data_folder_fault(); !fault.isEmpty()) {
        r.message = not_uninstalled + fault + QLatin1Char('.');
        return r;
    }
    const QFileInfo info(folder);
    const QString whole = shown(info.absoluteFilePath());
    if (info.isSymLink()) {
        r.message = not_uninstalled + QStringLiteral("its data folder ") + whole +
                    QStringLiteral(" is a link to ") + shown(info.symLinkTarget()) +
                    QStringLiteral(", which is left as it is.");
        return r;
    }
    if (!info.isDir()) {
        r.result = uninstall_report::outcome::not_found;
        r.message = product + QStringLiteral(" installation files not found.");
        return r;
    }
    if (const QString reason = foreign_folder_reason(folder); !reason.isEmpty()) {
        r.message = not_uninstalled + QStringLiteral("its data folder ") + whole + QStringLiteral(" is ") +
                    reason + QStringLiteral(", not a folder of its own. Nothing was removed.");
        return r;
    }

    const QDir dir(folder);
    QStringList failed_names;
    for (const QString& name : data_file_names()) {
        const QString path = dir.filePath(name);
        if (!is_program_file(path, name)) {
            continue; // not the program's file: listed with the rest below
        }
        QString error;
        if (remove ? remove(path, error) : remove_file(path, error)) {
            r.removed << name;
        } else {
            r.failed << name + QStringLiteral(" (") + error + QLatin1Char(')');
            failed_names << name;
        }
    }
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!failed_names.contains(entry)) {
            r.left << entry;
        }
    }

    const QString removed = listed(r.removed);
    if (r.failed.isEmpty() && r.left.isEmpty() && QDir().rmdir(folder) && !QFileInfo::exists(folder)) {
        r.result = uninstall_report::outcome::uninstalled;
        r.message = product + QStringLiteral(" Uninstalled.\nRemoved: ") +
                    (removed.isEmpty() ? QString() : removed + QStringLiteral(" and ")) +
                    QStringLiteral("the folder ") + whole + QLatin1Char('.');
        return r;
    }
    r.message =
        product + QStringLiteral(" was not completely uninstalled. Its data folder is kept:\n") + whole;
    if (!removed.isEmpty()) {
        r.message += QStringLiteral("\nRemoved: ") + removed;
    }
    if (!r.failed.isEmpty()) {
        r.message += QStringLiteral("\nCould not be removed: ") + listed(r.failed);
    }
    if (!r.left.isEmpty()) {
        r.message += QStringLiteral("\nNot written by ") + product + QStringLiteral(", left in place: ") +
                     listed(r.left);
    }
    if (r.failed.isEmpty() && r.left.isEmpty()) {
        r.message += QStringLiteral("\nThe folder itself could not be removed.");
    }
    return r;
}

} // namespace mergix
