// The window "VISITING CARD FORMAT": the field template of fifteen fixed vCard items (ADD, CLEAR, NEW, SAVE,
// LOAD), the data file whose fields fill it, and the two generators.
#pragma once

#include "datatools/vcard_cards.h"
#include "ui/common/tool_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace mergix {

class tool_run;

class vcard : public tool_window {
public:
    explicit vcard(program_settings& settings, QWidget* parent = nullptr);

    QTabWidget* TabPanel1;
    QPushButton* new_button;
    QPushButton* PushButton2; // "Data File"
    QComboBox* field_names;
    QTableWidget* vcard_list; // the template table
    QPushButton* add_button;
    QPushButton* clear_button;
    QLabel* Label1;
    QPushButton* load_button;
    QPushButton* save_button;
    QCheckBox* single_file;
    QPushButton* PushButton1; // "Generate VCARD"
    QPushButton* PushButton3; // "Generate VCARD Text"
    QLabel* Canvas1;
    QLabel* copyright_label;
    QProgressBar* progress;

    // The template row clicked last.
    int crow = 0;

    // The template as the table holds it.
    vcard_template read_template() const;

    bool running() const;

private:
    void new_button_Action();
    void new_vcard();
    void add_button_Action();
    void clear_button_Action();
    void save_button_Action();
    void load_button_Action();
    void vcard_CellClick(int row, int column);
    void data_file_Action();
    void generate(vcard_form form);
    void set_row(int row, const vcard_template_row& value);

    QString data_file_; // the chosen data file; empty: none
    bool head_ = false;
    // One run for each of the two buttons: the pressed one shows the count of cards written.
    tool_run* card_run_ = nullptr;
    tool_run* text_run_ = nullptr;
};

vcard* vcard_instance(program_settings& settings);

} // namespace mergix
