/*
 * Turns the converter's files into text and its texts back into bytes. Single-byte encodings run
 * through 256-entry tables, built with iconv on first use and shared from then on, while UTF-16
 * and UTF-8 go to Qt's converters. TAM text has a table of its own, reached through tam_view and
 * tam_bytes rather than by an encoding name. On the way in, read_file_bytes gives the bytes,
 * encoding_doubt judges whether they fit the chosen encoding and decode_file_text makes the text.
 * On the way out, converted_file_bytes picks the byte form and save_file_bytes stores it.
 */
#include "tamil/tamil_text_file.h"

#include "base/error_words.h"
#include "print/output_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <iconv.h>
#include <unordered_map>

namespace mergix {

namespace {

bool is(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// One single-byte code page: each byte's character (U+FFFD where the page defines none) and back.
struct code_page {
    std::array<char16_t, 256> to_unicode{};
    std::unordered_map<char16_t, char> from_unicode;

    explicit code_page(const char* iconv_name) {
        // When iconv does not know the name, the page still carries ASCII; bytes from 128 up then
        // stay U+FFFD and have no way back.
        iconv_t cd = iconv_open("UTF-16LE", iconv_name);
        for (int b = 0; b < 256; ++b) {
            to_unicode[b] = b < 128 ? char16_t(b) : char16_t(0xFFFD);
            if (b >= 128 && cd != iconv_t(-1)) {
                char in[1] = {char(b)};
                char out[4] = {};
                char* inp = in;
                char* outp = out;
                size_t in_left = 1;
                size_t out_left = sizeof out;
                // Returns the converter to its start state, so that a byte that failed leaves
                // nothing behind for the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // Of the four bytes of room, two left over means exactly one UTF-16 unit was
                // written. A result of any other length cannot fit the table and leaves the byte
                // undefined.
                if (iconv(cd, &inp, &in_left, &outp, &out_left) != size_t(-1) && out_left == 2) {
                    // The low byte comes first: byte 0x80 of code page 1252 gives AC 20, joined to
                    // U+20AC. Without the uchar casts a signed char of 0xAC would spread its sign
                    // over the high byte.
                    to_unicode[b] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
                }
            }
            // U+FFFD never becomes a key, so a replacement character in a text counts as missing
            // in encode_page instead of turning into some undefined byte.
            if (to_unicode[b] != 0xFFFD) {
                from_unicode.emplace(to_unicode[b], char(b));
            }
        }
        if (cd != iconv_t(-1)) {
            iconv_close(cd);
        }
    }
};

const code_page& mac_roman() {
    static const code_page page("MACINTOSH");
    return page;
}

const code_page& windows_latin1() {
    static const code_page page("CP1252");
    return page;
}

// Code page 1252 where it defines a byte; its five undefined bytes stand for themselves (U+0081, ...), as a
// TAM font's map has them.
const code_page& tam_page() {
    // The gaps are filled in a separate page, not in windows_latin1, where these bytes must go on
    // reading as undefined.
    static const code_page page = [] {
        code_page p("CP1252");
        for (int b = 128; b < 160; ++b) {
            if (p.to_unicode[b] == 0xFFFD) {
                p.to_unicode[b] = char16_t(b);
                p.from_unicode.emplace(char16_t(b), char(b));
            }
        }
        return p;
    }();
    return page;
}

// The null result doubles as the test for "not a single-byte encoding", which encoding_doubt and
// converted_file_bytes rely on.
const code_page* page_for(const QString& encoding) {
    if (is(encoding, "MacRoman")) {
        return &mac_roman();
    }
    if (is(encoding, "WindowsLatin1")) {
        return &windows_latin1();
    }
    return nullptr;
}

QString decode_page(const QByteArray& bytes, const code_page& page, bool* lossy = nullptr) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    bool undefined = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The uchar cast keeps bytes from 0x80 up from becoming negative indexes where char is
        // signed.
        out[i] = QChar(page.to_unicode[uchar(bytes[i])]);
        undefined = undefined || out[i].unicode() == 0xFFFD;
    }
    if (lossy) {
        *lossy = undefined;
    }
    return text;
}

// Goes through the whole text even after a miss, so the message can give the full count. The slots
// of missing characters stay uninitialized, which is why the array is returned only when nothing
// is missing.
result<QByteArray> encode_page(const QString& text, const code_page& page, const QString& name) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype missing = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto it = page.from_unicode.find(text.at(i).unicode());
        if (it == page.from_unicode.end()) {
            ++missing;
        } else {
            bytes[i] = it->second;
        }
    }
    if (missing > 0) {
        return failure(QStringLiteral("%1 characters of the text cannot be written in %2. Nothing was saved.")
                           .arg(missing)
                           .arg(name));
    }
    return bytes;
}

} // namespace

QString decode_file_text(const QByteArray& bytes, const QString& encoding, bool* lossy) {
    if (const code_page* page = page_for(encoding)) {
        return decode_page(bytes, *page, lossy);
    }
    // hasError tells about input already decoded, so it is read after decode.
    const auto decoded = [lossy](QStringDecoder& decoder, QByteArrayView body) {
        QString text = decoder.decode(body);
        if (lossy) {
            *lossy = decoder.hasError();
        }
        return text;
    };
    if (is(encoding, "UTF16")) {
        auto order = QStringConverter::Utf16LE;
        QByteArrayView body = bytes;
        if (bytes.startsWith("\xFE\xFF")) {
            order = QStringConverter::Utf16BE;
            body = body.sliced(2);
        } else if (bytes.startsWith("\xFF\xFE")) {
            body = body.sliced(2);
        }
        QStringDecoder decoder(order, QStringConverter::Flag::Stateless);
        // A last byte without its pair is half a character, and a surrogate without its partner none:
        // both are shown as U+FFFD, not dropped or passed on.
        const bool odd = body.size() % 2 != 0;
        // An odd last byte is held back from the decoder and answered with one U+FFFD at the end:
        // 41 00 42 gives "A" and then U+FFFD, with `lossy` set.
        QString text = decoded(decoder, odd ? body.first(body.size() - 1) : body);
        bool unpaired = odd;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // Steps over the low half of a valid pair, which would otherwise be taken for a
                // lone surrogate on the next turn.
                ++i;
            } else if (c.isSurrogate()) {
                text[i] = QChar(0xFFFD);
                unpaired = true;
            }
        }
        if (odd) {
            text += QChar(0xFFFD);
        }
        // The lambda has already stored the decoder's own verdict here, so the surrogate check
        // adds to it and must not overwrite it.
        if (lossy) {
            *lossy = *lossy || unpaired;
        }
        return text;
    }
    // Any name not matched above is read as UTF-8. Stateless makes a sequence cut off at the end
    // of the bytes an error instead of input kept for a later call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoded(decoder, bytes);
}

namespace {

// A character a Tamil or Latin text of the converter holds.
bool usual_character(char32_t c) {
    // U+FFFD counts as usual, so characters that decode_file_text had to replace do not by
    // themselves speak for another encoding.
    return c < 0x250 || (c >= 0x0B80 && c <= 0x0BFF) || (c >= 0x2000 && c <= 0x206F) ||
           (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F) || c == 0x25CC ||
           (c >= 0xE000 && c <= 0xF8FF) || c == 0xFEFF || c == 0xFFFD;
}

bool utf16_mark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// True when `bytes` are UTF-8 text that holds a character past ASCII.
bool utf8_past_ascii(const QByteArray& bytes) {
    bool past_ascii = false;
    for (const char b : bytes) {
        past_ascii = past_ascii || static_cast<uchar>(b) >= 0x80;
    }
    // Pure ASCII reads the same in UTF-8 and in the single-byte pages, so it says nothing about
    // which of them is meant.
    if (!past_ascii) {
        return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The text itself is not needed; decoding is what makes hasError meaningful.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// True when `bytes` look like UTF-16 without a mark whose letters are mostly Tamil: in three quarters of the
// characters, in either byte order, the high byte is 0x0B (the Tamil block) or 0x00 (Latin). Such text
// holds a NUL only for its spaces and punctuation, and no text of a single-byte encoding holds a
// vertical tab in every other byte.
bool unmarked_utf16_tamil(const QByteArray& bytes) {
    if (bytes.size() < 4 || bytes.size() % 2 != 0) {
        return false;
    }
    // The high byte sits at the odd offsets in little-endian text and at the even ones in
    // big-endian text.
    for (const qsizetype high : {qsizetype{1}, qsizetype{0}}) {
        qsizetype tamil = 0;
        qsizetype usual = 0;
        for (qsizetype i = high; i < bytes.size(); i += 2) {
            tamil += bytes.at(i) == '\x0B' ? 1 : 0;
            usual += bytes.at(i) == '\x0B' || bytes.at(i) == '\0' ? 1 : 0;
        }
        // For 8 bytes, 4 characters, the test is usual * 4 >= 12, so three must fit. At least one
        // Tamil high byte is required, or plain Latin UTF-16 and runs of NULs would pass as Tamil.
        if (tamil > 0 && usual * 4 >= bytes.size() / 2 * 3) {
            return true;
        }
    }
    return false;
}

} // namespace

QString encoding_doubt(const QByteArray& bytes, const QString& encoding) {
    if (is(encoding, "UTF16")) {
        if (utf16_mark(bytes)) {
            return {};
        }
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            return QStringLiteral("; it reads as UTF8 text (its byte-order mark)");
        }
        // No mark was found, so this reads little-endian.
        const QString text = decode_file_text(bytes, encoding);
        qsizetype characters = 0;
        qsizetype unusual = 0;
        for (const char32_t c : text.toUcs4()) {
            ++characters;
            unusual += usual_character(c) ? 0 : 1;
        }
        // One unusual character in four still passes (4 <= 4), two do not (8 > 4), and an empty
        // text passes with 0 <= 0. The ASCII bytes "abcd" read as U+6261 and U+6463, both unusual,
        // and since they hold nothing past ASCII the answer is "another encoding".
        if (unusual * 4 <= characters) {
            return {};
        }
        return utf8_past_ascii(bytes) ? QStringLiteral("; it reads as UTF8 text")
                                      : QStringLiteral("; it may be in another encoding");
    }
    qsizetype nul = 0;
    for (const char b : bytes) {
        nul += b == 0 ? 1 : 0;
    }
    // Latin text in UTF-16 is about half NULs, so a quarter leaves room for other letters. The
    // size check keeps an empty file, where 0 >= 0 holds, from being doubted.
    if (utf16_mark(bytes) || (bytes.size() >= 2 && nul * 4 >= bytes.size())) {
        return QStringLiteral("; it reads as UTF16 text (its byte-order mark, or a NUL in every other byte)");
    }
    // Catches what the NUL count lets through: eight Tamil letters and a space are 18 bytes with a
    // single NUL.
    if (unmarked_utf16_tamil(bytes)) {
        return QStringLiteral("; it reads as UTF16 text (Tamil letters without a byte-order mark)");
    }
    // Asked for the single-byte pages only, since for "UTF8" this finding confirms the choice.
    if (page_for(encoding) && utf8_past_ascii(bytes)) {
        return QStringLiteral("; it reads as UTF8 text");
    }
    return {};
}

// Only the single-byte branch can fail; the two UTF branches return whatever the encoder produces.
result<QByteArray> encode_file_text(const QString& text, const QString& encoding) {
    if (const code_page* page = page_for(encoding)) {
        return encode_page(text, *page, encoding);
    }
    if (is(encoding, "UTF16")) {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    }
    QStringEncoder encoder(QStringConverter::Utf8);
    return QByteArray(encoder.encode(text));
}

QString tam_view(const QByteArray& bytes) {
    return decode_page(bytes, tam_page());
}

result<QByteArray> tam_bytes(const QString& text) {
    return encode_page(text, tam_page(), QStringLiteral("TAM"));
}

result<QByteArray> converted_file_bytes(const QString& screen_text, const QString& target,
                                        const QString& out_file_encoding) {
    const bool tam = is(target, "TAM");
    if (tam && page_for(out_file_encoding)) {
        // The glyph codes are written as they are, whichever of the two pages is named. Byte 0xE9
        // shows as é and goes back to 0xE9 here, while encoding that é as Mac Roman would store
        // 0x8E, another glyph.
        return tam_bytes(screen_text);
    }
    if (tam) {
        // The screen text is what a TAM font draws: check that it stands for TAM codes, then store it as
        // text.
        if (auto codes = tam_bytes(screen_text); !codes) {
            return failure(codes.message());
        }
    }
    return encode_file_text(screen_text, out_file_encoding);
}

QString proposed_output_name(const QString& input_file, const QString& target,
                             const QString& out_file_encoding) {
    // completeBaseName cuts only the last extension: "letter.v2.txt" with "TACE" and "UTF8"
    // becomes "letter.v2_tace_utf8.txt".
    const QString stem =
        input_file.isEmpty() ? QStringLiteral("output") : QFileInfo(input_file).completeBaseName();
    return stem + QLatin1Char('_') + target.toLower() + QLatin1Char('_') + out_file_encoding.toLower() +
           QStringLiteral(".txt");
}

result<void> save_file_bytes(const QString& path, const QByteArray& bytes) {
    output_writer writer;
    // publish is reached only after the whole write succeeded, and its own failure goes back to
    // the caller too.
    if (auto written = writer.write_file(path, bytes); !written) {
        return written;
    }
    return writer.publish();
}

result<QByteArray> read_file_bytes(const QString& path) {
    QFile file(path);
    // A named pipe or a device would keep the open waiting, or the read going, for ever.
    if (const QString why = open_for_reading(file); !why.isEmpty()) {
        return failure(QStringLiteral("Unable to open ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                       why + QLatin1Char('.'));
    }
    QByteArray bytes = file.readAll();
    // readAll returns the bytes it got even when it stops early, so without this check part of a
    // file would pass for the whole. An empty file is no error and gives an empty array.
    if (file.error() != QFileDevice::NoError) {
        return failure(QStringLiteral("Unable to read ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                       file.errorString());
    }
    return bytes;
}

} // namespace mergix
