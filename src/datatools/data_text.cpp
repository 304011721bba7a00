#include "datatools/data_text.h"

#include "base/error_words.h"
#include "base/text_lines.h"
#include "print/failure_words.h"
#include "print/job_runner.h"
#include "print/output_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace mergix {

namespace {
constexpr qsizetype chunk_size = 64 * 1024;
} // namespace

namespace {

// Whether a file that begins with `head` is UTF-16 text without its byte-order mark, which UTF-8 text never
// begins like.
bool unmarked_utf16(QByteArrayView head) {
    return unmarked_utf16_head(head, false) || unmarked_utf16_head(head, true);
}

QString unmarked_utf16_message(const QString& path) {
    return file_name_of(path) +
           QStringLiteral(" looks like UTF-16 text without its byte-order mark; save it as "
                          "UTF-8, or as UTF-16 with the mark, and try again.");
}

// The same for the file at `path`.
bool file_is_unmarked_utf16(const QString& path) {
    QFile file(path);
    return open_for_reading(file).isEmpty() && unmarked_utf16(QByteArrayView(file.read(4)));
}

} // namespace

result<void> line_reader::open(const QString& path) {
    path_ = path;
    problem_.clear();
    encoding_ = file_marked_encoding(path);
    failed_ = !input_.open(path, encoding_, chunk_size);
    if (failed_) {
        return failure(unable_to_read(path));
    }
    if (encoding_ != QLatin1String("UTF16") && file_is_unmarked_utf16(path)) {
        failed_ = true;
        problem_ = unmarked_utf16_message(path);
        return failure(problem_);
    }
    return {};
}

bool line_reader::at_end() {
    return input_.at_end();
}

QString line_reader::next() {
    QString line;
    input_.read_line(line);
    return line;
}

bool line_reader::failed() const {
    return failed_ || !input_.error().isEmpty() || input_.first_undecodable_line() > 0;
}

QString line_reader::failure_message() const {
    if (!problem_.isEmpty()) {
        return problem_;
    }
    if (failed_ || !input_.error().isEmpty()) {
        return unable_to_read(path_);
    }
    if (const qsizetype line = input_.first_undecodable_line(); line > 0) {
        return QStringLiteral("Line ") + QString::number(line) + QStringLiteral(" of ") +
               file_name_of(path_) + QStringLiteral(" holds bytes that are no ") +
               (encoding_ == QLatin1String("UTF16") ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8")) +
               QStringLiteral(" text; save it as UTF-8 or UTF-16 and try again.");
    }
    return {};
}

namespace {

// Line ends in `text`, a CR LF counted once, also when its CR ended the text before (`after_cr`).
qint64 count_line_ends(QStringView text, bool& after_cr) {
    qint64 ends = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            ends += after_cr ? 0 : 1;
        } else if (c == QLatin1Char('\r')) {
            ++ends;
        }
        after_cr = c == QLatin1Char('\r');
    }
    return ends;
}

QString no_utf8_text(const QString& path, qint64 line) {
    return QStringLiteral("Line ") + QString::number(line) + QStringLiteral(" of ") + file_name_of(path) +
           QStringLiteral(" holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again.");
}

} // namespace

result<void> copy_text_file(const QString& path, text_output& out, const std::function<bool()>& stopped,
                            bool keep_utf8_mark) {
    QFile in(path);
    if (!open_for_reading(in).isEmpty()) {
        return failure(unable_to_read(path));
    }
    std::optional<QStringDecoder> utf16;
    // The bytes copied as they are must be UTF-8 text, as the file written is: they are read through a
    // decoder only to find the first line that is not.
    QStringDecoder check(QStringConverter::Utf8);
    qint64 line_ends = 0;
    bool after_cr = false;
    QByteArray tail; // the last bytes copied
    for (bool first = true;; first = false) {
        if (stopped && stopped()) {
            return job_stopped();
        }
        const QByteArray chunk = in.read(chunk_size);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                return failure(unable_to_read(path));
            }
            // A sequence still open at the end is a character cut short.
            if (!utf16 && ends_inside_utf8(tail)) {
                return failure(no_utf8_text(path, line_ends + 1));
            }
            return {};
        }
        if (first && marked_encoding(QByteArrayView(chunk)) == QLatin1String("UTF16")) {
            utf16.emplace(QStringConverter::Utf16);
        } else if (first && unmarked_utf16(QByteArrayView(chunk))) {
            return failure(unmarked_utf16_message(path));
        }
        if (utf16) {
            out.write(utf16->decode(chunk));
            continue;
        }
        const QString text = check.decode(chunk);
        if (check.hasError()) {
            const qsizetype bad = text.indexOf(QChar(0xFFFD));
            return failure(no_utf8_text(
                path, line_ends + 1 + count_line_ends(QStringView(text).first(bad < 0 ? 0 : bad), after_cr)));
        }
        line_ends += count_line_ends(text, after_cr);
        tail = (tail + chunk.right(3)).right(3);
        if (first && !keep_utf8_mark && chunk.startsWith("\xEF\xBB\xBF")) {
            out.write_bytes(chunk.mid(3));
        } else {
            out.write_bytes(chunk);
        }
    }
}

text_output::~text_output() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

result<void> text_output::start(output_writer& writer, const QString& path) {
    writer_ = &writer;
    path_ = path;
    records_ = 0;
    failed_ = false;
    error_ = 0;
    buffer_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // The file is the new, empty one the writer made, never opened again (nor truncated, which on ext4
    // would have its closing start writing it out to the disk): a split of many pieces pays per piece
    // what awk does. The writer refuses a folder at the name as it begins the file, before any record.
    const auto fd = writer.begin_writing(path);
    if (!fd) {
        return failure(fd.message());
    }
    fd_ = fd.value();
    return {};
}

void text_output::flush_buffer() {
    if (!failed_) {
        if (const int error = write_whole(fd_, buffer_); error != 0) {
            error_ = error;
            failed_ = true;
        }
    }
    buffer_.clear();
}

void text_output::write(const QString& text) {
    // Encoded a stretch at a time, so that a record of any length takes no more than a stretch here.
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QChar* in = text.constData();
    for (qsizetype from = 0;;) {
        // Line ends go into the buffer unchecked: it is written out here, whatever the text's length.
        if (buffer_.size() >= chunk_size) {
            flush_buffer();
        }
        if (from == text.size()) {
            return;
        }
        qsizetype n = std::min(chunk_size, text.size() - from);
        if (from + n < text.size() && in[from + n - 1].isHighSurrogate()) {
            ++n; // a surrogate pair stays whole
        }
        const qsizetype at = buffer_.size();
        buffer_.resize(at + utf8.requiredSpace(n));
        char* const end = utf8.appendToBuffer(buffer_.data() + at, QStringView(in + from, n));
        buffer_.truncate(end - buffer_.constData());
        from += n;
    }
}

void text_output::write_bytes(const QByteArray& bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= chunk_size) {
        flush_buffer();
    }
}

void text_output::line_end() {
    buffer_.append("\r\n", 2);
}

void text_output::record(const QString& text) {
    if (records_ > 0) {
        line_end();
    }
    ++records_;
    write(text);
}

result<void> text_output::finish() {
    flush_buffer();
    if (fd_ >= 0 && ::close(fd_) != 0 && !failed_) {
        error_ = errno;
        failed_ = true;
    }
    fd_ = -1;
    if (failed_) {
        writer_->discard(path_);
        return failure(unable_to_write(path_, error_));
    }
    return writer_->commit(path_);
}

QString base_name_to_first_dot(const QString& path) {
    const QString name = file_name_of(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString file_name_of(const QString& path) {
    return QFileInfo(path).fileName();
}

QString unable_to_write(const QString& path, int error) {
    if (error == 0) {
        return QStringLiteral("Unable to write ") + file_name_of(path) + QStringLiteral(".");
    }
    return QStringLiteral("Unable to write ") + file_name_of(path) + QStringLiteral(": ") +
           error_words(error) + QStringLiteral(".");
}

QString unable_to_read(const QString& path) {
    // A pipe or a device is never opened, and is told as what it is.
    if (not_a_file(path) && !QFileInfo(path).isDir()) {
        return QStringLiteral("Unable to read ") + file_name_of(path) + QStringLiteral(": ") +
               not_a_file_words() + QLatin1Char('.');
    }
    return QStringLiteral("Unable to read ") + file_name_of(path) + QStringLiteral(".");
}

bool is_blank(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

} // namespace mergix
