// Reading and writing the data tools' text files one line at a time.
//
// A file is read in the encoding its byte-order mark names (UTF-16 after an FF FE or FE FF mark, UTF-8
// otherwise), as the designer's data reader reads it; the mark itself is no text. A file that begins as
// UTF-16 text without the mark (a byte and a NUL, twice) is refused, since read as UTF-8 it would be NULs.
// Lines end at CR LF, LF or a lone CR; a line end at the very end of a file starts no further line, and an
// empty file has no lines. Written files are UTF-8 without a byte-order mark, with CR LF between records and
// none after the last. Both sides stream: a file of any length takes some hundred kilobytes of memory.
#pragma once

#include "base/result.h"
#include "data/data_text_input.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace mergix {

class output_writer;

class line_reader {
public:
    // Opens `path`; fails with a message naming the file when it cannot be read.
    result<void> open(const QString& path);

    // True when no line is left (also when the file could not be opened, or a read failed).
    bool at_end();

    // The next line without its line end; empty at the end.
    QString next();

    // True once a read from the file failed, or a line read so far held bytes that are no text in the
    // file's encoding (they would come out as U+FFFD and the data be changed without a word).
    bool failed() const;

    // Why the file could not be read, for the tool's message: "Unable to read names.txt." or "Line 3 of
    // names.txt holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again."; empty
    // while nothing failed.
    QString failure_message() const;

    const QString& path() const { return path_; }

private:
    data_text_input input_;
    QString path_;
    QString encoding_;
    QString problem_; // why the file is not read, when it is no text this reader can read at all
    bool failed_ = false;
};

// A text file written through the tool frame's output writer: it appears under its name only when the job
// publishes it, so a failed run never leaves half a file.
class text_output {
public:
    text_output() = default;
    ~text_output();
    text_output(const text_output&) = delete;
    text_output& operator=(const text_output&) = delete;

    // Begins `path` in `writer`.
    result<void> start(output_writer& writer, const QString& path);

    // Writes `text` as it is.
    void write(const QString& text);
    void write_bytes(const QByteArray& bytes);
    // CR LF.
    void line_end();
    // A record: a line end before it unless it is the first record of the file.
    void record(const QString& text);
    // Whether a record was written.
    bool has_records() const { return records_ > 0; }
    // True once a write failed (a full disk): nothing more can make the file whole.
    bool failed() const { return failed_; }

    // Flushes and commits the file; fails with a message naming it, and saying why ("Unable to write
    // out.txt: the disk is full."), when anything could not be written.
    result<void> finish();

    const QString& path() const { return path_; }

private:
    void flush_buffer();

    output_writer* writer_ = nullptr;
    QString path_;
    int fd_ = -1; // the output's temporary file
    QByteArray buffer_;
    long long records_ = 0;
    bool failed_ = false;
    int error_ = 0; // the errno of the first write that failed
};

class text_output;

// Copies the whole text of the file at `path` into `out`: a UTF-16 file as its text (without the mark) in
// UTF-8, any other file byte for byte, but for a leading UTF-8 mark when `keep_utf8_mark` is false (the
// text of a file that goes after another one). Fails with "Unable to read <name>." when the file cannot be
// read, with "Line 3 of <name> holds bytes that are no UTF-8 text; ..." (line_reader's words) when a file
// without the UTF-16 mark is no UTF-8 text, and with job_stopped() when `stopped` (asked before each chunk)
// says the job is being stopped.
result<void> copy_text_file(const QString& path, text_output& out, const std::function<bool()>& stopped = {},
                            bool keep_utf8_mark = true);

// The file name up to its first "." (the whole name when it has none): "list.2024.txt" gives "list".
QString base_name_to_first_dot(const QString& path);

// The name of `path` without its folder.
QString file_name_of(const QString& path);

// "Unable to write <name>: <why>.", the reason in the words of failure_words.h (error_words); "Unable to
// write <name>." when `error` is 0.
QString unable_to_write(const QString& path, int error);

// "Unable to read <name>.": the message of a file that could not be opened or read to its end.
QString unable_to_read(const QString& path);

// True when `text` is empty once white space is removed at both ends.
bool is_blank(const QString& text);

} // namespace mergix
