// The designer's first tab, "VARIABLE SETTING": the element table with its arrows and buttons, the style
// panel of the current element with its gradient editor, the automatic numbering, the template's page
// selection, the settings-script buttons, and the window's run controls (the action button with its progress
// bar lying on it), each at its fixed place.
//
// The page shows the element rows, the style panel and the editors' labels from the form, and hands every
// cell edit, click and style change to the form.
#pragma once

#include "designer/designer_tab.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/page_list_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <optional>

namespace mergix {

// The pair of arrows that move the current element row.
struct up_down_arrows {
    QWidget* box = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

class designer_elements_tab : public designer_tab {
public:
    // The window's run controls stand on this page: `action_button` at its place, `progress` on it.
    designer_elements_tab(job_form& form, drop_button* action_button, QProgressBar* progress,
                          QWidget* parent = nullptr);

    void show_form() override;

    // A click on an element cell: the form loads the row, then the cell opens for typing or its text goes
    // through the text dialog, as the column wants.
    void variable_box_CellClick(int row, int column);

    // The row buttons: "+" adds a row of the type menu's type, "-" deletes the selected rows, "New" starts an
    // empty job, "++" copies the selected rows.
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();

    // Run after "+" and "-": the window puts the preview's measuring back to its first mode. Unset, nothing.
    std::function<void()> reset_measuring;

    // Edits a long text or condition; the edited text, or none when cancelled. Replaceable (tests).
    std::function<std::optional<QString>(const QString&)> text_dialog;

    QLineEdit* filter = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label11 = nullptr;
    QWidget* Canvas1 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* prefix_text = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* num_start = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* qty_label = nullptr;
    QLineEdit* pg_qty = nullptr;
    QLineEdit* digits = nullptr;
    QLabel* Label22 = nullptr;
    page_list* pg_no = nullptr;
    QLineEdit* text_col = nullptr;
    QLineEdit* fill_opacity = nullptr;
    QComboBox* stroke_color_picker = nullptr;
    QLineEdit* stroke_opacity = nullptr;
    QSlider* stroke_opacity_slider = nullptr;
    QLineEdit* stroke_col = nullptr;
    QLineEdit* stroke_width = nullptr;
    QCheckBox* of_pages = nullptr;
    QLabel* pg_label = nullptr;
    QComboBox* variable_type = nullptr;
    QComboBox* text_color_picker = nullptr;
    QSlider* fill_opacity_slider = nullptr;
    QTableWidget* variable_box = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QLabel* Label35 = nullptr;
    QLineEdit* suffix_text = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* font_name = nullptr;
    QLabel* auto_label = nullptr;
    QComboBox* field_names = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* save_settings = nullptr;
    QPushButton* load_settings = nullptr;
    QLabel* Label21 = nullptr;
    QComboBox* vtext_align = nullptr;
    QTableWidget* gradient_box = nullptr;
    QLineEdit* ang_rad = nullptr;
    QComboBox* ang_menu = nullptr;
    QCheckBox* Radial = nullptr;
    QCheckBox* linear = nullptr;
    QPushButton* PushButton7 = nullptr;
    QLabel* Label36 = nullptr;
    QPushButton* gr_del = nullptr;
    QPushButton* gr_add = nullptr;
    QComboBox* font_type = nullptr;
    QLineEdit* skip = nullptr;
    QLabel* Label37 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* ang_rad_label = nullptr;
    QCheckBox* over_print = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* use_as_template = nullptr;
    QCheckBox* number_selected = nullptr;
    QLabel* Label40 = nullptr;
    QLineEdit* xy_step = nullptr;
    QCheckBox* place_template = nullptr;
    QComboBox* variable_header = nullptr;
    QComboBox* function_names = nullptr;
    QLabel* Label44 = nullptr;
    QLabel* stroke_label = nullptr;
    QLabel* text_label = nullptr;
    QCheckBox* old_script = nullptr;
    QCheckBox* save_number = nullptr;
    QLabel* qty_label1 = nullptr;
    QCheckBox* reverse = nullptr;
    QLineEdit* qty_per_file = nullptr;
    QComboBox* text_styles = nullptr;
    QComboBox* mtext_align = nullptr;
    QComboBox* htext_align = nullptr;
    up_down_arrows UpDownArrows1;

private:
    void create_controls(drop_button* action_button, QProgressBar* progress);
    void set_starting_state();
    void set_keyboard_order();
    void connect_controls();
    void show_style();
    void show_elements();
};

} // namespace mergix
