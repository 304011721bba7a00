#include "print/failure_words.h"

#include "pdf/status.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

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

// The engine names a failed system call by its error text after the last ": " of its detail, after the file
// it failed on (which may be a temporary one).
QString reason_of(const std::string& detail) {
    const auto colon = detail.rfind(": ");
    const std::string text = colon == std::string::npos ? detail : detail.substr(colon + 2);
    for (const error_text& e : known_errors) {
        if (text == std::strerror(e.error)) {
            return QString::fromLatin1(e.words);
        }
    }
    return {};
}

} // namespace

QString error_words(int error) {
    for (const error_text& e : known_errors) {
        if (e.error == error) {
            return QString::fromLatin1(e.words);
        }
    }
    return QString::fromLocal8Bit(std::strerror(error)).toLower();
}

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
    case pdf::Code::page_out_of_range:
    case pdf::Code::no_page:
        return QStringLiteral("the page does not exist");
    case pdf::Code::output_is_input:
        return QStringLiteral("it is one of the input files");
    case pdf::Code::font_not_found:
        return QStringLiteral("the font is not installed");
    case pdf::Code::font_not_embeddable:
        return QStringLiteral("the font may not be embedded");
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
    default:
        return QStringLiteral("the PDF could not be made");
    }
}

} // namespace mergix
