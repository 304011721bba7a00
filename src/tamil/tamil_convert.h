// Unicode Tamil text to TAM (one byte per glyph, in the order the glyphs stand on the line) and to TACE16
// (one private-use character per letter).
//
// Both conversions normalise the input to NFC first, so that a sign typed in two parts (ெ + ா) converts
// like the one sign (ொ). A leading byte-order mark is dropped when `skip_bom` is set (input read as UTF-16).
// Progress goes to `progress` (characters done, total) about a hundred times per run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

namespace mergix {

// Which code page's codes TAM uses for the curly quotes and the middle dot.
enum class tam_punctuation { mac_roman, windows_latin1 };

// The punctuation that goes with an output file encoding: Mac OS Roman codes for "MacRoman", Windows codes
// for every other name (letter case ignored).
tam_punctuation punctuation_for(const QString& out_file_encoding);

// Told how far a conversion has come; false stops it there, and its result is then incomplete.
using convert_progress = std::function<bool(qsizetype done, qsizetype total)>;

struct tam_conversion {
    QByteArray bytes;
    // Characters that TAM has no glyph for, written as "?" (63); the position (from 1, in the normalised
    // input) of the first of them, 0 when none.
    qsizetype unknown = 0;
    qsizetype first_unknown = 0;
};

// The replacement byte for characters TAM cannot show.
inline constexpr char tam_replacement = '?';

tam_conversion tau_tam(QStringView input, bool skip_bom, tam_punctuation punctuation,
                       const convert_progress& progress = {});

QString tau_tac(QStringView input, bool skip_bom, const convert_progress& progress = {});

// The character whose code point the four hexadecimal digits spell ("feff" gives U+FEFF); U+FFFD for a
// text that is not four hexadecimal digits.
QChar bit16(QStringView digits);

} // namespace mergix
