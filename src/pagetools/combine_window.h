// The combine tool's window "Combine PDF": an ordered list of PDF files (dropped on the list or chosen in
// a dialog, sorted by name on request, moved, removed, cleared), the twelve option boxes that choose the
// operation and keep each other exclusive, their fields, and the action button that runs the chosen
// operation (combine.h) on the tool frame. After every run the list is emptied and the choice reset.
#pragma once

#include "pagetools/combine.h"
#include "ui/common/tool_window.h"

#include <QTableWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace mergix {

class measure_n;
class page_list;
class tool_run;

// The list of files to combine: column 0 the file's name, column 1 its full path. It takes dropped PDF
// files and hands them to `dropped`.
class combine_file_list : public QTableWidget {
    Q_OBJECT
public:
    explicit combine_file_list(QWidget* parent = nullptr);

    std::function<void(const QStringList& files)> dropped;

    void add_file(const QString& path);
    // Sets the names of the first `count` rows in bold: the inputs a run has taken up.
    void mark_rows(int count);
    // The full paths, in list order.
    QStringList files() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class combine_window : public tool_window {
    Q_OBJECT
public:
    explicit combine_window(program_settings& settings, QWidget* parent = nullptr);

    // The row the remove and move buttons act on: set by a click, a drop and the moves only.
    int crow = 0;

    // What the controls ask for, as the job takes it.
    combine_settings read_settings() const;

    // Runs the chosen operation on the listed files.
    void action_button_Action();
    // Adds files as a drop does (the row added last becomes current).
    void add_dropped(const QStringList& files);

    QTabWidget* TabPanel1;
    QPushButton* action_button;
    QProgressBar* progress;
    combine_file_list* file_list;
    QPushButton* PushButton1; // "-"
    QPushButton* PushButton2; // "^"
    QPushButton* PushButton3; // "v"
    QPushButton* PushButton4; // "Select files to combine"
    QPushButton* PushButton5; // "C"
    QLabel* Canvas1;
    QCheckBox* name_sort;
    QCheckBox* odd_even;
    QCheckBox* last_insert;
    QLineEdit* after;
    QLineEdit* replace_page;
    QCheckBox* last_replace;
    QCheckBox* last_pdf;
    QCheckBox* left_side;
    QCheckBox* top_side;
    QCheckBox* right_side;
    QCheckBox* bottom_side;
    QCheckBox* join_hor;
    QCheckBox* join_ver;
    QCheckBox* add_blank;
    QLineEdit* multiples;
    QCheckBox* place;
    measure_n* plx;
    measure_n* ply;
    QComboBox* align;
    QLineEdit* scale_factor;
    QComboBox* top_bottom;
    QCheckBox* alternate;
    QCheckBox* reverse;
    measure_n* gx;
    page_list* pages;
    QPushButton* help_button;
    QLabel* copyright_label;

private:
    void build();
    void connect_controls();
    void add_from_dialog();
    void sort_if_asked();
    void remove_row();
    void move_row(int step);
    void clear_list();
    void do_clear();
    void box_changed(QCheckBox* box, bool ticked);
    void run_finished();

    tool_run* run_ = nullptr;
    // The twelve option boxes, in the order the window's opening clears them.
    std::vector<QCheckBox*> boxes_;
};

} // namespace mergix
