#include "data/data_text_input.h"

#include "base/error_words.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace mergix {

namespace {

// The 256 characters of a single-byte encoding, taken from the C library's converter once.
std::array<char16_t, 256> single_byte_table(const char* iconv_name) {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 128; ++b) {
        table[b] = char16_t(b);
    }
    iconv_t cd = iconv_open("UTF-16LE", iconv_name);
    for (int b = 128; b < 256; ++b) {
        table[b] = 0xFFFD;
        if (cd == iconv_t(-1)) {
            continue;
        }
        char in = char(b);
        char out[8] = {};
        char* in_ptr = &in;
        char* out_ptr = out;
        size_t in_left = 1;
        size_t out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != size_t(-1) && out_left == sizeof out - 2) {
            table[b] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
        }
    }
    if (cd != iconv_t(-1)) {
        iconv_close(cd);
    }
    return table;
}

const std::array<char16_t, 256>* table_for(const QString& encoding) {
    static const std::array<char16_t, 256> ascii = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[b] = b < 128 ? char16_t(b) : char16_t(0xFFFD);
        }
        return t;
    }();
    static const std::array<char16_t, 256> mac_roman = single_byte_table("MACINTOSH");
    static const std::array<char16_t, 256> cp1252 = single_byte_table("CP1252");
    if (encoding == QLatin1String("ASCII")) {
        return &ascii;
    }
    if (encoding == QLatin1String("MacRoman")) {
        return &mac_roman;
    }
    if (encoding == QLatin1String("WindowsLatin1")) {
        return &cp1252;
    }
    return nullptr;
}

std::unique_ptr<QStringDecoder> decoder_for(const QString& encoding) {
    if (encoding == QLatin1String("UTF16")) {
        return std::make_unique<QStringDecoder>(QStringConverter::Utf16);
    }
    return std::make_unique<QStringDecoder>(QStringConverter::Utf8);
}

} // namespace

bool ends_inside_utf8(QByteArrayView tail) {
    qsizetype i = tail.size();
    int continuation = 0;
    while (i > 0 && (uchar(tail[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) {
        return false;
    }
    const uchar lead = uchar(tail[i - 1]);
    const int needed = lead >= 0xC2 && lead <= 0xDF   ? 1
                       : lead >= 0xE0 && lead <= 0xEF ? 2
                       : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                      : 0;
    return continuation < needed;
}

bool unmarked_utf16_head(QByteArrayView head, bool big_endian) {
    if (head.size() < 4) {
        return false;
    }
    const auto zero = [&head](int i) { return head[i] == '\0'; };
    return big_endian ? zero(0) && zero(2) && !zero(1) && !zero(3)
                      : zero(1) && zero(3) && !zero(0) && !zero(2);
}

QStringList data_encoding_names() {
    return {QStringLiteral("UTF8"), QStringLiteral("UTF16"), QStringLiteral("ASCII"),
            QStringLiteral("MacRoman"), QStringLiteral("WindowsLatin1")};
}

bool is_data_encoding(const QString& name) {
    return data_encoding_names().contains(name);
}

QString decode_data_text(const QByteArray& bytes, const QString& encoding) {
    if (const auto* table = table_for(encoding)) {
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            out[i] = (*table)[uchar(bytes[i])];
        }
        return text;
    }
    auto decoder = decoder_for(encoding);
    return decoder->decode(bytes);
}

bool byte_order_marked(QByteArrayView head) {
    return marked_encoding(head) == QLatin1String("UTF16") ||
           (head.size() >= 3 && uchar(head[0]) == 0xEF && uchar(head[1]) == 0xBB && uchar(head[2]) == 0xBF);
}

QString marked_encoding(QByteArrayView head) {
    const bool utf16 = head.size() >= 2 && ((uchar(head[0]) == 0xFF && uchar(head[1]) == 0xFE) ||
                                            (uchar(head[0]) == 0xFE && uchar(head[1]) == 0xFF));
    return utf16 ? QStringLiteral("UTF16") : QStringLiteral("UTF8");
}

QString file_marked_encoding(const QString& path) {
    QFile file(path);
    const QByteArray head = open_for_reading(file).isEmpty() ? file.read(2) : QByteArray();
    return marked_encoding(QByteArrayView(head));
}

bool data_text_input::open(const QString& path, const QString& encoding, qsizetype block) {
    close();
    block_ = std::max<qsizetype>(block, 4);
    error_.clear();
    file_.setFileName(path);
    // A named pipe or a device is no data file: reading it could wait for ever.
    if (const QString why = open_for_reading(file_); !why.isEmpty()) {
        error_ = why;
        return false;
    }
    // A byte-order mark says what the file is, whatever the menu shows: UTF-16 read as UTF-8 would be
    // its letters with NULs between them.
    const QByteArray head = file_.peek(4);
    encoding_ = byte_order_marked(head) ? marked_encoding(head) : encoding;
    {
        unmarked_utf16_ = encoding_ == QLatin1String("UTF16")
                              ? unmarked_utf16_head(head, true)
                              : unmarked_utf16_head(head, false) || unmarked_utf16_head(head, true);
    }
    table_ = table_for(encoding_);
    decoder_ = table_ ? nullptr : decoder_for(encoding_);
    eof_ = false;
    origin_ = 0;
    undecodable_at_ = -1;
    lines_ = 0;
    first_undecodable_line_ = 0;
    bytes_read_ = 0;
    tail_.clear();
    return true;
}

void data_text_input::count_line(qsizetype end) {
    ++lines_;
    if (first_undecodable_line_ == 0 && undecodable_at_ >= 0 && undecodable_at_ < origin_ + end) {
        first_undecodable_line_ = lines_;
    }
}

void data_text_input::close() {
    if (file_.isOpen()) {
        file_.close();
    }
    buffer_.clear();
    pos_ = 0;
    scanned_ = 0;
    eof_ = true;
    decoder_.reset();
    table_ = nullptr;
    origin_ = 0;
    undecodable_at_ = -1;
    lines_ = 0;
    first_undecodable_line_ = 0;
}

void data_text_input::decode(const char* data, qsizetype size, bool last) {
    if (table_) {
        const qsizetype old = buffer_.size();
        buffer_.resize(old + size);
        char16_t* out = reinterpret_cast<char16_t*>(buffer_.data()) + old;
        for (qsizetype i = 0; i < size; ++i) {
            out[i] = (*table_)[uchar(data[i])];
        }
        if (undecodable_at_ < 0) {
            const qsizetype at = QStringView(buffer_).indexOf(QChar(0xFFFD), old);
            if (at >= 0) {
                undecodable_at_ = origin_ + at;
            }
        }
        return;
    }
    // Decoded straight into the buffer, without a text of its own for each block.
    const qsizetype old = buffer_.size();
    buffer_.resize(old + decoder_->requiredSpace(size));
    buffer_.truncate(decoder_->appendToBuffer(buffer_.data() + old, QByteArrayView(data, size)) -
                     buffer_.constData());
    if (undecodable_at_ < 0 && decoder_->hasError()) {
        const qsizetype at = QStringView(buffer_).indexOf(QChar(0xFFFD), old);
        undecodable_at_ = origin_ + (at >= 0 ? at : old);
    }
    bytes_read_ += size;
    tail_.append(data + std::max<qsizetype>(0, size - 3), std::min<qsizetype>(size, 3));
    tail_ = tail_.right(3);
    if (encoding_ == QLatin1String("UTF16")) {
        mark_unpaired_surrogates(old, last);
    }
    if (last) {
        buffer_ += decoder_->decode(QByteArrayView());
        // A character cut short at the very end of the file (half a UTF-16 unit, the first bytes of a UTF-8
        // sequence: a Latin-1 letter as the last byte) is no text: it reads as U+FFFD and is told like
        // any other, never dropped without a word.
        const bool cut = encoding_ == QLatin1String("UTF16") ? bytes_read_ % 2 != 0 : ends_inside_utf8(tail_);
        if (cut) {
            buffer_ += QChar(0xFFFD);
            if (undecodable_at_ < 0) {
                undecodable_at_ = origin_ + buffer_.size() - 1;
            }
        }
        decoder_->resetState();
    }
}

// UTF-16 decoding passes a surrogate without its partner on as it is, which no text can hold (written as
// UTF-8 it would be changed without a word): each such one from `from` on reads as U+FFFD and is told. A
// high surrogate at the end of the buffer waits for the next block, unless this is the last.
void data_text_input::mark_unpaired_surrogates(qsizetype from, bool last) {
    QChar* chars = buffer_.data();
    const qsizetype size = buffer_.size();
    if (from > 0 && chars[from - 1].isHighSurrogate()) {
        --from; // waited for this block
    }
    for (qsizetype i = from; i < size; ++i) {
        if (chars[i].isHighSurrogate()) {
            if (i + 1 < size && chars[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (i + 1 == size && !last) {
                return;
            }
        } else if (!chars[i].isLowSurrogate()) {
            continue;
        }
        chars[i] = QChar(0xFFFD);
        if (undecodable_at_ < 0 || origin_ + i < undecodable_at_) {
            undecodable_at_ = origin_ + i;
        }
    }
}

// Appends the next block to the buffer; false when the file has nothing more.
bool data_text_input::fill() {
    if (eof_) {
        return false;
    }
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        origin_ += pos_;
        scanned_ -= pos_;
        pos_ = 0;
    }
    QByteArray block(block_, Qt::Uninitialized);
    const qint64 got = file_.read(block.data(), block.size());
    if (got < 0) {
        error_ = file_.errorString();
        eof_ = true;
        return false;
    }
    const bool last = got < block.size() && file_.atEnd();
    decode(block.constData(), got, last || got == 0);
    if (got == 0 || last) {
        eof_ = true;
    }
    return true;
}

bool data_text_input::read_line(QStringView& line) {
    for (;;) {
        const qsizetype size = buffer_.size();
        const QChar* chars = buffer_.constData();
        // A line longer than a block is looked through once: the search goes on where the last one ended.
        qsizetype i = std::max(pos_, scanned_);
        for (; i < size; ++i) {
            const char16_t c = chars[i].unicode();
            if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && i + 1 == size && !eof_) {
                    break; // an LF may follow in the next block
                }
                line = QStringView(chars + pos_, i - pos_);
                count_line(i);
                pos_ = i + 1;
                if (c == u'\r' && pos_ < size && chars[pos_] == u'\n') {
                    ++pos_;
                }
                scanned_ = pos_;
                return true;
            }
        }
        scanned_ = i;
        if (eof_) {
            if (pos_ < buffer_.size()) {
                line = QStringView(buffer_.constData() + pos_, buffer_.size() - pos_);
                count_line(buffer_.size());
                pos_ = buffer_.size();
                return true;
            }
            return false;
        }
        fill();
    }
}

bool data_text_input::read_line(QString& line) {
    QStringView view;
    if (!read_line(view)) {
        line.clear();
        return false;
    }
    // A line longer than a block is most of the buffer: the buffer becomes the line, and only what follows
    // the line is copied into a new one.
    if (view.constData() == buffer_.constData() && view.size() > block_) {
        QString rest = QStringView(buffer_).mid(pos_).toString();
        line = std::move(buffer_);
        line.truncate(view.size());
        buffer_ = std::move(rest);
        origin_ += pos_;
        scanned_ -= pos_;
        pos_ = 0;
        return true;
    }
    line = view.toString();
    return true;
}

bool data_text_input::at_end() {
    while (pos_ >= buffer_.size()) {
        if (!fill()) {
            return true;
        }
    }
    return false;
}

} // namespace mergix
