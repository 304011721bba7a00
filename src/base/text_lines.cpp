#include "base/text_lines.h"

#include "base/error_words.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mergix {

text_file_read read_text_file(const QString& path) {
    text_file_read result;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return result;
    }
    result.exists = true;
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
    result.text = QString::fromUtf8(bytes);
    result.ok = true;
    return result;
}

QString write_text_file(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return error_words_of_text(file.errorString());
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return error_words_of_text(reason);
    }
    if (!file.commit()) {
        return error_words_of_text(file.errorString());
    }
    return QString();
}

} // namespace mergix
