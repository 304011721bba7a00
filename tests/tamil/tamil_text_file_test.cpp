// The converter's files: reading in the four file encodings, what saving writes for each target and file
// encoding (read back byte for byte), refusals for characters an encoding cannot carry, the proposed name.
#include "support/test_paths.h"
#include "tamil/tamil_job.h"
#include "tamil/tamil_text_file.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// The sample word for the file tests: five Unicode characters that become three TAM bytes, 0xEE
// 0x49 0x9B, or three TACE16 codes, 0xE271 0xE2A3 0xE2F0. It is typed in UTF-8, so it reaches the
// converter as plain Unicode.
const QString tamil_word = QString::fromUtf8("தமிழ்");

// Reads without text mode, so that line ends and byte-order marks are compared as they are on
// disk. EXPECT is used because ASSERT can't stand in a function that returns a value; if opening
// fails, the empty result also fails the caller's comparison.
QByteArray read_back(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(TamilTextFile, ReadsTheFourEncodings) {
    // Curly quotes and é are the characters on which the encodings differ: the opening double
    // quote is 0x93 in WindowsLatin1 and 0xD2 in MacRoman.
    const QString curly = QString::fromUtf8("“Café” ‘x’");
    struct sample {
        const char* encoding;
        QByteArray bytes;
    };
    // Literals are split after an escape such as \x93 because the C that follows is a hex digit
    // and would be read as part of it. The UTF-16 bytes are taken from memory, so they have the
    // byte order of the machine, and the mark 0xFF 0xFE fits a little-endian one.
    const std::vector<sample> samples = {
        {"UTF8", curly.toUtf8()},
        {"UTF8", QByteArray("\xEF\xBB\xBF") + curly.toUtf8()},
        {"UTF16",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(curly.utf16()), curly.size() * 2)},
        {"UTF16", QByteArray(reinterpret_cast<const char*>(curly.utf16()), curly.size() * 2)},
        {"WindowsLatin1", QByteArray("\x93"
                                     "Caf\xE9\x94 \x91x\x92")},
        {"MacRoman", QByteArray("\xD2"
                                "Caf\x8E\xD3 \xD4x\xD5")},
    };
    for (const sample& s : samples) {
        // Starts as true, so the check below passes only if the decoder really clears the flag.
        bool lossy = true;
        EXPECT_EQ(decode_file_text(s.bytes, QString::fromLatin1(s.encoding), &lossy), curly) << s.encoding;
        EXPECT_FALSE(lossy) << s.encoding;
    }
    // Every sample reads as the encoding it is in; read as another, the bytes are doubted.
    for (const sample& s : samples) {
        EXPECT_EQ(encoding_doubt(s.bytes, QString::fromLatin1(s.encoding)), "") << s.encoding;
    }
    const QString tamil = QString::fromUtf8("தமிழ் உரை, ௧௨.\r\n") + QChar(0xE100) + QChar(0xE205);
    // Two bytes per QChar and no mark, which leaves only the byte pattern to recognise UTF-16 by.
    const QByteArray tamil16(reinterpret_cast<const char*>(tamil.utf16()), tamil.size() * 2);
    // Each row gives the encoding chosen, the bytes, and the exact wording expected, where an
    // empty string means no doubt. Data with NUL bytes is given its length, because a QByteArray
    // made from a plain literal ends at the first NUL. Cutting one byte from each end of tamil16
    // swaps the byte order while the length stays even.
    const struct {
        const char* encoding;
        QByteArray bytes;
        const char* doubt;
    } doubted[] = {
        {"UTF16", tamil16, ""},
        {"UTF16", "Caf\xE9 Tamil text", "; it may be in another encoding"},
        {"UTF16", tamil.toUtf8(), "; it reads as UTF8 text"},
        {"UTF16",
         "\xEF\xBB\xBF"
         "ab",
         "; it reads as UTF8 text (its byte-order mark)"},
        {"UTF8", QByteArray("\xFF\xFE") + tamil16,
         "; it reads as UTF16 text (its byte-order mark, or a NUL in every other byte)"},
        {"WindowsLatin1", QByteArray("C\0a\0f\0\xE9\0", 8),
         "; it reads as UTF16 text (its byte-order mark, or a NUL in every other byte)"},
        {"MacRoman", tamil.toUtf8(), "; it reads as UTF8 text"},
        // Tamil letters in UTF-16 without a mark hold few NULs, but 0x0B in every other byte (either order).
        {"MacRoman", tamil16, "; it reads as UTF16 text (Tamil letters without a byte-order mark)"},
        {"WindowsLatin1", tamil16.mid(1, tamil16.size() - 2),
         "; it reads as UTF16 text (Tamil letters without a byte-order mark)"},
        {"MacRoman", "\xAA\xE8\xC3 \xF5", ""}, // TAM glyph codes
        {"UTF16", "", ""},
    };
    for (const auto& d : doubted) {
        EXPECT_EQ(encoding_doubt(d.bytes, QString::fromLatin1(d.encoding)), QString::fromLatin1(d.doubt))
            << d.encoding << " " << d.bytes.toHex().constData();
    }

    // Bytes the encoding does not define are said, not only shown as U+FFFD.
    const sample undefined[] = {
        {"UTF8", "Caf\xE9"},                          // Latin-1 read as UTF-8
        {"UTF8", "ab\xE0\xAE"},                       // cut inside a character
        {"UTF16", QByteArray("\xFF\xFE\x00\xD8", 4)}, // a lone surrogate
        {"UTF16", "\xFF\xFE"
                  "a"}, // an odd byte at the end
        {"WindowsLatin1", "\x81"},
    };
    // Both signals are required for each row: U+FFFD in the text and the flag, which starts as
    // false here. In the third row the bytes 0x00 0xD8 are 0xD800, half of a surrogate pair with
    // no second half.
    for (const sample& s : undefined) {
        bool lossy = false;
        EXPECT_TRUE(
            decode_file_text(s.bytes, QString::fromLatin1(s.encoding), &lossy).contains(QChar(0xFFFD)))
            << s.encoding;
        EXPECT_TRUE(lossy) << s.encoding << " " << s.bytes.toHex().constData();
    }
    // Builds the other byte order by hand, high byte first: 0x0BA4 is stored as 0x0B 0xA4 after
    // the mark 0xFE 0xFF. The mark alone must make the decoder swap the bytes.
    QByteArray big_endian("\xFE\xFF");
    for (QChar c : tamil_word) {
        big_endian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(decode_file_text(big_endian, QStringLiteral("utf16")), tamil_word);
    EXPECT_EQ(decode_file_text(QByteArray("\x81"), QStringLiteral("WindowsLatin1")), QString(QChar(0xFFFD)));
}

// What to save and the bytes expected on disk. The name also becomes the name of the output file,
// so it must be unique among the cases and valid as a file name.
struct save_case {
    const char* name;
    QString target;
    QString encoding;
    QByteArray expected;
};

TEST(TamilTextFile, SavedFilesReadBackByteForByte) {
    // The same text is converted twice because the output encoding already decides the quote codes
    // during conversion: 0xD2 and 0xD3 for MacRoman, 0x93 and 0x94 for WindowsLatin1. The Tamil
    // bytes are equal in both.
    auto tam_mac = convert_text(
        {.input = tamil_word + QString::fromUtf8(" “A”"), .target = "TAM", .out_file_encoding = "MacRoman"});
    auto tam_win = convert_text({.input = tamil_word + QString::fromUtf8(" “A”"),
                                 .target = "TAM",
                                 .out_file_encoding = "WindowsLatin1"});
    auto tace = convert_text({.input = tamil_word, .target = "TACE", .out_file_encoding = "UTF16"});
    ASSERT_TRUE(tam_mac && tam_win && tace);
    EXPECT_EQ(tam_mac->tam, QByteArray("\xEE\x49\x9B \xD2"
                                       "A\xD3"));

    const QString tace_text = tace->screen_text;
    // For UTF-16 the file starts with a mark and stores the low byte first, so 0xE271 is 0x71
    // 0xE2. UTF-8 gets no mark, and the same code becomes 0xEE 0x89 0xB1.
    const std::vector<std::pair<save_case, QString>> cases = {
        {{"TAM codes as bytes (Mac)", "TAM", "MacRoman",
          QByteArray("\xEE\x49\x9B \xD2"
                     "A\xD3")},
         tam_mac->screen_text},
        {{"TAM codes as bytes (Windows)", "TAM", "WindowsLatin1",
          QByteArray("\xEE\x49\x9B \x93"
                     "A\x94")},
         tam_win->screen_text},
        {{"TAM as UTF-8 text", "TAM", "UTF8", tam_win->screen_text.toUtf8()}, tam_win->screen_text},
        {{"TACE16 as UTF-16", "TACE", "UTF16", QByteArray("\xFF\xFE\x71\xE2\xA3\xE2\xF0\xE2")}, tace_text},
        {{"TACE16 as UTF-8", "TACE", "UTF8", QByteArray("\xEE\x89\xB1\xEE\x8A\xA3\xEE\x8B\xB0")}, tace_text},
    };
    for (const auto& [c, screen] : cases) {
        // Saving starts from the text on screen, not from the bytes of the conversion, so for TAM
        // this also checks that the view is turned back into the right codes.
        auto bytes = converted_file_bytes(screen, c.target, c.encoding);
        ASSERT_TRUE(bytes) << c.name << ": " << bytes.message().toStdString();
        const QString path = QString::fromStdString(mergix_test::output_path(std::string(c.name) + ".txt"));
        ASSERT_TRUE(save_file_bytes(path, *bytes)) << c.name;
        EXPECT_EQ(read_back(path), c.expected) << c.name;
    }
    // An independent reader agrees on the UTF-16 file.
    const QString utf16 = QString::fromStdString(mergix_test::output_path("TACE16 as UTF-16.txt"));
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8"), utf16});
    // The iconv program has to be installed, otherwise the test stops here. Its UTF-16 reader uses
    // the mark to find the byte order and drops it, so the output has none.
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.readAllStandardOutput(), QByteArray("\xEE\x89\xB1\xEE\x8A\xA3\xEE\x8B\xB0"));
}

TEST(TamilTextFile, RefusesTextTheEncodingCannotCarry) {
    // Both codes lie in the private use area, which neither 8-bit encoding covers. Each one is
    // counted, hence the 2 in the message.
    const QString tace = QString(QChar(0xE271)) + QChar(0xE2A3);
    for (const char* encoding : {"MacRoman", "WindowsLatin1"}) {
        auto bytes = converted_file_bytes(tace, QStringLiteral("TACE"), QString::fromLatin1(encoding));
        ASSERT_FALSE(bytes) << encoding;
        EXPECT_EQ(bytes.message(), QStringLiteral("2 characters of the text cannot be written in ") +
                                       QString::fromLatin1(encoding) +
                                       QStringLiteral(". Nothing was saved."));
    }
    // Unicode Tamil typed into TAM output stands for no TAM code, in any file encoding.
    for (const char* encoding : {"MacRoman", "UTF8"}) {
        // UTF-8 could hold these letters, but with TAM as the target every character must first
        // map back to a TAM code, and that fails before the file encoding matters.
        EXPECT_FALSE(converted_file_bytes(tamil_word, QStringLiteral("TAM"), QString::fromLatin1(encoding)));
    }
    // The counterpart: é exists in MacRoman, so text that isn't Tamil at all is still accepted for
    // the TACE target.
    EXPECT_TRUE(
        converted_file_bytes(QStringLiteral("Café"), QStringLiteral("TACE"), QStringLiteral("MacRoman")));
}

TEST(TamilTextFile, TamViewRoundTripsEveryByte) {
    QByteArray all;
    // Includes byte 0, which must survive as a character and not end the text.
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
    }
    const QString view = tam_view(all);
    EXPECT_EQ(view.size(), 256);
    // Decoding as WindowsLatin1 turns 0x81 into U+FFFD, as tested above. The view must not do
    // that: bytes that shared one replacement character could not be told apart on the way back.
    EXPECT_FALSE(view.contains(QChar(0xFFFD)));
    auto back = tam_bytes(view);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
    EXPECT_EQ(view.at(0x91), QChar(0x2018)) << "the code page 1252 view a TAM font's map follows";
}

TEST(TamilTextFile, FailedSaveKeepsTheOldFile) {
    const QString path = QString::fromStdString(mergix_test::output_path("kept.txt"));
    ASSERT_TRUE(save_file_bytes(path, "old"));
    // Treats the existing file as a folder, so the save has to fail whatever rights the user has.
    // The failure must come back as a result and leave kept.txt as it was.
    EXPECT_FALSE(save_file_bytes(path + QStringLiteral("/no/such/folder.txt"), "new"));
    EXPECT_EQ(read_back(path), QByteArray("old"));
    auto missing = read_file_bytes(path + QStringLiteral(".missing"));
    ASSERT_FALSE(missing);
    // The message names the file without its folder.
    EXPECT_TRUE(missing.message().startsWith(QStringLiteral("Unable to open kept.txt.missing")));
}

TEST(TamilTextFile, ProposedNames) {
    // The name is the input's base name, then target and encoding in lower case, then .txt. Only
    // the last suffix is removed, so report.v2.txt keeps report.v2, and a name without a suffix
    // stays whole. An empty path gives "output".
    const std::vector<std::tuple<QString, QString, QString, QString>> names = {
        {"/home/a/Letter.TXT", "TAM", "MacRoman", "Letter_tam_macroman.txt"},
        {"", "TACE", "UTF16", "output_tace_utf16.txt"},
        {"/x/report.v2.txt", "TACE", "UTF8", "report.v2_tace_utf8.txt"},
        {"/x/README", "TAM", "WindowsLatin1", "README_tam_windowslatin1.txt"},
    };
    for (const auto& [input, target, encoding, expected] : names) {
        EXPECT_EQ(proposed_output_name(input, target, encoding), expected);
    }
}

} // namespace
