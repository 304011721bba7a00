#include "base/text_lines.h"

#include "base/disk_sync.h"
#include "base/error_words.h"
#include "base/output_target.h"
#include "base/text_helpers.h"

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
    QFile file(path);
    if (!open_for_reading(file).isEmpty()) {
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return result;
    }
    return decode_text_file(bytes);
}

namespace {

bool utf16_marked(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Whether `bytes` are UTF-8 text: they decode and encode back to themselves (a decoder's error flag misses
// some bytes that are never UTF-8, such as F5 to FF).
bool utf8_round_trips(QByteArrayView bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The lines of `bytes` (split at CR LF, CR and LF, as split_lines splits text) that are no UTF-8 text,
// from 1.
QList<qsizetype> undecodable_utf8_lines(QByteArrayView bytes) {
    QList<qsizetype> lines;
    qsizetype line = 1;
    qsizetype from = 0;
    while (from <= bytes.size()) {
        qsizetype end = from;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        if (!utf8_round_trips(bytes.sliced(from, end - from))) {
            lines << line;
        }
        if (end == bytes.size()) {
            break;
        }
        from = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++line;
    }
    return lines;
}

} // namespace

text_file_read decode_text_file(const QByteArray& bytes) {
    text_file_read result;
    result.exists = true;
    result.ok = true;
    if (utf16_marked(bytes)) {
        result.utf16 = true;
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        result.text = decoder.decode(QByteArrayView(bytes).sliced(2));
        // A surrogate without its pair, or a byte cut off at the end, is no text; where the decoder found
        // such, it left U+FFFD.
        const bool replaced = decoder.hasError();
        const auto unpaired = [replaced](const QString& line) {
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                    ++i;
                } else if (line[i].isSurrogate() || (replaced && line[i] == QChar::ReplacementCharacter)) {
                    return true;
                }
            }
            return false;
        };
        result.undecodable = replaced || bytes.size() % 2 != 0 || unpaired(result.text);
        if (result.undecodable) {
            const QStringList lines = split_lines(result.text);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (unpaired(lines.at(i))) {
                    result.undecodable_lines << i + 1;
                }
            }
            if (result.undecodable_lines.isEmpty()) {
                result.undecodable_lines << lines.size();
            }
        }
        return result;
    }
    const QByteArrayView text =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    result.text = QString::fromUtf8(text);
    result.undecodable = !utf8_round_trips(text);
    if (result.undecodable) {
        result.undecodable_lines = undecodable_utf8_lines(text);
    }
    return result;
}

QString undecodable_line_words(const text_file_read& file, const QString& name) {
    if (!file.undecodable) {
        return {};
    }
    return QStringLiteral("Line ") + QString::number(file.undecodable_lines.value(0, 1)) +
           QStringLiteral(" of ") + name +
           QStringLiteral(" holds bytes that are no text (UTF-8, or UTF-16 after a byte-order mark)");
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
