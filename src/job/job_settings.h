// The settings of a designer job: every numbering, style, template, copy, layout, mark and marker setting,
// as the job script's section items carry them.
#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace mergix {

// The settings of the job that the section items carry, plus the few the run snapshot reads beside them.
// Texts are kept as typed; pop-ups by their row index (-1 for none).
struct job_settings {
    QString num_start = QStringLiteral("1");
    QString digits = QStringLiteral("1");
    QString skip = QStringLiteral("1");
    bool of_pages = false;
    QString prefix_text;
    QString suffix_text;
    QString group = QStringLiteral("1");
    int font_name = -1;
    int font_type = 0;
    int text_color_picker = 1; // Black
    QString text_col = QStringLiteral("0 0 0 1");
    bool over_print = false;
    QString fill_opacity = QStringLiteral("100");
    int stroke_color_picker = 0; // None
    QString stroke_col = QStringLiteral("None");
    QString stroke_opacity = QStringLiteral("100");
    QString stroke_width = QStringLiteral(".25");
    bool use_as_template = true;
    bool place_template = false;
    QString pg_no = QStringLiteral("1");
    QString qty_field_name;
    QString multiples = QStringLiteral("1");
    bool reverse = false;
    int start = 0;
    int colrow = 0;
    bool layout = false;
    bool auto_rotate = false;
    QString sheetx, sheety, printx, printy;
    QString cols = QStringLiteral("1");
    QString rows = QStringLiteral("1");
    QString cardx, cardy, gutterx, guttery, marginl, marginb;
    bool cut_stack = false;
    QString qty_per_file;
    QString pg_set;
    QString bleed;
    int reg_mark = 0;
    QString rm_width, rm_height, rm_offset;
    int rm_align = 0;
    QString rm_stroke = QStringLiteral("1");
    QString var_start = QStringLiteral("[");
    QString var_end = QStringLiteral("]");
    QString missing_glyph = QStringLiteral("?");
    bool ignore_linebreak = false;
    // Read by the run snapshot, not carried by the section.
    QString pg_qty = QStringLiteral("1");
    QString filter;
    bool number_selected = false;
    bool save_number = false;

    bool operator==(const job_settings&) const = default;
};

// How a setting is held, for the section items and the generic setters.
using setting_member = std::variant<QString job_settings::*, bool job_settings::*, int job_settings::*>;

// The setting behind a section key (letter case ignored), or none for keys that are no plain setting
// (the tables and the two colour pickers have their own rules).
std::optional<setting_member> setting_for_key(const QString& key);

} // namespace mergix
