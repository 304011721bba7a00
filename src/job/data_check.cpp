/*
 * Scans the element texts before a run in two independent ways. check_data asks the user only when
 * first_text_needing_data still finds markers after deleting the known references and no data file
 * is chosen. first_unknown_reference deletes nothing: it walks from end marker to end marker and
 * looks each innermost name up in a set. Both scans stop at the first hit, leave the caller's
 * texts unchanged and find nothing when a marker is empty.
 */
#include "job/data_check.h"

#include <QSet>
#include <span>

namespace mergix {

namespace {

void remove_all(QString& text, const QString& reference) {
    text.remove(reference, Qt::CaseInsensitive);
}

} // namespace

int first_text_needing_data(const data_check_input& input) {
    // A plain name must be followed directly by the end marker, while an open name may carry more
    // text before it, as in "[$counter+5]".
    static const char* const plain_names[] = {"$infile", "$outfile", "$datafile", "$page",   "$auto",
                                              "$card",   "$eauto",   "$enumber",  "$skip",   "$skip-",
                                              "$+1",     "$-1",      "$stack",    "$row",    "$col",
                                              "$var1",   "$var2",    "$var3",     "$restore"};
    static const char* const open_names[] = {
        "$number+", "$number-", "$number", "$counter=", "$counter+", "$counter-", "$counter"};
    static const char* const older_plain_names[] = {"$infile", "$outfile", "$datafile", "$page",   "$auto",
                                                    "$eauto",  "$number",  "$enumber",  "$skip",   "$skip-",
                                                    "$+1",     "$-1",      "$stack",    "$row",    "$col",
                                                    "$var1",   "$var2",    "$var3",     "$restore"};
    // Here "$number" is plain and only its "+" and "-" forms are open, so "[$number5]" stays in
    // the text and counts as needing data; the other lists remove it.
    static const char* const older_open_names[] = {"$number+", "$number-"};
    const std::span<const char* const> plain = input.older_names
                                                   ? std::span<const char* const>(older_plain_names)
                                                   : std::span<const char* const>(plain_names);
    const std::span<const char* const> open = input.older_names
                                                  ? std::span<const char* const>(older_open_names)
                                                  : std::span<const char* const>(open_names);
    const QString& s = input.var_start;
    const QString& e = input.var_end;
    if (s.isEmpty() || e.isEmpty()) {
        return -1; // empty markers make no reference: the resolver then leaves every text as it is
    }
    for (int row = 0; row < input.texts.size(); ++row) {
        // Works on a copy, from which references are cut. "[$page] of [City]" becomes " of
        // [City]", which still holds both markers, so its row is returned.
        QString t = input.texts.at(row);
        for (const char* name : plain) {
            remove_all(t, s + QLatin1String(name) + e);
        }
        for (const QString& name : input.constant_names) {
            remove_all(t, s + name + e);
        }
        // Repeats until the opening is gone; each pass shortens the text, so the loop ends. With
        // "[" and "]", "[$number+2] x" has a = 0 and b = 10 and leaves " x".
        for (const char* name : open) {
            const QString opening = s + QLatin1String(name);
            for (;;) {
                const qsizetype a = t.indexOf(opening, 0, Qt::CaseInsensitive);
                if (a < 0) {
                    break;
                }
                const qsizetype b = e.isEmpty() ? -1 : t.indexOf(e, a, Qt::CaseInsensitive);
                if (b < 0) {
                    // Without an end marker the rest of the text from the opening counts as the reference.
                    t.truncate(a);
                    break;
                }
                t = t.left(a) + t.mid(b + 1);
            }
        }
        // A single kind of marker left over is ordinary text; both must remain for the row to
        // count.
        if (t.contains(s, Qt::CaseInsensitive) && t.contains(e, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

std::optional<unknown_reference> first_unknown_reference(const QStringList& texts, const QString& var_start,
                                                         const QString& var_end,
                                                         const QStringList& known_names) {
    if (var_start.isEmpty() || var_end.isEmpty()) {
        return std::nullopt;
    }
    // Names are folded once here and again at each lookup, so "[CITY]" matches the field "City".
    QSet<QString> known;
    for (const QString& name : known_names) {
        known.insert(name.toCaseFolded());
    }
    for (int index = 0; index < texts.size(); ++index) {
        const QString& text = texts.at(index);
        qsizetype from = 0;
        for (;;) {
            const qsizetype end = text.indexOf(var_end, from, Qt::CaseInsensitive);
            if (end < 0) {
                break;
            }
            // The start marker nearest before the end marker, with no end marker between them.
            // Looked for after the last end marker only: a text of many end markers is read once.
            const qsizetype in_part =
                QStringView(text).mid(from, end - from).lastIndexOf(var_start, -1, Qt::CaseInsensitive);
            const qsizetype start = in_part < 0 ? -1 : from + in_part;
            if (start >= from && start + var_start.size() <= end) {
                const QString name = text.mid(start + var_start.size(), end - start - var_start.size());
                // Only the blank test trims. The lookup and the returned name keep the blanks
                // inside the markers, so "[ City ]" is not the known name "City".
                if (!name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('$')) &&
                    !name.contains(var_start, Qt::CaseInsensitive) && !known.contains(name.toCaseFolded())) {
                    return unknown_reference{index, name};
                }
            }
            // Moving past the end marker is what skips built names: in "[[kind]]" the first pass
            // reads "kind", and the second finds no start marker between the two end markers.
            from = end + var_end.size();
        }
    }
    return std::nullopt;
}

bool check_data(const data_check_input& input, const std::function<bool(const QString&)>& ask_yes_no) {
    // `ask_yes_no` is called at most once, and only when both tests fail. It must then hold a
    // function, because calling an empty std::function throws.
    if (first_text_needing_data(input) < 0 || input.data_file_chosen) {
        return true;
    }
    return ask_yes_no(QStringLiteral("Data file not selected. Proceed ?"));
}

} // namespace mergix
