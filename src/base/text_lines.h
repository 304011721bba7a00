// Reading and writing the program's small text files (defaults.txt, spot.txt, the exchange file).
//
// Their lines may end in CR LF, LF or a lone CR: a preset record keeps its lines joined by CR inside one
// written line, so every reader splits at all three (split_lines with final_line_end::ends_last_line).
#pragma once

#include <QString>

class QSaveFile;

namespace mergix {

// The result of reading a whole text file.
struct text_file_read {
    bool exists = false;      // false: no such file (nothing else is set)
    bool ok = false;          // the file exists and was read (never a named pipe or a device)
    QString text;             // its contents as UTF-8 text
    bool undecodable = false; // some bytes are no UTF-8 text: they read as U+FFFD
};

text_file_read read_text_file(const QString& path);

// Writes `text` as UTF-8 (no byte-order mark) through a temporary file that replaces `path` only once it
// is complete, so a failed write leaves the old file as it was. Empty on success, else the reason in the
// words of error_words ("the disk is full"). A read-only file is not replaced ("the file is read-only"). A
// file of the program's own (defaults.txt) may lie elsewhere behind a link, which is then written through;
// a file the user named (`links::refused`) is not written when its name is a link ("it is a link to ...").
enum class links { followed, refused };
QString write_text_file(const QString& path, const QString& text, links link_rule = links::followed);

// Puts the written `file`, whose final name is `path`, in place for good: synced, renamed over `path`, and
// the rename synced in its folder. Empty on success, else the reason in the words of error_words; a file
// the disk did not take leaves the earlier one as it was.
QString commit_durably(QSaveFile& file, const QString& path);

// Writes all of `bytes` to the open file `fd`, again after a short write; the errno of the write that failed,
// 0 when all is written. Qt's buffered writes can lose a failure at the last flush (QSaveFile then commits a
// file cut short at a size limit), so files that must say why go through this.
int write_whole(int fd, const QByteArray& bytes);

} // namespace mergix
