// The window "Data Generator": number, calendar, scratch-card and folder-list generation above, the file
// tools (split, collate, combine, line and tab conversions) below, on one tab.
//
// The number options keep each other consistent as the user edits them: a value set by a handler runs the
// other control's own handler at once, and only when it really changes (Qt's textChanged and toggled).
// Every button checks its settings, asks for its files and runs its job through the tool frame.
#pragma once

#include "datatools/combine_files.h"
#include "datatools/line_conversions.h"
#include "datatools/number_generator.h"
#include "datatools/scratch_sets.h"
#include "ui/common/tool_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <map>

namespace mergix {

class tool_run;

class data_generator : public tool_window {
public:
    explicit data_generator(program_settings& settings, QWidget* parent = nullptr);

    QPushButton* help_button;
    QLabel* copyright_label;
    QTabWidget* TabPanel1;
    QLabel* Canvas1;
    QFrame* Line1;
    QFrame* Line2;
    QProgressBar* progress;

    QCheckBox* calendar;
    QTableWidget* scratch_list;
    QPushButton* PushButton1; // "+"
    QPushButton* PushButton2; // "-"
    QLabel* Label50;
    QLineEdit* setcount;
    QPushButton* PushButton14; // "SCRATCH DATA"

    QLabel* Label21;
    QLineEdit* start_num;
    QLabel* Label36;
    QLineEdit* no_digits;
    QLabel* Label44;
    QLineEdit* skip;
    QLabel* Label48;
    QLineEdit* skip_after;
    QLabel* Label40;
    QLineEdit* num_prefix;
    QLabel* Label41;
    QLineEdit* num_suffix;
    QLabel* Label37;
    QLineEdit* num_count;
    QCheckBox* random_numbers;
    QCheckBox* random_alpha;
    QCheckBox* unique;
    QCheckBox* unique_digits;
    QLabel* Label47;
    QLineEdit* repeat_each;
    QLabel* Label46;
    QLineEdit* repeat_after;
    QLabel* Label42;
    QLineEdit* field_name;
    QCheckBox* add_to_data;
    QCheckBox* add_column;
    QCheckBox* add_rows;
    QCheckBox* digit_column;
    QPushButton* PushButton5;  // "GENERATE DATA"
    QPushButton* PushButton12; // "LIST FOLDER"
    QLabel* Label1;
    QLineEdit* ftypes;

    QLabel* Label45;
    QLineEdit* per_file;
    QCheckBox* include_start;
    QLabel* Label38;
    QLineEdit* cards_page;
    QLabel* Label39;
    QLineEdit* Pages_set;
    QCheckBox* page_wise;
    QPushButton* PushButton9; // "SPLIT FILE"
    QPushButton* PushButton8; // "COLLATE DATA"
    QLabel* Label49;
    QLineEdit* csv;
    QPushButton* PushButton6;  // "ROW WISE"
    QPushButton* PushButton15; // "INTERLEAVE"
    QPushButton* PushButton7;  // "APPEND FILES"
    QLineEdit* num_line;
    QPushButton* PushButton10; // "LINE TO TAB"
    QPushButton* PushButton11; // "TAB TO LINE"
    QCheckBox* blanks;
    QCheckBox* line_separator;
    QPushButton* PushButton13; // "NUMBER TO TAB"

    // The scratch-list row clicked last (or selected after a removal).
    long long scratch_row = 0;

    // What the number options read now.
    number_settings read_number_settings() const;
    scratch_settings read_scratch_settings() const;

    // The job of the last button press ends; for tests.
    bool running() const;

private:
    void build_generation(QWidget* page);
    void build_file_tools(QWidget* page);
    void connect_handlers();

    void start_num_TextChange();
    void random_Action(QCheckBox* box, QCheckBox* other);
    void skip_TextChange();
    void add_Action(QCheckBox* box, QCheckBox* other);
    void add_rows_Action();
    void repeat_TextChange(QLineEdit* own, QLineEdit* other);
    void calendar_Action();
    void generate_Action();
    void list_folder_Action();
    void scratch_Action();
    void scratch_list_CellClick(int row, int column);
    void add_scratch_row();
    void remove_scratch_row();
    void combine_Action(combine_mode mode);
    void collate_Action();
    void split_Action();
    void conversion_Action(conversion kind);

    // Runs `j` for `button`; the tab refuses input meanwhile.
    void start(QPushButton* button, job j);

    std::map<QPushButton*, tool_run*> runs_;
};

// The window's one instance.
data_generator* data_generator_instance(program_settings& settings);

} // namespace mergix
