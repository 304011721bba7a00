// The single-copy imposition window: the sheet, print area, grid, gutters, margins, scale, bleed and cut
// marks, OPA dots or L marks, the job description and the page order, with the sheet presets and the
// interlocks between the options. Its action button takes PDF files (chosen or dropped) and runs the
// single-copy job (single_job.h) over them.
#pragma once

#include "impose/single_settings.h"
#include "ui/common/tool_window.h"

#include <QString>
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
class measure_n;
class tool_run;

class single_copy : public tool_window {
    Q_OBJECT
public:
    explicit single_copy(program_settings& settings, QWidget* parent = nullptr);

    // The texts and ticks of the controls now.
    single_form read_form() const;

    // Runs the job over `files` after the size check; false when nothing started.
    bool start(const QStringList& files);

    // The unit caption `index` (0, 1 and 4 to 13); null for any other index.
    QLabel* unit_label(int index) const;

    // Applies the sheet preset `name`, or the built-in values of "Custom".
    void load_defaults(const QString& name);

    QPushButton* help_button;
    QLabel* copyright_label;
    QTabWidget* TabPanel1;
    QComboBox* set_names;
    measure* sh_wd;
    measure* sh_ht;
    QPushButton* BevelButton1;
    measure* prt_wd;
    measure* prt_ht;
    QLineEdit* fold_h;
    QLineEdit* fold_v;
    measure* bleed;
    QCheckBox* ext_bleed;
    measure* bleed_length;
    measure_n* bleed_offset;
    measure_n* spine;
    QLineEdit* rows;
    QLineEdit* columns;
    QLineEdit* scale_x;
    QLineEdit* scale_y;
    QCheckBox* percent;
    QLineEdit* xg;
    QLineEdit* yg;
    measure* left_margin;
    measure* bottom_margin;
    QCheckBox* centre_page;
    QCheckBox* equal_margins;
    color_picker* cut_color_picker;
    QCheckBox* sheet_centre;
    QCheckBox* opa;
    QCheckBox* lmark;
    QLabel* opalabel4;
    measure* opa_dia;
    measure* s_margin;
    measure* t_margin;
    measure* w_margin;
    QLabel* Label40;
    QLineEdit* job_desc;
    QLineEdit* job_desc_size;
    QComboBox* job_location;
    QComboBox* repeat;
    QCheckBox* duplex;
    QCheckBox* cut_stack;
    QCheckBox* flip_back;
    QCheckBox* auto_rotate;
    QCheckBox* cut_marks;
    QCheckBox* inner;
    QCheckBox* top_down;
    QLineEdit* pdf_file;
    drop_button* action_button;
    QProgressBar* progress;
    QLineEdit* layout;

    // The colour strings the pickers handed over last: what the run reads.
    QString cut_mark_color = QStringLiteral("0 0 0 1");

private:
    void build();
    void connect_handlers();
    void event_open();
    void init_defaults();
    bool sizes_given() const;
    void action_clicked();
    bool start_job(const QStringList& files);

    void grid_changed();
    void layout_changed();
    void centre_page_changed(bool on);
    void equal_margins_changed(bool on);
    void percent_changed(bool on);
    void switch_sizes();
    void duplex_changed(bool on);
    void cut_marks_changed(bool on);
    void opa_changed(bool on);
    void lmark_changed(bool on);
    void cut_color_changed();

    QWidget* form_ = nullptr;
    std::array<QLabel*, 14> units_{};
    tool_run* run_ = nullptr;
};

} // namespace mergix
