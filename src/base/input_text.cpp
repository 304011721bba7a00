/*
 * Edits and checks dialog text and handles "{name}" groups, which template_variables collects and
 * fill_template replaces by the same scan from "{" to the next "}".
 */
#include "base/input_text.h"

#include "base/text_helpers.h"

#include <algorithm>

namespace mergix {

bool brackets_balanced(const QString& text) {
    return text.count(QLatin1Char('(')) == text.count(QLatin1Char(')'));
}

QString brackets_message() {
    return QStringLiteral("Brackets are not balanced.");
}

QString replace_selection(const QString& text, qsizetype start, qsizetype length, const QString& insert) {
    start = std::clamp<qsizetype>(start, 0, text.size());
    // Depends on start being clamped already: in a text of 5, start 3 and length 9 leave length 2.
    length = std::clamp<qsizetype>(length, 0, text.size() - start);
    return text.left(start) + insert + text.mid(start + length);
}

namespace {

int index_of_name(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (same_text(names.at(i), name)) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

QStringList template_variables(const QString& text) {
    QStringList names;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        if (open < 0) {
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            break;
        }
        // Names are taken as they stand, spaces included: "{a{b}" gives "a{b".
        const QString name = text.mid(open + 1, close - open - 1);
        if (index_of_name(names, name) < 0) {
            names << name;
        }
        from = close;
    }
    return names;
}

QString fill_template(const QString& text, const QStringList& names, const QStringList& values) {
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 1);
        // Covers both a missing "{" and one that is never closed; the rest is copied unchanged.
        if (close < 0) {
            return out + text.mid(from);
        }
        const QString name = text.mid(open + 1, close - open - 1);
        // An unknown name has index -1, for which value() gives an empty text, so its group
        // disappears. Inserted values are not scanned for groups, since the search goes on in
        // text.
        out += text.mid(from, open - from) + values.value(index_of_name(names, name));
        from = close + 1;
    }
}

} // namespace mergix
