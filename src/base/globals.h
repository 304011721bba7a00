// Program-wide state: values that outlive every window, filled at start-up, through which windows hand
// values to one another.
//
// Only the GUI thread touches these. A generation run copies what it needs into its job snapshot before it
// starts and never reads them from its thread.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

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

// Texts carried into a modal dialog and the edited text back.
struct dialog_texts {
    QString get_input;
    QString get_user_input;
    QString get_variables;
    QString get_variables_title;
    QString message;
};

struct module_globals {
    // Run state.
    QStringList open_windows; // names of the open tool windows, oldest first
    QStringList input_list;   // input files of the current tool run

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

    // Fonts.
    QStringList font_names;
    QStringList font_styles;
    QString default_font;

    // Dialog hand-over values.
    QString custom_color_text;
    QColor picked_color = QColor(0, 0, 0);
    dialog_texts dialog_text;

    // Texts and constants.
    QString copyright_text;
    QString product_name;
    QString version_text;
    QString platform_suffix;
};

// The one set of globals. Call init_module_globals once at start-up before anything reads them.
module_globals& globals();

// Gives every global its start value (empty lists and texts, False, black).
void init_module_globals();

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
