// The sheet presets of the imposition windows: the texts a preset (or the built-in "Custom" sizes) puts into
// the window's fields, in the order they are applied.
#pragma once

#include "base/program_settings.h"

#include <QString>
#include <optional>
#include <vector>

namespace mergix {

// One field's new text: `key` is the field ("sh_wd", "left_margin", ... or "cut_mark_color", whose text is
// the name of a colour row).
struct preset_field {
    QString key;
    QString text;
    // A length as it is stored, before `text` rounds it: its number in `unit` (so that a run takes 1 mm,
    // not the 0.04 in shown); none for a text that is no length.
    std::optional<double> length = std::nullopt;
    QString unit = {};
};

// What choosing `name` in the sheet preset menu applies, with lengths given in `unit`: the built-in sizes
// for "Custom" (also when a stored preset has that name), the lines of the stored preset of that name in
// their stored order otherwise (a length converted from the record's unit, its `pref_unit` line, into
// `unit`; an empty margin empties the field), nothing for a name that is neither.
std::vector<preset_field> sheet_preset_fields(const preset_list& presets, const QString& name,
                                              const QString& unit);

} // namespace mergix
