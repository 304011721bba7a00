// The n-up window: the sheet, print area, grid, marks, layout modes and descriptions of an n-up job, the
// interlocks that keep the options consistent, the sheet presets, and the run button that imposes the
// chosen or dropped PDF files.
//
// The controls are public members named as the handlers know them, so that tests can drive the window
// as a user does. Options the window never shows (plates, side-lay marks, sheet outline, side registration
// marks, colour strip, job-ID colour) stay at the values it opens with and reach the run through the
// settings.
#pragma once

#include "impose/ups_settings.h"
#include "ui/common/tool_window.h"

#include <QPoint>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace mergix {

class color_picker;
class drop_button;
class measure;
class tool_run;

class ups_window : public tool_window {
    Q_OBJECT
public:
    explicit ups_window(program_settings& settings, QWidget* parent = nullptr);

    // The texts and ticks of the controls now.
    ups_form read_form() const;

    // Imposes `files` as a drop or the open dialog hands them over: refused with a message when a sheet
    // or print size is missing or the print area is larger than the sheet; files without the ".pdf"
    // extension are left out.
    void start(const QStringList& files);

    // The run button's click: the size check, then the open dialog.
    void choose_files();

    // Frame and run area.
    QTabWidget* TabPanel1;
    QPushButton* help_button;
    QLabel* copyright_label;
    QLabel* Canvas1;
    QLineEdit* pdf_file;
    drop_button* action_button;
    QProgressBar* progress;
    // Sheet area.
    QComboBox* set_names;
    measure* sh_wd;
    measure* sh_ht;
    QPushButton* BevelButton1;
    measure* prt_wd;
    measure* prt_ht;
    measure* bleed;
    QLineEdit* fold_h;
    QLineEdit* fold_v;
    measure* bleed_length;
    measure* bleed_offset;
    color_picker* cut_color_picker;
    QString cut_mark_color = QStringLiteral("0 0 0 1");
    // Grid area.
    QLineEdit* rows;
    QLineEdit* columns;
    QLineEdit* scale_x;
    QLineEdit* scale_y;
    QCheckBox* percent;
    measure* xg;
    measure* yg;
    measure* cg;
    measure* left_margin;
    measure* bottom_margin;
    QCheckBox* centre_page;
    QCheckBox* equal_margins;
    std::array<QLabel*, 11> unit_label{};
    // Marks.
    QCheckBox* cut_marks;
    QCheckBox* inner;
    QCheckBox* sheet_centre;
    QCheckBox* side_lay;
    QCheckBox* opa;
    QCheckBox* lmark;
    QLabel* opalabel4;
    measure* opa_dia;
    measure* s_margin;
    measure* t_margin;
    measure* w_margin;
    // Layout modes.
    QCheckBox* mixed;
    QCheckBox* duplex;
    QCheckBox* auto_rotate;
    QCheckBox* head;
    QCheckBox* flip_back;
    QCheckBox* turn;
    QCheckBox* tumble;
    QCheckBox* fill_blanks;
    // Descriptions.
    QLabel* Label38;
    QLineEdit* job_desc;
    QLineEdit* job_desc_size;
    QLineEdit* plate_desc;
    QLineEdit* plate_desc_size;

    tool_run* run() const { return run_; }

private:
    void build_frame();
    void build_sheet_area(QWidget* page, QPoint origin);
    void build_grid_area(QWidget* page, QPoint origin);
    void build_marks_and_modes(QWidget* page, QPoint origin);
    void connect_handlers();
    void event_open();

    void load_defaults(const QString& name);
    void centre_page_action(bool ticked);
    void equal_margins_action(bool ticked);
    void grid_text_change();
    void switch_sizes();
    void percent_action(bool ticked);
    void mixed_action(bool ticked);
    void turn_action(bool ticked);
    void tumble_action(bool ticked);
    void no_mode_steps();
    void head_action(bool ticked);
    void duplex_action(bool ticked);
    void cut_marks_action(bool ticked);
    void opa_action(bool ticked);
    void lmark_action(bool ticked);

    tool_run* run_ = nullptr;
};

} // namespace mergix
