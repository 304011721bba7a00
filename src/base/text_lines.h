// Reading and writing the program's small text files (defaults.txt, spot.txt, the exchange file).
//
// Their lines may end in CR LF, LF or a lone CR: a preset record keeps its lines joined by CR inside one
// written line, so every reader splits at all three (split_lines with final_line_end::ends_last_line).
#pragma once

#include <QString>

namespace mergix {

// The result of reading a whole text file.
struct text_file_read {
    bool exists = false; // false: no such file (nothing else is set)
    bool ok = false;     // the file exists and was read
    QString text;        // its contents as UTF-8 text
};

text_file_read read_text_file(const QString& path);

// Writes `text` as UTF-8 (no byte-order mark) through a temporary file that replaces `path` only once it
// is complete, so a failed write leaves the old file as it was. Empty on success, else the reason in the
// words of error_words ("the disk is full").
QString write_text_file(const QString& path, const QString& text);

} // namespace mergix
