#include "print/input_check.h"

#include "base/error_words.h"
#include "pdf/document.h"
#include "pdf/memory_watch.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace mergix {

namespace {

// Why `path`, which the engine did not find as a file, cannot be read although a file may well be there: a
// folder of that name, a path past what the system takes, a name whose bytes are not UTF-8 (which has
// reached the program with those bytes replaced, so that it cannot name the file again); empty when
// nothing is there.
QString unreadable_name_words(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? error_words(EISDIR) : QString();
    }
    if (errno == ENAMETOOLONG) {
        return QStringLiteral("its path is longer than the system takes (%1 bytes)").arg(PATH_MAX);
    }
    if (path.contains(QChar::ReplacementCharacter)) {
        return QStringLiteral("its name holds bytes that are not UTF-8 text; rename the file");
    }
    return {};
}

} // namespace

result<pdf_input> open_pdf_input(pdf::Document& doc, const QString& path, const input_texts& texts) {
    const QString name = QFileInfo(path).fileName();
    // A named pipe or a device is no document: reading it could wait for ever for a writer.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))) {
        return failure(texts.not_a_file.arg(name));
    }
    const pdf::MemoryWatch memory;
    const pdf::Result<pdf::ImportFile> file = doc.open_import_file(QFile::encodeName(path).toStdString());
    if (!file.ok()) {
        if (memory.ran_out()) {
            return failure(texts.no_memory.arg(name));
        }
        switch (file.status.code) {
        case pdf::Code::file_not_found:
            if (const QString why = unreadable_name_words(path); !why.isEmpty()) {
                return failure(QStringLiteral("Unable to read ") + name + QStringLiteral(": ") + why +
                               QLatin1Char('.'));
            }
            return failure(texts.missing.arg(name));
        case pdf::Code::not_a_pdf:
            return failure(texts.not_pdf.arg(name));
        case pdf::Code::password_required:
            return failure(texts.encrypted.arg(name));
        case pdf::Code::stopped:
            return failure(texts.repair_too_long.arg(name));
        case pdf::Code::read_failed:
            return failure(texts.read_failed.arg(name));
        default:
            return failure(texts.unreadable.arg(name));
        }
    }
    const pdf::Result<int> pages = doc.import_page_count();
    if (memory.ran_out() || !pages.ok() || pages.value < 1) {
        static_cast<void>(doc.close_import_file(file.value));
        return failure(memory.ran_out() ? texts.no_memory.arg(name)
                       : pages.ok()     ? texts.no_pages.arg(name)
                                        : texts.unreadable.arg(name));
    }
    return pdf_input{file.value, pages.value};
}

} // namespace mergix
