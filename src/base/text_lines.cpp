#include "base/text_lines.h"

#include "base/error_words.h"
#include "base/output_target.h"
#include "base/disk_sync.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <unistd.h>

namespace mergix {

text_file_read read_text_file(const QString& path) {
    text_file_read result;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return result;
    }
    result.exists = true;
    // A named pipe or a device would keep the open waiting, or the read going, for ever.
    if (not_a_file(path)) {
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return result;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    result.text = decoder.decode(bytes);
    result.undecodable = decoder.hasError();
    result.ok = true;
    return result;
}

QString write_text_file(const QString& path, const QString& text, links link_rule) {
    if (const QString why = output_refusal(path, link_rule == links::followed); !why.isEmpty()) {
        return why;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return error_words_of_text(file.errorString());
    }
    keep_owner(file.handle(), path);
    // Written straight to the temporary file's descriptor, so that the errno of a failed write is kept: a
    // write that QSaveFile buffers fails with no reason told ("Unknown error").
    if (const int error = write_whole(file.handle(), text.toUtf8()); error != 0) {
        file.cancelWriting();
        return error_words(error);
    }
    return commit_durably(file, path);
}

QString commit_durably(QSaveFile& file, const QString& path) {
    // QSaveFile syncs the file before its rename, but passes over a sync that fails: the file is put on
    // the disk here, and the rename, once made, in its folder.
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return error_words(error);
    }
    if (!file.commit()) {
        return error_words_of_text(file.errorString());
    }
    // A file of the program's own may lie behind a link: its folder is the one that took the rename.
    const QFileInfo written(path);
    const QString folder =
        written.canonicalPath().isEmpty() ? written.absolutePath() : written.canonicalPath();
    if (const int error = sync_folder(QFile::encodeName(folder).toStdString()); error != 0) {
        return error_words(error);
    }
    return QString();
}

int write_whole(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n == 0 || errno != EINTR) {
            return n == 0 ? EIO : errno;
        }
    }
    return 0;
}

} // namespace mergix
