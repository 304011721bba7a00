// The data-file controls of the designer's data tab: the data button ("Select Data File" / "Clear Data
// File"), the encoding menu, the grouping and separator fields (created hidden, as the designer's layout
// has them), the "Data File" label (a press shows the file's path) and the file name.
//
// The controls stand at their places in the designer window's coordinates, so that the data tab can take
// them onto its page as they are.
//
// The widget reads and clears the data source it is given. What the rest of the designer shows (the field
// menu, the quantity, "Data Rows", the viewer) it hands to on_update.
#pragma once

#include "data/data_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace mergix {

// The file dialog and the heading question of a data read, asked through the program's prompter.
data_questions prompter_data_questions();

class data_file_widget : public QWidget {
public:
    explicit data_file_widget(QWidget* parent = nullptr);

    // The designer's data source; the widget never owns it.
    void set_source(data_source* source);

    // The reading settings as the controls hold them.
    data_read_settings settings() const;

    // Whether "Use selected page as Template" is ticked (the quantity then follows the record count).
    std::function<bool()> use_as_template;
    // Everything an action changed, for the controls outside this widget.
    std::function<void(const data_tab_update&)> on_update;

    QPushButton* data_button;
    QComboBox* in_file_encoding;
    QLineEdit* group;
    QLineEdit* field_sep;
    QLineEdit* text_sep;
    QLabel* datafile;
    QLineEdit* datafile_name;

private:
    void data_button_Action();
    void in_file_encoding_Change();
    void field_sep_TextChange();
    void datafile_MouseDown();
    void apply(const data_tab_update& u);

    data_source* source_ = nullptr;
};

} // namespace mergix
