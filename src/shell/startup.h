// What the program sets up once per launch, before the launcher takes input: the data folder and its files,
// the blank start PDF, the preferences of pref.txt, the unit list and the font lists.
#pragma once

#include "base/product.h"
#include "base/program_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mergix {

// "mergix Utilities - Version : 1.0.0 - 64 Bit"; the middle reads " Utilities - Beta Version : " for any
// stage but final.
QString launcher_title(int stage_code = app_stage_code);

// Applies the first line of pref.txt to the settings: items split at "|", each a key, "~" and a value (the
// text up to the next "~"); keys without letter case, later items win, unknown keys ignored.
// Blanks around a value are dropped. "pref_unit" takes mm, in, cm or pt in any letter case, stored in small
// letters; an empty value changes nothing and any other unit falls back to "mm", told in `faults` (when
// given) naming the line and the value. "view_vorozad" sets the view-output flag ("1" is true).
// Returns the value of the last "ignore_bookmarks" item, for the launcher's check box.
std::optional<bool> apply_pref_line(program_settings& settings, const QString& line,
                                    QStringList* faults = nullptr);

struct startup_result {
    // False when the data folder or its start PDF could not be made; the user has been told and the
    // application must end.
    bool installed = false;
    // The "ignore_bookmarks" item of pref.txt, when it has one.
    std::optional<bool> ignore_bookmarks;
    // What the user must be told, in order.
    QStringList messages;
};

// The start-up: the data folder (created when missing) and its files
// bound, start_pdfo.pdf written when missing; pref.txt read; the unit list; the font lists and the
// fallback default font. Failures come back as messages for the launcher to show.
startup_result run_startup(program_settings& settings);

} // namespace mergix
