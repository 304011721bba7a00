/*
 * Formats dates, rounds sines and cosines, and cuts, cleans and reverses texts. The functions keep
 * no state: each returns a new value, and only tsv_value also reports through an optional flag.
 * split_lines runs normalize_line_ends first, so it has to cut at LF alone.
 */
#include "base/text_helpers.h"

#include "base/number_text.h"

#include <cmath>
#include <numeric>

namespace mergix {

QString date_text(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString today_text() {
    return date_text(QDate::currentDate());
}

QString repeat_text(const QString& text, long long count) {
    if (count < 1 || text.isEmpty()) {
        return QString();
    }
    return text.repeated(static_cast<qsizetype>(count));
}

double sin_deg(double degrees) {
    // Rounding to 4 decimals hides the error of the short pi: 180 degrees gives a sine of about
    // 0.0000027, which becomes 0.
    return round_to(std::sin(degrees / 180 * pi), 4);
}

double cos_deg(double degrees) {
    return round_to(std::cos(degrees / 180 * pi), 4);
}

bool holds_any_of(QStringView text, QStringView characters) {
    for (const QChar c : text) {
        if (characters.contains(c)) {
            return true;
        }
    }
    return false;
}

QString normalize_line_ends(const QString& text) {
    QString result = text;
    // CR LF must go before the lone CR, or each CR LF would become two line ends.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QStringList split_lines(const QString& text, final_line_end final) {
    QStringList lines = normalize_line_ends(text).split(QLatin1Char('\n'));
    // Splitting yields at least one element even for an empty text, so constLast() is valid here.
    // Only one empty line is dropped: "a\n\n" still gives "a" and "".
    if (final == final_line_end::ends_last_line && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

long long least_common_multiple(long long a, long long b) {
    return std::lcm(a < 0 ? -a : a, b < 0 ? -b : b);
}

QString reverse_text(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // A surrogate pair is copied in its own order, since swapping its halves would leave
        // invalid UTF-16.
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            result += text.at(i - 1);
            result += text.at(i);
            --i;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

bool variant_to_bool(const QString& value) {
    return read_number(value) == 1 || value == QStringLiteral("1");
}

QString expand_placeholders(const QString& text) {
    QString result;
    QString rest = text;
    for (;;) {
        const qsizetype open = rest.indexOf(QLatin1Char('{'));
        if (open < 0) {
            return result + rest;
        }
        result += rest.left(open);
        rest = rest.mid(open + 1);
        // The first "}" closes the group, so groups do not nest: "{a{b}c}" leaves "c}". Without a
        // "}" the scan goes on behind the "{", and "a{b" gives "ab".
        const qsizetype close = rest.indexOf(QLatin1Char('}'));
        if (close >= 0) {
            rest = rest.mid(close + 1);
        }
    }
}

QString tsv_value(const QString& value, bool* changed) {
    QString out = value;
    bool replaced = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
            replaced = true;
        }
    }
    // The flag is also written as false, so the caller need not preset it.
    if (changed) {
        *changed = replaced;
    }
    return out;
}

QString blanked_note(long long count, const QString& one, const QString& many) {
    if (count <= 0) {
        return QString();
    }
    return QString::number(count) +
           (count == 1 ? QLatin1Char(' ') + one + QStringLiteral(" holding Tab, CR or LF was")
                       : QLatin1Char(' ') + many + QStringLiteral(" holding Tab, CR or LF were")) +
           QStringLiteral(" written with blanks in their place.");
}

} // namespace mergix
