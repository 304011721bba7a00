#include "base/output_target.h"

#include "base/error_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace mergix {

QString output_refusal(const QString& path, bool follow_link) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        return {};
    }
    if (S_ISLNK(st.st_mode)) {
        if (!follow_link) {
            return QStringLiteral("it is a link to ") +
                   QDir::toNativeSeparators(QFileInfo(path).symLinkTarget());
        }
        if (::stat(name.constData(), &st) != 0) {
            return {};
        }
    }
    return output_refusal_of(path, st.st_mode);
}

QString output_refusal_of(const QString& path, unsigned st_mode) {
    // A pipe or a device is not the user's document: renaming over its name would take it away from
    // whatever reads or writes it, and opening it could wait for ever.
    if (S_ISFIFO(st_mode) || S_ISCHR(st_mode) || S_ISBLK(st_mode) || S_ISSOCK(st_mode)) {
        return not_a_file_words();
    }
    // A file that grants no one the right to write it was made read-only on purpose, also where the user
    // (the administrator) could write it all the same.
    if (S_ISREG(st_mode) &&
        ((st_mode & 0222) == 0 || ::access(QFile::encodeName(path).constData(), W_OK) != 0)) {
        return QStringLiteral("the file is read-only");
    }
    return {};
}

void keep_owner(int fd, const QString& path) {
    struct stat replaced {};
    struct stat made {};
    if (::stat(QFile::encodeName(path).constData(), &replaced) != 0 || !S_ISREG(replaced.st_mode) ||
        ::fstat(fd, &made) != 0) {
        return;
    }
    if (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) {
        if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
            static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));
        }
    }
    // After the owner, which may clear the set-user and set-group bits.
    static_cast<void>(::fchmod(fd, replaced.st_mode & 07777));
}

} // namespace mergix
