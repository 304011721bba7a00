// Reading text files line by line in the encodings a data file may use.
//
// The encodings are named as the designer's encoding menus name them: "UTF8", "UTF16", "ASCII", "MacRoman"
// and "WindowsLatin1" (code page 1252). A line ends at LF, CR LF or a lone CR; the line handed out holds no
// line-end characters. The file is read and decoded in blocks, so memory does not grow with its size.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>

namespace mergix {

// The encodings in menu order.
QStringList data_encoding_names();

// Whether `name` is one of the five encodings.
bool is_data_encoding(const QString& name);

// `bytes` decoded as `encoding`. UTF-8 and UTF-16 skip a leading byte-order mark; UTF-16 without one is read
// little-endian. Bytes that the encoding does not define become U+FFFD. An unknown encoding name reads as
// UTF-8.
QString decode_data_text(const QByteArray& bytes, const QString& encoding);

// Whether `tail`, the last bytes of a UTF-8 text (three are enough), ends inside a sequence: a lead byte
// whose continuation bytes are not all there.
bool ends_inside_utf8(QByteArrayView tail);

// Whether a text's first bytes are a byte-order mark (UTF-8 or UTF-16). A data file that begins with one is
// read in the encoding of its mark, whatever encoding is chosen.
bool byte_order_marked(QByteArrayView head);

// The encoding that a text's first bytes name by their byte-order mark: "UTF16" for FF FE or FE FF, "UTF8"
// for any other start (the UTF-8 mark or none). The tools that offer no encoding menu read their text
// files in the encoding of the file's mark.
QString marked_encoding(QByteArrayView head);
// The same for the file at `path`; "UTF8" when it cannot be read (opening it then says why).
QString file_marked_encoding(const QString& path);

class data_text_input {
public:
    data_text_input() = default;
    data_text_input(const data_text_input&) = delete;
    data_text_input& operator=(const data_text_input&) = delete;

    // Opens the file, to be read in `encoding` or in that of its byte-order mark; false (with `error()` set)
    // when it cannot be opened. The file is read `block` bytes
    // at a time: a tool that keeps many files open at once reads them in smaller blocks.
    bool open(const QString& path, const QString& encoding, qsizetype block = 1 << 20);
    void close();

    // The next line, valid until the next call; false at the end of the file. A last line without a line end
    // is a line; the line end after the last line does not start another one.
    bool read_line(QStringView& line);
    bool read_line(QString& line);

    // True when no further line follows.
    bool at_end();

    // A read error met on the way (empty when none).
    const QString& error() const { return error_; }
    // The encoding the file is read in: the chosen one, or that of its byte-order mark.
    const QString& encoding() const { return encoding_; }

    // Whether the file begins as UTF-16 text without a byte-order mark (its first two characters each a
    // byte and a NUL, in either order) while it is read in another encoding, or, read as UTF-16, in the
    // other byte order than the little-endian one it is read in: its letters then come out as other
    // characters (or NULs), with no byte the encoding cannot read.
    bool unmarked_utf16() const { return unmarked_utf16_; }

    // The first line read (from 1) that holds bytes the encoding cannot read, which come out as U+FFFD;
    // 0 while none has.
    qsizetype first_undecodable_line() const { return first_undecodable_line_; }

private:
    bool fill();
    void decode(const char* data, qsizetype size, bool last);
    void mark_unpaired_surrogates(qsizetype from, bool last);
    // Counts a line that ends at `end` in buffer_.
    void count_line(qsizetype end);

    QFile file_;
    QString encoding_;
    std::unique_ptr<QStringDecoder> decoder_;
    const std::array<char16_t, 256>* table_ = nullptr; // single-byte encodings
    QString buffer_;
    qsizetype block_ = 1 << 20;
    qsizetype pos_ = 0;
    qsizetype scanned_ = 0; // buffer_ holds no line end from pos_ up to here
    bool eof_ = true;
    QString error_;
    qint64 origin_ = 0;          // the place in the decoded text of buffer_'s first character
    qint64 undecodable_at_ = -1; // the place of the first character that stands for undecodable bytes
    qsizetype lines_ = 0;        // lines read
    qsizetype first_undecodable_line_ = 0;
    qint64 bytes_read_ = 0; // bytes of the file decoded so far
    QByteArray tail_;       // the last bytes decoded (up to three), to find a character cut at the end
    bool unmarked_utf16_ = false;
};

// Whether a text that begins with `head` is UTF-16 without a byte-order mark: its first two characters each
// a byte and a NUL, little-endian (`big_endian` false) or big-endian.
bool unmarked_utf16_head(QByteArrayView head, bool big_endian);

} // namespace mergix
