#include "print/input_check.h"

#include "pdf/document.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace mergix {

result<pdf_input> open_pdf_input(pdf::Document& doc, const QString& path, const input_texts& texts) {
    const QString name = QFileInfo(path).fileName();
    // A named pipe or a device is no document: reading it could wait for ever for a writer.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))) {
        return failure(texts.not_a_file.arg(name));
    }
    const pdf::Result<pdf::ImportFile> file = doc.open_import_file(QFile::encodeName(path).toStdString());
    if (!file.ok()) {
        switch (file.status.code) {
        case pdf::Code::file_not_found:
            return failure(texts.missing.arg(name));
        case pdf::Code::not_a_pdf:
            return failure(texts.not_pdf.arg(name));
        case pdf::Code::password_required:
            return failure(texts.encrypted.arg(name));
        default:
            return failure(texts.unreadable.arg(name));
        }
    }
    const pdf::Result<int> pages = doc.import_page_count();
    if (!pages.ok() || pages.value < 1) {
        static_cast<void>(doc.close_import_file(file.value));
        return failure(pages.ok() ? texts.no_pages.arg(name) : texts.unreadable.arg(name));
    }
    return pdf_input{file.value, pages.value};
}

} // namespace mergix
