// Small text, date and angle helpers shared by the tools. Texts are counted in characters (code points),
// never in bytes.
#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mergix {

// True when the texts are equal, letter case ignored (names, keys and keywords the user may type in any
// case).
inline bool same_text(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
inline bool same_text(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when `text` begins with `prefix`, letter case ignored.
inline bool starts_with_text(QStringView text, QStringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}
inline bool starts_with_text(QStringView text, QLatin1StringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// A date as day, month and year joined by "-", two-digit day and month: "05-03-2024".
QString date_text(const QDate& date);
// Today's local date in that form.
QString today_text();

// The text `count` times; empty for a count below 1.
QString repeat_text(const QString& text, long long count);

// Sine and cosine of an angle in degrees, rounded to 4 decimals. The angle is turned into radians with
// the program's short pi (3.14159), as every stored job was laid out with it.
double sin_deg(double degrees);
double cos_deg(double degrees);

// True when `text` holds one of `characters` (the separators a stored line cannot hold as text).
bool holds_any_of(QStringView text, QStringView characters);

// `value` as one field of a Tab-separated record: a Tab, CR or LF inside it would split the record or the
// line, so each is written as a blank; `changed` is set when a character was replaced.
QString tsv_value(const QString& value, bool* changed = nullptr);

// The closing note of a file whose values had such characters blanked: "1 value holding Tab, CR or LF was
// written with blanks in their place." or "3 values holding ... were ...", with `one` and `many` naming what
// was counted; empty for a count of 0.
QString blanked_note(long long count, const QString& one, const QString& many);

// Every CR LF and every lone CR turned into LF.
QString normalize_line_ends(const QString& text);

// What a line end at the very end of a text stands for when the text is cut into lines.
enum class final_line_end {
    opens_empty_line, // "a\n" gives "a" and ""; the empty text is one empty line (a text typed in a field)
    ends_last_line,   // "a\n" gives "a" alone; the empty text has no lines (a text file)
};

// The text cut at its line ends (any of CR LF, CR, LF); empty lines in between stay. What a line end at the
// very end gives is `final`.
QStringList split_lines(const QString& text, final_line_end final = final_line_end::opens_empty_line);

// The least common multiple of two counts; 0 when either is 0. Negative counts are taken without sign.
long long least_common_multiple(long long a, long long b);

// The characters of the text from the last to the first.
QString reverse_text(const QString& text);

// The angle constant the angle helpers and the preview use (not full-precision pi).
inline constexpr double pi = 3.14159;

// A stored flag: true for the number 1 or the text "1", false otherwise.
bool variant_to_bool(const QString& value);
inline bool variant_to_bool(long long value) {
    return value == 1;
}

// A flag as stored: "1" or "0".
inline QString bool_to_text(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The text without its "{...}" groups; a "{" without a closing "}" is dropped alone, a lone "}" stays.
QString expand_placeholders(const QString& text);

} // namespace mergix
