// What the program holds for the length of a session: the preferences and defaults read at start-up, the
// data folder's files, the font lists. The launcher owns the one instance and hands it to every tool window;
// the defaults window and the launcher's unit menu change it. Only the GUI thread touches it: a generation
// run copies what it needs into its job snapshot before it starts.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace mergix {

// Named presets: two parallel lists, the names and each preset's definition block (its "name:key:value"
// lines joined by CR).
struct preset_list {
    QStringList names;
    QStringList blocks;

    void clear() {
        names.clear();
        blocks.clear();
    }
};

// The MySQL connection defaults. The password is held for the session only; it is stored in the user's
// secret store, never in a file.
struct sql_settings {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
};

struct program_settings {
    // Unit and view preference.
    QString pref_unit; // "mm", "in", "cm" or "pt"
    QStringList units_list;
    bool view_vorozad = false;

    // Data-folder files (full paths).
    QString defaults_file;
    QString pref_file;
    QString spot_file;
    QString description_file;

    // Presets and defaults.
    preset_list sheet_presets;
    preset_list plate_presets;
    sql_settings sql_connection;
    // The text of defaults.txt when this session last read or wrote it (empty for no file; none before
    // the first read): a save merges what another copy of the program saved since.
    std::optional<QString> defaults_as_read;
    // What of defaults.txt the last reading did not read as written, in words (defaults_file.h).
    QStringList defaults_faults;

    // Fonts.
    QStringList font_names;
    QStringList font_styles;
    QString default_font;

    // The colour last picked from a preview, which the CMYK entry's COPY takes.
    QColor picked_color = QColor(0, 0, 0);

    // The page margins the viewer's "Save Margins" kept last: left, top, right, bottom, as shown.
    std::array<QString, 4> crop_margins;
};

} // namespace mergix
