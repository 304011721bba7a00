#include "base/error_words.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace mergix {

namespace {

struct error_text {
    int error;
    const char* words;
};

constexpr std::array<error_text, 12> known_errors{{
    {ENOSPC, "the disk is full"},
    {EDQUOT, "the disk quota is used up"},
    {EFBIG, "the file is too large"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {EROFS, "the disk is read-only"},
    {ENOENT, "the folder does not exist"},
    {ENOTDIR, "the folder does not exist"},
    {EISDIR, "a folder has that name"},
    {ENAMETOOLONG, "the name is too long"},
    {EIO, "the disk could not be read or written"},
    {EMFILE, "too many files are open"},
}};

} // namespace

QString error_words(int error) {
    for (const error_text& e : known_errors) {
        if (e.error == error) {
            return QString::fromLatin1(e.words);
        }
    }
    return QString::fromLocal8Bit(std::strerror(error)).toLower();
}

QString error_words_of_text(const QString& text) {
    // Qt's own text for a save (QSaveFile) over a folder, which it refuses before any system call.
    if (text == QLatin1String("Filename refers to a directory")) {
        return error_words(EISDIR);
    }
    // The text is mapped back to its error code through the two functions that make such texts from one:
    // Qt's (English for some codes, the C library's words for the rest) and the C library's, in the
    // system's language, whatever that is.
    for (const error_text& e : known_errors) {
        if (text == qt_error_string(e.error) || text == QString::fromLocal8Bit(std::strerror(e.error))) {
            return QString::fromLatin1(e.words);
        }
    }
    return text;
}

QString entry_error_words(int error, const QString& folder, const QString& name) {
    const QByteArray at = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (error == ENOSPC) {
        struct statvfs disk {};
        if (::statvfs(at.constData(), &disk) == 0 && disk.f_files > 0 && disk.f_favail == 0) {
            return QStringLiteral("the disk can hold no more files (all its file entries are used), though "
                                  "room is left on it");
        }
    }
    struct stat st {};
    if ((error == ENOENT || error == EINVAL) && ::stat(at.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || QStringLiteral("\"*:<>?\\|").contains(c)) {
                const QString shown = c.unicode() < 0x20 ? QStringLiteral("a control character")
                                                         : QLatin1Char('"') + c + QLatin1Char('"');
                return QStringLiteral("the disk does not take ") + shown + QStringLiteral(" in a file name");
            }
        }
    }
    return error_words(error);
}

bool is_memory_shortage(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return true;
    }
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    return system != nullptr && system->code() == std::errc::resource_unavailable_try_again;
}

QString vanished_folder_words(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir()) {
        return {};
    }
    // Up to the last folder that is there: the one below it is the folder that went.
    for (QString up = QFileInfo(folder).absolutePath(); up != folder && !QFileInfo(up).isDir();
         up = QFileInfo(up).absolutePath()) {
        folder = up;
    }
    return QStringLiteral("its folder ") + QFileInfo(folder).fileName() +
           QStringLiteral(" is no longer there");
}

bool not_a_file(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

QString not_a_file_words() {
    return QStringLiteral("it is a pipe or a device, not a file");
}

QString open_for_reading(QFile& file) {
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return error_words(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return S_ISDIR(st.st_mode) ? error_words(EISDIR)
               : st.st_mode != 0   ? not_a_file_words()
                                   : error_words(error);
    }
    // A file's reads do not block; the flag is cleared all the same, for what reads it after.
    static_cast<void>(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK));
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return error_words_of_text(file.errorString());
    }
    return {};
}

} // namespace mergix
