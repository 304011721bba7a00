// The defaults window "DEFAULTS": sheet and plate presets, the default font, the custom colours of
// spot.txt and the SQL connection defaults, on the tabs "DEFAULTS", "CUSTOM COLORS" and "SQL SERVER".
//
// The window works in place on the session's program settings (sheet_presets, plate_presets,
// default_font, pref_unit, sql_connection). Opening re-reads defaults.txt and spot.txt. "Save Defaults"
// writes defaults.txt (its enabled state marks changes not yet saved; closing then asks "Quit without
// saving changes ?"); the colour tab's "SAVE" writes spot.txt. Both saves keep what another copy of the
// program saved into the file since the window read it (named_merge.h) and say so. While the window is open
// the unit menu sets pref_unit; closing puts back the unit found at opening.
//
// The controls are public members named as the handlers know them, so that tests can drive the window
// without a screen; every message and question goes through current_prompter().
#pragma once

#include "base/named_merge.h"
#include "ui/common/tool_window.h"

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace mergix {

class cmyk_editor;
class color_picker;
class measure;
class measure_n;
struct preset_list;

class defaults_window : public tool_window {
    Q_OBJECT
public:
    // Builds the window and fills it (reads defaults.txt, spot.txt and the settings).
    explicit defaults_window(program_settings& settings, QWidget* parent = nullptr);
    ~defaults_window() override;

    // The desktop session ends (a logout) while the window is open. With changes not saved the window asks
    // "Quit without saving changes ?" as its close box does where the session manager lets it ask
    // (`may_ask`), and false, for No, keeps the session. Where it may not ask, defaults.txt stays as it was
    // and the next start says that the changes were not saved (defaults_not_saved_message).
    bool session_ending(bool may_ask);

    // Window properties.
    int crow = -1; // the spot_box row last clicked; -1 when none is chosen
    QString last_units;
    QString default_style;
    double default_size = 0;

    // DEFAULTS tab.
    QTabWidget* TabPanel1;
    QLineEdit* set_name;
    QTableWidget* paper_names;
    QTableWidget* plate_names; // hidden
    QWidget* UpDownArrows1;
    QToolButton* paper_up;
    QToolButton* paper_down;
    QWidget* UpDownArrows2; // hidden
    QToolButton* plate_up;
    QToolButton* plate_down;
    QPushButton* del_paper;
    QPushButton* del_plate; // hidden
    measure* sh_wd;
    measure* sh_ht;
    measure* prt_wd;
    measure* prt_ht;
    measure* bleed;
    measure* bleed_length;
    measure_n* bleed_offset;
    QLineEdit* pl_wd; // the plate fields are hidden
    QLineEdit* pl_ht;
    QLineEdit* pl_o;
    QLineEdit* pl_g;
    color_picker* cut_color_picker;
    QLineEdit* cut_mark_color; // hidden
    QComboBox* unit;
    std::array<QLabel*, 6> unit_label;
    QComboBox* standard_sizes;
    QPushButton* add_button;
    QPushButton* PushButton4; // "Switch"
    QPushButton* clear_button;
    QPushButton* save_button;
    QComboBox* font_menu;
    QComboBox* style_menu; // hidden
    QLineEdit* font_size;  // hidden
    QPushButton* export_button;
    QPushButton* import_button;
    QPushButton* help_button;

    // CUSTOM COLORS tab.
    QTableWidget* spot_box;
    cmyk_editor* ink_editor;
    QLineEdit* sname;
    QComboBox* color_type;
    QPushButton* PushButton1; // "ADD / UPDATE"
    QPushButton* PushButton2; // "SAVE"
    QPushButton* PushButton3; // "-"

    // SQL SERVER tab.
    QLineEdit* sql_host;
    QLineEdit* sql_port;
    QLineEdit* sql_db;
    QLineEdit* sql_user;
    QLineEdit* sql_pass;

    // A click on a row of spot_box: loads that colour into the editor.
    void spot_box_cell_click(int row);

    // Methods the handlers share.
    void read_defaults();
    void save_defaults();
    void load_defaults(const QString& name);
    void load_new();
    void add_setting();
    void load_units();
    void clear_fields();
    void disable_sheet();
    void enable_sheet();

private:
    struct preset_pair {
        QTableWidget* list;
        preset_list& presets;
    };
    preset_pair sheet_pair();
    preset_pair plate_pair();

    void build_defaults_tab(QWidget* page);
    void build_colours_tab(QWidget* page);
    void build_sql_tab(QWidget* page);
    // The keyboard focus order of the three tabs, then the help button.
    void set_focus_order();
    void connect_handlers();
    void event_open();
    // The font menus and the size field show default_font, default_style and default_size, as opening
    // the window picks their rows.
    void show_font_defaults();
    bool cancel_close();
    // Closing asks before dropping unsaved changes; the base then restores the unit.
    bool may_close() override;

    std::array<QLineEdit*, 7> sheet_fields() const;
    std::array<QLineEdit*, 4> plate_fields() const;
    void mark_changed();
    void fill_list(QTableWidget* list, const QStringList& names);

    void preset_chosen(QTableWidget* list);
    void name_changed();
    void add_button_action();
    void standard_size_chosen(int row);
    void switch_sizes();
    void unit_changed();
    void plate_field_changed(QLineEdit* field);
    void clear_defaults();
    void save_button_action();
    void move_preset(preset_pair pair, int step);
    void delete_preset(preset_pair pair);
    void export_defaults();
    void import_defaults();
    void colour_name_changed();
    void add_colour();
    void save_colours();
    void remove_colour();
    // The colour rows of spot_box, and spot_box filled with `rows`.
    std::vector<named_entry> colour_rows() const;
    void show_colours(const std::vector<named_entry>& rows);

    // The colours of spot.txt when the window read or wrote it last (none when it could not be read): a
    // save merges what another copy of the program saved since.
    std::optional<std::vector<named_entry>> colours_as_read_;
};

// The open defaults window, or a new one (deleted when it closes).
defaults_window* defaults_instance(program_settings& settings);

// What the start says when a session's end dropped the DEFAULTS window's changes without asking, once:
// nothing otherwise.
std::optional<QString> defaults_not_saved_message();

} // namespace mergix
