#include "base/output_target.h"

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
    // A pipe or a device is not the user's document: renaming over its name would take it away from
    // whatever reads or writes it, and opening it could wait for ever.
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) {
        return QStringLiteral("it is a pipe or a device, not a file");
    }
    // A file that grants no one the right to write it was made read-only on purpose, also where the user
    // (the administrator) could write it all the same.
    if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0)) {
        return QStringLiteral("the file is read-only");
    }
    return {};
}

} // namespace mergix
