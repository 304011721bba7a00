// The text and character functions: the date, letter case, character codes, blanks, words for numbers and
// digits, parts of a text, fields and replacement. Positions and lengths count characters (code points).
#include "base/number_words.h"
#include "base/text_helpers.h"
#include "job/text_function_kit.h"

#include <array>

namespace mergix::text_functions {

namespace {

using code_points = QList<uint>;

// A character beyond U+FFFF takes two QChars but one element here, so a position in the result
// cannot fall inside a surrogate pair.
code_points points_of(const QString& text) {
    return text.toUcs4();
}

// `from` must not be negative. A start at or past the end gives the empty text, and the count is
// cut to what is left: from 3, count 10 of five characters gives the last two.
QString text_of(const code_points& points, qsizetype from, qsizetype count) {
    if (from >= points.size() || count <= 0) {
        return QString();
    }
    count = std::min(count, points.size() - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + from), count);
}

// A count read from a field, held to what a text can hold.
qsizetype count_of(long long n) {
    // Clamped while still a long long, before the narrowing; a negative count becomes 0.
    return qsizetype(std::clamp<long long>(n, 0, max_evaluated_length));
}

QString character(long long code) {
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return QString(); // no character has that code
    }
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

// The code of the first character, or -1 for the empty text. One character takes at most two
// QChars, so two are enough and the rest of a long text is not converted.
long long first_code(const QString& text) {
    const code_points p = points_of(text.left(2));
    return p.isEmpty() ? -1 : static_cast<long long>(p.front());
}

function_value date_fn(const call_args&, function_context&) {
    return today_text();
}

function_value right_fn(const call_args& a, function_context&) {
    const code_points p = points_of(a.field(1));
    // Held to the length of the text, so that the start handed to text_of cannot go below 0:
    // "abcde" and 2 start at 3 and give "de"; a count of 9 starts at 0 and gives the whole text.
    const qsizetype n = std::min(count_of(a.whole(2)), p.size());
    return text_of(p, p.size() - n, n);
}

function_value left_fn(const call_args& a, function_context&) {
    return text_of(points_of(a.field(1)), 0, count_of(a.whole(2)));
}

function_value mid_fn(const call_args& a, function_context&) {
    // The count is not shortened for the positions skipped: "abcdef" from 0 for 2 gives "ab", as
    // from 1 does.
    const long long start = std::max(a.whole(2), 1LL); // positions before the first count from it
    return text_of(points_of(a.field(1)), count_of(start - 1), count_of(a.whole(3)));
}

function_value upper_fn(const call_args& a, function_context&) {
    return a.text().toUpper();
}

function_value lower_fn(const call_args& a, function_context&) {
    return a.text().toLower();
}

// Works QChar by QChar on the lowered text, and each capital replaces one QChar with one, so the
// length stays as it is while the loop runs.
function_value title_fn(const call_args& a, function_context&) {
    QString out = a.text().toLower();
    bool word_start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar ch = out.at(i);
        if (ch.isSpace()) {
            word_start = true;
        } else if (word_start && ch.isLetter()) {
            out[i] = ch.toUpper();
            word_start = false;
        } else {
            // A digit or a mark uses up the start of the word too: "3rd" stays "3rd" and "(abc"
            // stays "(abc".
            word_start = false;
        }
    }
    return out;
}

function_value chr_fn(const call_args& a, function_context&) {
    return character(whole_long(read_number(a.text()), whole_limit));
}

// One to four hexadecimal digits; any other length, or a character that is no digit, gives no character.
function_value chr_hex_fn(const call_args& a, function_context&) {
    const QString& t = a.text();
    // Four digits reach FFFF at most, so the sum below cannot overflow; the surrogate codes among
    // them are turned away by character.
    if (t.isEmpty() || t.size() > 4) {
        return QString();
    }
    long long code = 0;
    for (const QChar ch : t) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(ch.toUpper());
        if (digit < 0) {
            return QString();
        }
        // "41" gives 4, then 4 * 16 + 1 = 65, the code of "A".
        code = code * 16 + digit;
    }
    return character(code);
}

// The code written in decimal, "A" as "65"; hex_fn writes the same code as "41". The empty text
// has no first character and gives the empty text in both.
function_value asc_hex_fn(const call_args& a, function_context&) {
    const long long code = first_code(a.text());
    return code < 0 ? QString() : QString::number(code);
}

function_value hex_fn(const call_args& a, function_context&) {
    const long long code = first_code(a.text());
    return code < 0 ? QString() : QString::number(code, 16).toUpper();
}

qsizetype leading_space(const QString& t) {
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace()) {
        ++i;
    }
    return i;
}

// Counts from the end. A text of blanks alone counts in full, so rtrim_fn leaves nothing of it.
qsizetype trailing_space(const QString& t) {
    qsizetype i = t.size();
    while (i > 0 && t.at(i - 1).isSpace()) {
        --i;
    }
    return t.size() - i;
}

function_value trim_fn(const call_args& a, function_context&) {
    return a.text().trimmed();
}

function_value ltrim_fn(const call_args& a, function_context&) {
    return a.text().mid(leading_space(a.text()));
}

function_value rtrim_fn(const call_args& a, function_context&) {
    return a.text().chopped(trailing_space(a.text()));
}

// Shortens each run of the plain space to one, also at the ends: "  a   b" gives " a b". Tabs and
// other blanks are kept, and they break a run, since the last character written is what decides.
function_value single_space_fn(const call_args& a, function_context&) {
    QString out;
    out.reserve(a.text().size());
    for (const QChar ch : a.text()) {
        if (!(ch == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))) {
            out += ch;
        }
    }
    return out;
}

function_value reverse_text_fn(const call_args& a, function_context&) {
    return reverse_text(a.text());
}

// Removes the plain space alone, from a copy; tabs and line ends stay.
function_value no_space_fn(const call_args& a, function_context&) {
    return QString(a.text()).remove(QLatin1Char(' '));
}

// The case word is a template argument so that each case becomes a plain function with the
// signature the table below takes.
template <const char* case_word>
function_value in_words_fn(const call_args& a, function_context&) {
    return amount_in_words(a.text(), QLatin1String(case_word));
}

template <const char* case_word>
function_value in_digits_fn(const call_args& a, function_context&) {
    return digits_in_words(a.text(), QLatin1String(case_word));
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char title_case[] = "Title";
constexpr char upper_case[] = "Upper";
constexpr char lower_case[] = "Lower";

function_value field_fn(const call_args& a, function_context&) {
    const QString separator = a.field(2);
    // An empty separator makes the whole text the one piece, where a split would cut between the
    // characters. Neighbouring separators keep an empty piece between them: in "a;;c" field 2 is
    // empty and field 3 is "c".
    const QStringList pieces = separator.isEmpty() ? QStringList{a.field(1)} : a.field(1).split(separator);
    const long long n = a.whole(3);
    return n < 1 || n > pieces.size() ? QString() : pieces.at(qsizetype(n - 1));
}

function_value replace_fn(const call_args& a, function_context&) {
    QString text = a.field(1);
    const QString find = a.field(2);
    // An empty search text would match at each position, so it leaves the text as it is. The
    // search ignores letter case; the replacement goes in as written.
    if (!find.isEmpty()) {
        text.replace(find, a.field(3), Qt::CaseInsensitive);
    }
    return text;
}

// The size has to follow the list: one entry too many does not compile, and one too few leaves a
// blank entry at the end.
constexpr std::array<function_entry, 25> family = {{
    {QLatin1StringView("date"), date_fn},
    {QLatin1StringView("right"), right_fn},
    {QLatin1StringView("upper"), upper_fn},
    {QLatin1StringView("lower"), lower_fn},
    {QLatin1StringView("title"), title_fn},
    {QLatin1StringView("chr"), chr_fn},
    {QLatin1StringView("chr_hex"), chr_hex_fn},
    {QLatin1StringView("asc_hex"), asc_hex_fn},
    {QLatin1StringView("hex"), hex_fn},
    {QLatin1StringView("trim"), trim_fn},
    {QLatin1StringView("ltrim"), ltrim_fn},
    {QLatin1StringView("rtrim"), rtrim_fn},
    {QLatin1StringView("single_space"), single_space_fn},
    {QLatin1StringView("reverse_text"), reverse_text_fn},
    {QLatin1StringView("no_space"), no_space_fn},
    {QLatin1StringView("in_words"), in_words_fn<title_case>},
    {QLatin1StringView("in_words_upper"), in_words_fn<upper_case>},
    {QLatin1StringView("in_words_lower"), in_words_fn<lower_case>},
    {QLatin1StringView("in_digits"), in_digits_fn<title_case>},
    {QLatin1StringView("in_digits_upper"), in_digits_fn<upper_case>},
    {QLatin1StringView("in_digits_lower"), in_digits_fn<lower_case>},
    {QLatin1StringView("mid"), mid_fn},
    {QLatin1StringView("left"), left_fn},
    {QLatin1StringView("field"), field_fn},
    {QLatin1StringView("replace"), replace_fn},
}};

} // namespace

// The span points into a table that lives as long as the program, so a caller may keep it.
std::span<const function_entry> text_family() {
    return family;
}

} // namespace mergix::text_functions
