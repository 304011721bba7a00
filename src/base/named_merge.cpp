/*
 * Merges three states of a name and value list and words the outcome for the user. merge_named
 * makes two passes: the first settles the names in this copy's list, the second goes through the
 * file's list for names this copy lacks. merge_note turns the three name lists of the result into
 * sentences.
 */
#include "base/named_merge.h"

#include "base/product.h"
#include "base/text_helpers.h"

namespace mergix {

namespace {

// Takes the first match, so a later duplicate of a name is not seen. The pointer refers into
// `list` and holds only while that vector is unchanged.
const named_entry* find_entry(const std::vector<named_entry>& list, const QString& name) {
    for (const named_entry& e : list) {
        if (same_text(e.name, name)) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

named_merge merge_named(const std::vector<named_entry>& base, const std::vector<named_entry>& ours,
                        const std::vector<named_entry>& theirs) {
    named_merge m;
    for (const named_entry& o : ours) {
        const named_entry* b = find_entry(base, o.name);
        const named_entry* t = find_entry(theirs, o.name);
        // A name missing from `base` counts as changed here, so an entry new in this copy is never
        // dropped or replaced below.
        const bool changed_here = !b || b->value != o.value;
        if (b && !t) {
            if (!changed_here) {
                m.dropped << o.name;
                continue;
            }
            m.overruled << o.name;
        } else if (t && t->value != o.value) {
            // With A=1 in `base` and A=2 in `theirs`, ours A=1 takes the 2 and lists A as kept,
            // while ours A=3 stays and lists A as overruled.
            const bool changed_there = !b || b->value != t->value;
            if (changed_there && !changed_here) {
                m.entries.push_back(*t);
                m.kept << t->name;
                continue;
            }
            if (changed_there) {
                m.overruled << o.name;
            }
        }
        m.entries.push_back(o);
    }
    for (const named_entry& t : theirs) {
        if (find_entry(ours, t.name)) {
            continue;
        }
        // An entry found in `base` with the same value was deleted here alone: it stays out and is
        // not reported.
        const named_entry* b = find_entry(base, t.name);
        if (!b) {
            m.entries.push_back(t);
            m.kept << t.name;
        } else if (b->value != t.value) {
            m.overruled << t.name; // deleted here, changed there: the deletion stands
        }
    }
    return m;
}

QString merge_note(const QString& file, const QString& what, const named_merge& merge) {
    if (merge.kept.isEmpty() && merge.dropped.isEmpty() && merge.overruled.isEmpty()) {
        return {};
    }
    const QString capital = what.left(1).toUpper() + what.mid(1);
    QString note = file + QStringLiteral(" was saved by another copy of ") + product_name() +
                   QStringLiteral(" after this window read it.");
    if (!merge.kept.isEmpty()) {
        note += QLatin1Char(' ') + capital + QStringLiteral(" kept from that copy: ") +
                merge.kept.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (!merge.dropped.isEmpty()) {
        note += QLatin1Char(' ') + capital + QStringLiteral(" that copy deleted, not saved again: ") +
                merge.dropped.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (!merge.overruled.isEmpty()) {
        note += QLatin1Char(' ') + capital +
                QStringLiteral(" both changed, saved as this window has them: ") +
                merge.overruled.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return note;
}

} // namespace mergix
