// The converter's texts as files: reading a file in one of the four file encodings, the bytes a converted
// text is saved as, and the name proposed for it.
//
// File encodings: "MacRoman" (Mac OS Roman), "WindowsLatin1" (code page 1252), "UTF16" (written
// little-endian after a byte-order mark; read in the order its byte-order mark gives, little-endian without
// one) and "UTF8" (no byte-order mark). Letter case of the names is ignored.
//
// TAM text is bytes, one glyph code each. On screen each byte is the character that a TAM font's
// code-page-1252 character map draws with that glyph (tam_view), so the text on screen and the bytes
// convert into each other without loss (tam_bytes).
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace mergix {

// `bytes` read as text in `encoding`. Bytes the encoding does not define become U+FFFD, and `lossy` (when
// given) tells whether any did; a byte-order mark is not part of the text.
QString decode_file_text(const QByteArray& bytes, const QString& encoding, bool* lossy = nullptr);

// Why `bytes` may not be in `encoding` though every byte of them reads in it (a Latin-1 file read as UTF-16
// gives whole characters, most of them of scripts no Tamil text holds): empty when they read as text in
// it; else the words after "<file> does not read as <encoding> text", naming the encoding the bytes read
// in when that is plain: "; it reads as UTF16 text (its byte-order mark, or a NUL in every other byte)",
// "; it reads as UTF8 text", or "; it may be in another encoding". For UTF-16 without a byte-order mark
// more than a quarter of the characters must lie outside Latin, Tamil, punctuation, currency signs and
// the private-use area the TACE text is written in; for the single-byte encodings and UTF-8 the file must
// not look like UTF-16, and for the single-byte ones not be UTF-8 with a character past ASCII.
QString encoding_doubt(const QByteArray& bytes, const QString& encoding);

// The bytes of `text` in `encoding`. Fails, naming the count, when the encoding cannot carry every
// character.
result<QByteArray> encode_file_text(const QString& text, const QString& encoding);

// TAM bytes as the screen shows them, and back. tam_bytes fails for a character that stands for no byte.
QString tam_view(const QByteArray& bytes);
result<QByteArray> tam_bytes(const QString& text);

// What saving writes for the output text on screen: for "TAM" the glyph codes themselves under "MacRoman"
// and "WindowsLatin1" and the screen text as UTF-16 or UTF-8 under the others; for "TACE" the text in the
// file encoding.
result<QByteArray> converted_file_bytes(const QString& screen_text, const QString& target,
                                        const QString& out_file_encoding);

// The name proposed for the saved file: the input file's name without its extension (or "output" when
// `input_file` is empty), "_", the target and the file encoding in lower case, ".txt".
QString proposed_output_name(const QString& input_file, const QString& target,
                             const QString& out_file_encoding);

// Writes `bytes` to `path` through a temporary file, so a failed save leaves any earlier file whole.
result<void> save_file_bytes(const QString& path, const QByteArray& bytes);

// The whole file, or the message that says why it cannot be read.
result<QByteArray> read_file_bytes(const QString& path);

} // namespace mergix
