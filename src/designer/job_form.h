// The designer's job as the user edits it: the job itself (every setting of the designer window, the element
// table, the per-card orientations, the constants, the gradient of the style panel), and apart from it the
// editor state that ties the editors to the job (the current element row, the guard flags, which editor
// controls are shown).
//
// This is the window's model. The window shows it and hands every user change to one of the setters below;
// a setter changes its value and, only when the value really changed, runs the reactions that the change
// has on other settings (the digit count follows the first number, a registration-mark kind proposes its
// sizes, a style change rewrites the current row's colour cell ...), exactly as they follow a user's edit.
// Loading a job applies its items through the same setters, so a later item overrides what an earlier
// item's reaction derived. No widget is involved, so the job can be loaded, saved and snapshotted without
// a window; saving and the snapshot read the job part alone.
#pragma once

#include "data/data_records.h"
#include "job/color_cell.h"
#include "job/element_table.h"
#include "job/job_settings.h"
#include "job/job_snapshot.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace mergix {

struct spot_color;

// One row of a colour picker: its name and the colour string it stands for.
struct picker_row {
    QString name;
    QString value;
};

// The rows of the designer's fill colour picker (with "Gradient" and "Random") or stroke colour picker:
// None, the eight named colours, Custom, [Gradient, Random,] then the colours of the colour list (a spot
// colour as "S-" + name, a process colour by its name and colour string).
std::vector<picker_row> designer_picker_rows(bool fill, const std::vector<spot_color>& spots);

// The rows of the designer's fixed pop-up menus.
const QStringList& start_rows();
const QStringList& colrow_rows();
const QStringList& reg_mark_rows();
const QStringList& rm_align_rows();
const QStringList& ang_menu_rows();
const QStringList& mtext_align_rows();
const QStringList& vtext_align_rows();
const QStringList& htext_align_rows();

// The gradient editor's controls: the selected stop, and which controls are shown and enabled.
struct gradient_panel {
    int selected = -1; // selected stop, -1 for none
    bool linear_enabled = false;
    bool radial_enabled = false;
    bool ang_menu_visible = false;
    bool ang_menu_enabled = false;
    bool ang_rad_visible = false;
    bool ang_rad_enabled = false;
    bool ang_rad_label_visible = false;
    QString ang_rad_label = QStringLiteral("Angle");
};

// What a click on an element cell asks the window to do after the row has been loaded into the editors.
enum class cell_action { none, edit_in_place, edit_in_dialog };

// The editors' labels and the element table's headings, as the last row click left them.
struct editor_view {
    QStringList headings;
    QString text_label;
    QString fill_label = QStringLiteral("Text Color");
    QString stroke_label = QStringLiteral("Stroke Color");
    bool vtext_align_visible = false;
    bool htext_align_visible = true;
    bool label40_visible = true;
    bool stroke_width_visible = true;
    int variable_header = 0;
    int mtext_align = 0;
    int vtext_align = 0;
    int htext_align = 0;
};

// What a job script saves and the run snapshot takes.
struct designer_job {
    job_settings settings;
    element_table elements;
    std::vector<QString> orientation; // the Angle cell of each per-card orientation row
    std::vector<job_constant> constants;
    gradient_values gradient; // the gradient stops and kind of the style panel
    QString unit;             // the unit of the lengths (the preferred unit), for headings and bar code sizes

    // The value of a key as the section writes it ("1"/"0" for flags, the index for pop-ups).
    QString value_text(const QString& key) const;
};

// The editors' state: which element row they write into, the guard flags, and what they show.
struct editor_state {
    int crow = -1;              // element row the editors write into; -1 for none
    int list_index = -1;        // the element table's selected row
    std::vector<int> selection; // the element table's selected rows, ascending
    int data_crow = -1;         // row of the data viewer's last click; independent of `crow`
    bool var_add = false;       // code is filling the editors or adding rows: no cell is written
    bool no_disp = false;       // the display selects a picker's Custom row: no dialog
    bool loading = false;       // a job is being loaded: no dialog opens
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");
    int next_page = 2;                       // the template page of the next page row "+" adds
    int default_font = 0;                    // the font menu row "+" selects
    QString xy_step = QStringLiteral("0,0"); // the steps and the number "++" advances
    QStringList field_names = {QStringLiteral("Select Fields")};
    int field_name_index = 0;
    bool field_names_enabled = false; // a data file has been read
    int fill_opacity_slider = 100;
    int stroke_opacity_slider = 100;
    QString custom_color_text; // the colour the pickers' Custom row stands for
    gradient_panel gradient;
    editor_view view;
};

class job_form {
public:
    // A new job as the designer shows it when it opens: default settings, no rows, the font menu on the
    // default font, the pickers filled from the colour list in `spots`.
    job_form(const QStringList& font_names, const QStringList& font_styles, const QString& default_font,
             const QString& unit, const std::vector<spot_color>& spots);

    designer_job job;
    editor_state editor;

    QStringList font_names;
    QStringList font_styles;
    std::vector<picker_row> fill_rows;
    std::vector<picker_row> stroke_rows;

    // Asks for a colour in the CMYK dialog, starting from the given colour; empty when cancelled. Unset, the
    // Custom rows open nothing.
    std::function<QString(const QString&)> custom_color_dialog;

    // --- generic setters (reactions run only on a real change) ---
    void set_text(const QString& key, const QString& value);
    void set_flag(const QString& key, bool value);
    void set_index(const QString& key, int value);
    QString value_text(const QString& key) const { return job.value_text(key); }

    // --- style panel ---
    void set_text_color_picker(int index);
    void set_stroke_color_picker(int index);
    void set_fill_opacity(const QString& text);
    void set_stroke_opacity(const QString& text);
    void set_fill_opacity_slider(int value);
    void set_stroke_opacity_slider(int value);
    void set_stroke_width(const QString& text);
    void set_over_print(bool value);
    void set_font_name(int index);
    void set_font_type(int index);
    // The picker row with that name (letter case ignored), -1 when none.
    int picker_index(bool fill, const QString& name) const;
    // Writes the style panel into the colour cell of row `editor.crow`.
    void set_color();
    // The gradient description of the editor and the style panel.
    QString get_gradient() const;
    // True when the fill picker shows "Gradient".
    bool fill_is_gradient() const;
    // False while the current row's Font column holds something else (an image's proportions flag, a clip
    // marker's blank): the font menus then write nothing into it.
    bool font_menus_apply() const;

    // --- colour cell display ---
    // Shows a colour cell in the style panel and the gradient editor without writing any cell. Leaves
    // `editor.var_add` set for a non-empty cell; the caller clears it.
    void disp_color(const QString& cell);
    void clear_gradient();

    // --- gradient editor ---
    void gr_add();
    void gr_del();
    void gr_clear();
    void set_linear(bool value);
    void set_radial(bool value);
    void set_ang_menu(int index);
    void set_ang_rad(const QString& text);
    void set_stop_position(int stop, const QString& text);

    // --- element table ---
    // A click on cell (row, column): makes the row current, loads it into the editors, relabels them for
    // its type, and carries out the column's action (align code, field insertion). Returns what the window
    // still has to do for the column.
    cell_action cell_click(int row, int column);
    // Shows row `row` in the editors and relabels them for its type, without writing any cell.
    // `duplicate_button`: the display of "++", which keeps the level menu and shows the second horizontal
    // alignment menu for the circle, split, swing and random texts.
    void display_row(int row, bool duplicate_button);
    // A cell written by the user: stores it and applies the typing rules of its column.
    void edit_cell(int row, int column, const QString& text);
    // A cell written by code: stored as it is, without rules.
    void set_cell(int row, int column, const QString& text);
    void move_up();
    void move_down();

private:
    void after_text_change(const QString& key);
    void after_flag_change(const QString& key);
    void after_index_change(const QString& key);
    // Selects row `index` of the fill (or stroke) picker; an index that names no row leaves it unselected.
    void set_color_picker(bool fill, int index);
    // Moves the fill (or stroke) opacity slider to `value` (limited to 0...100) and writes it to the field.
    void set_opacity_slider(bool fill, int value);
    void picker_changed(bool fill);
    void select_picker_color(bool fill, const QString& color);
    void write_gradient_alone();
    bool crow_valid() const { return valid_row(job.elements, editor.crow); }
    void update_markers();
};

// Takes the run snapshot of the job and the data records; `spot_file` is the colour list the run reads.
job_snapshot load_memory(const designer_job& job, const data_records& records, const QString& spot_file = {});

} // namespace mergix
