/*
 * Turns failed engine results into wording for a message, working from the status code and, for
 * some codes, from the free-text detail beside it. The detail has no single meaning: it ends in a
 * system error text for a failed write, and is a font name, a remark or an input's path for
 * others, so each branch reads it in its own way. The phrases are lower-case clauses without a
 * full stop, which lets input_read_message set one after a file name and close the sentence
 * itself.
 */
#include "print/failure_words.h"

#include "pdf/status.h"

#include <QFileInfo>
#include <string>

namespace mergix {

namespace {

// The engine names a failed system call by its error text after the last ": " of its detail, after the file
// it failed on (which may be a temporary one).
QString reason_of(const std::string& detail) {
    // Searching from the end keeps a ": " inside the file name from cutting the text short:
    // "/tmp/a: b.pdf: No space left on device" leaves "No space left on device". Without any ": "
    // the whole detail is tried.
    const auto colon = detail.rfind(": ");
    const QString text =
        QString::fromStdString(colon == std::string::npos ? detail : detail.substr(colon + 2));
    const QString words = error_words_of_text(text);
    // Text that comes back unchanged counts as having no user wording, so the raw detail is
    // dropped and the caller falls back to its general phrase.
    return words == text ? QString() : words;
}

} // namespace

QString status_words(const pdf::Status& status) {
    switch (status.code) {
    case pdf::Code::write_failed: {
        const QString reason = reason_of(status.detail);
        return reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
    }
    case pdf::Code::file_not_found:
        return QStringLiteral("the file was not found");
    case pdf::Code::not_a_pdf:
        return QStringLiteral("it is not a PDF file");
    case pdf::Code::password_required:
        return QStringLiteral("it is protected by a password");
    case pdf::Code::damaged:
        return QStringLiteral("the file is damaged");
    case pdf::Code::stopped:
        return QStringLiteral("the file is damaged, and its repair was given up");
    case pdf::Code::file_changed:
        return QStringLiteral("the file changed while it was being read");
    case pdf::Code::read_failed:
        return QStringLiteral("the disk could not be read");
    case pdf::Code::page_out_of_range:
    case pdf::Code::no_page:
        return QStringLiteral("the page does not exist");
    case pdf::Code::output_is_input:
        return QStringLiteral("it is one of the input files");
    case pdf::Code::font_not_found:
        return QStringLiteral("the font is not installed");
    case pdf::Code::font_not_embeddable:
        return QStringLiteral("the font may not be embedded");
    case pdf::Code::font_damaged:
        return QStringLiteral("the font %1 is damaged").arg(QString::fromStdString(status.detail));
    case pdf::Code::image_unreadable:
        return QStringLiteral("the picture cannot be read");
    case pdf::Code::image_unsupported:
        return QStringLiteral("the picture's format is not supported");
    case pdf::Code::invalid_argument:
        return status.detail.empty() ? QStringLiteral("a value is out of range")
                                     : QStringLiteral("a value is out of range (") +
                                           QString::fromStdString(status.detail) + QStringLiteral(")");
    case pdf::Code::not_supported:
        return QStringLiteral("the PDF cannot be made so");
    // A code without a case of its own ends here, so a newly added one gets this general phrase
    // with no compiler warning.
    default:
        return QStringLiteral("the PDF could not be made");
    }
}

QString input_read_message(const pdf::Status& status) {
    // The empty result tells the caller that the failure was not one of reading an input; past
    // this point the detail is taken as that input's path.
    if (status.code != pdf::Code::file_changed && status.code != pdf::Code::read_failed) {
        return {};
    }
    const QString path = QString::fromStdString(status.detail);
    const QString name = QFileInfo(path).fileName();
    if (status.code == pdf::Code::file_changed) {
        // A missing folder explains more than a changed file would, so it is tried first and
        // replaces the usual phrase.
        if (const QString gone = vanished_folder_words(path); !gone.isEmpty()) {
            return QStringLiteral("Unable to read ") + name + QStringLiteral(": ") + gone + QLatin1Char('.');
        }
    }
    return QStringLiteral("Unable to read ") + name + QStringLiteral(": ") + status_words(status) +
           QLatin1Char('.');
}

} // namespace mergix
