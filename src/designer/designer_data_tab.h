// The designer's third tab, "SELECT / VIEW DATA": the data file (data_file_widget), the viewer of its records
// (data_viewer_widget), the constants (constants_table_widget), and the hidden data options (variable
// markers, missing glyph, line breaks, quantity field, multiples, sorting, text from a file, SQL).
//
// Every control stands at its place in the window's coordinates. Of the page's controls only the encoding,
// the data button and file name, "Data Rows" with "View Data", the record list and "Row Number : " are
// shown; the others are made hidden and stay so, yet hold the job's values (jobs save and load them).
//
// The widgets do the work on the window's data source; the page binds the grouping field and the options
// to the job's settings and carries what a data-file action changed to the form (the field menu, the
// quantity) and to the viewer.
#pragma once

#include "base/program_settings.h"
#include "data/data_choice.h"
#include "designer/constants_table_widget.h"
#include "designer/data_file_widget.h"
#include "designer/data_viewer_widget.h"
#include "designer/designer_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mergix {

class designer_data_tab : public designer_tab {
public:
    // `sql` holds the connection defaults the SQL export window starts from.
    designer_data_tab(job_form& form, data_source& data, const sql_settings& sql, QWidget* parent = nullptr);

    void show_form() override;

    // Called when a data-file dialog was cancelled: the start number takes the focus.
    std::function<void()> focus_num_start;

    data_viewer_widget* viewer = nullptr;
    data_file_widget* data_file = nullptr;
    constants_table_widget* constants = nullptr;
    QLineEdit* sort_fields = nullptr;
    QPushButton* sort_button = nullptr;
    QPushButton* PushButton12 = nullptr;
    QLabel* field_label = nullptr;
    QLineEdit* qty_field_name = nullptr;
    QLabel* multiples_label = nullptr;
    QLineEdit* multiples = nullptr;
    QLabel* Label53 = nullptr;
    QLineEdit* var_start = nullptr;
    QLabel* Label54 = nullptr;
    QLineEdit* var_end = nullptr;
    QCheckBox* ignore_linebreak = nullptr;
    QLabel* Label55 = nullptr;
    QLineEdit* missing_glyph = nullptr;
    QPushButton* reat_text = nullptr;
    QComboBox* read_file_encoding = nullptr;

    // --- handlers ---
    void sort_button_Action();
    void PushButton12_Action();
    void reat_text_Action();

private:
    void create_controls();
    // Puts a group's controls on the page at the places they hold in the group, in the same state.
    void take_controls(QWidget* group);
    void set_keyboard_order();
    void show_data_update(const data_tab_update& update);
    void constants_edited();

    data_source& data_;
    const sql_settings& sql_;
};

} // namespace mergix
