// The designer's third tab, "SELECT / VIEW DATA": the data file (data_file_widget), the viewer of its records
// (data_viewer_widget), the constants (constants_table_widget), and the hidden data options (variable
// markers, missing glyph, line breaks, quantity field, multiples, sorting, text from a file, SQL).
//
// The widgets do the work on the window's data source; the page binds the grouping field and the options
// to the job's settings and carries what a data-file action changed to the form (the field menu, the
// quantity) and to the viewer.
#pragma once

#include "data/data_choice.h"
#include "designer/constants_table_widget.h"
#include "designer/data_file_widget.h"
#include "designer/data_viewer_widget.h"
#include "designer/designer_tab.h"
#include "ui/common/measure_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mergix {

class designer_data_tab : public designer_tab {
public:
    designer_data_tab(job_form& form, data_source& data, QWidget* parent = nullptr);

    void show_form() override;

    // Called when a data-file dialog was cancelled: the start number takes the focus.
    std::function<void()> focus_num_start;

    data_viewer_widget* viewer = nullptr;
    data_file_widget* data_file = nullptr;
    constants_table_widget* constants = nullptr;
    QComboBox* read_file_encoding = nullptr;
    QPushButton* reat_text = nullptr;
    QLabel* Label53 = nullptr;
    measure* var_start = nullptr;
    QLabel* Label54 = nullptr;
    measure* var_end = nullptr;
    QCheckBox* ignore_linebreak = nullptr;
    measure* missing_glyph = nullptr;
    QLabel* Label55 = nullptr;
    QLineEdit* qty_field_name = nullptr;
    QLabel* field_label = nullptr;
    QLineEdit* multiples = nullptr;
    QLabel* multiples_label = nullptr;
    QPushButton* sort_button = nullptr;
    QLineEdit* sort_fields = nullptr;
    QPushButton* PushButton12 = nullptr;

private:
    void show_data_update(const data_tab_update& update);
    void constants_edited();
};

} // namespace mergix
