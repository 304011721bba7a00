#include "datatools/data_text.h"

#include "print/output_writer.h"

#include <QFileInfo>

namespace mergix {

namespace {
constexpr qsizetype chunk_size = 64 * 1024;
} // namespace

result<void> line_reader::open(const QString& path) {
    path_ = path;
    file_.close();
    file_.setFileName(path);
    buffer_.clear();
    pos_ = 0;
    eof_ = false;
    failed_ = false;
    if (!file_.open(QIODevice::ReadOnly)) {
        failed_ = true;
        eof_ = true;
        return failure(unable_to_read(path));
    }
    return {};
}

bool line_reader::fill() {
    if (eof_) {
        return false;
    }
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray more = file_.read(chunk_size);
    if (more.isEmpty()) {
        if (file_.error() != QFileDevice::NoError) {
            failed_ = true;
        }
        eof_ = true;
        file_.close();
        return false;
    }
    buffer_.append(more);
    return true;
}

bool line_reader::at_end() {
    while (pos_ >= buffer_.size()) {
        if (!fill()) {
            return true;
        }
    }
    return false;
}

QString line_reader::next() {
    if (at_end()) {
        return {};
    }
    qsizetype scan = pos_;
    for (;;) {
        while (scan < buffer_.size() && buffer_[scan] != '\r' && buffer_[scan] != '\n') {
            ++scan;
        }
        if (scan < buffer_.size()) {
            break;
        }
        const qsizetype offset = scan - pos_;
        if (!fill()) {
            QString line = QString::fromUtf8(buffer_.constData() + pos_, buffer_.size() - pos_);
            pos_ = buffer_.size();
            return line;
        }
        scan = pos_ + offset;
    }
    QString line = QString::fromUtf8(buffer_.constData() + pos_, scan - pos_);
    const bool cr = buffer_[scan] == '\r';
    pos_ = scan + 1;
    if (cr) {
        if (pos_ >= buffer_.size()) {
            fill();
        }
        if (pos_ < buffer_.size() && buffer_[pos_] == '\n') {
            ++pos_;
        }
    }
    return line;
}

text_output::~text_output() {
    file_.close();
}

result<void> text_output::start(output_writer& writer, const QString& path) {
    writer_ = &writer;
    path_ = path;
    records_ = 0;
    failed_ = false;
    buffer_.clear();
    const auto temp = writer.begin(path);
    if (!temp) {
        return failure(temp.message());
    }
    file_.setFileName(temp.value());
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        writer.discard(path);
        return failure(QStringLiteral("Unable to create ") + file_name_of(path) + QStringLiteral("."));
    }
    return {};
}

void text_output::flush_buffer() {
    if (!buffer_.isEmpty()) {
        if (file_.write(buffer_) != buffer_.size()) {
            failed_ = true;
        }
        buffer_.clear();
    }
}

void text_output::write(const QString& text) {
    buffer_.append(text.toUtf8());
    if (buffer_.size() >= chunk_size) {
        flush_buffer();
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
    const bool flushed = file_.flush();
    file_.close();
    if (failed_ || !flushed || file_.error() != QFileDevice::NoError) {
        writer_->discard(path_);
        return failure(QStringLiteral("Unable to write ") + file_name_of(path_) + QStringLiteral("."));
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

QString unable_to_read(const QString& path) {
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
