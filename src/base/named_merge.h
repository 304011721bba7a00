// What a save keeps of another copy's: two copies of the program on one data folder each read a list of
// named entries (presets, colours), change it and save it. A save merges the list as this copy has it with
// the list the file holds now, against the list the file held when this copy read it, so that the other
// copy's additions, changes and deletions stay and only a name both copies changed is decided: this
// copy's wins, and the user is told.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace mergix {

// One entry of a list: its name (compared without letter case) and its whole value.
struct named_entry {
    QString name;
    QString value;
    bool operator==(const named_entry&) const = default;
};

struct named_merge {
    std::vector<named_entry> entries; // this copy's order; the other copy's new entries after them
    QStringList kept;                 // added or changed by the other copy, and kept
    QStringList dropped;              // deleted by the other copy and not changed here, so not saved again
    QStringList overruled;            // changed by both copies (or deleted by one): this copy's stands
};

// Merges `ours` and `theirs`, the lists of this copy and of the file now, against `base`, the file's list
// when this copy read it.
named_merge merge_named(const std::vector<named_entry>& base, const std::vector<named_entry>& ours,
                        const std::vector<named_entry>& theirs);

// What the user is told of a merge into `file` ("defaults.txt") of the entries `what` ("sheet presets"):
// "defaults.txt was saved by another copy of mergix after this window read it. Sheet presets kept from
// that copy: B. ..."; empty when the merge took nothing from the other copy and overruled nothing.
QString merge_note(const QString& file, const QString& what, const named_merge& merge);

} // namespace mergix
