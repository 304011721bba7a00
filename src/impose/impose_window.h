// What the n-up and the single-copy windows share: the controls both have (sheet and print area, presets,
// bleed and folds, grid, scale, margins, centring, cut marks and their colour, OPA dots and L marks, the
// job description, the page options, the run area), the rules that keep them consistent (rows and columns
// against the rotate box, the two centring choices, OPA against L marks, Switch, the scale unit), what
// both do on opening and the size check before a run. Each window places the controls at its own places,
// builds what is its own and then calls `connect_shared()`.
#pragma once

#include "impose/qt_impose_parts.h"
#include "ui/common/tool_window.h"

#include <QString>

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

class impose_window : public tool_window {
    Q_OBJECT
public:
    explicit impose_window(program_settings& settings, QWidget* parent = nullptr);

    // Applies the sheet preset `name` chosen in the sheet preset menu.
    virtual void load_defaults(const QString& name) = 0;

    // Frame and run area.
    QTabWidget* TabPanel1 = nullptr;
    QPushButton* help_button = nullptr;
    QLabel* copyright_label = nullptr;
    QLineEdit* pdf_file = nullptr;
    drop_button* action_button = nullptr;
    QProgressBar* progress = nullptr;
    // Sheet, print area, bleed and cut marks.
    QComboBox* set_names = nullptr;
    measure* sh_wd = nullptr;
    measure* sh_ht = nullptr;
    QPushButton* BevelButton1 = nullptr;
    measure* prt_wd = nullptr;
    measure* prt_ht = nullptr;
    measure* bleed = nullptr;
    QLineEdit* fold_h = nullptr;
    QLineEdit* fold_v = nullptr;
    measure* bleed_length = nullptr;
    color_picker* cut_color_picker = nullptr;
    // The colour string the picker handed over last: what the run reads.
    QString cut_mark_color = QStringLiteral("0 0 0 1");
    QCheckBox* cut_marks = nullptr;
    QCheckBox* inner = nullptr;
    // Grid, scale, gutters and margins.
    QLineEdit* rows = nullptr;
    QLineEdit* columns = nullptr;
    QLineEdit* scale_x = nullptr;
    QLineEdit* scale_y = nullptr;
    QCheckBox* percent = nullptr;
    QLineEdit* xg = nullptr;
    QLineEdit* yg = nullptr;
    measure* left_margin = nullptr;
    measure* bottom_margin = nullptr;
    QCheckBox* centre_page = nullptr;
    QCheckBox* equal_margins = nullptr;
    QCheckBox* sheet_centre = nullptr;
    // OPA dots and L marks.
    QCheckBox* opa = nullptr;
    QCheckBox* lmark = nullptr;
    QLabel* opalabel4 = nullptr;
    measure* opa_dia = nullptr;
    measure* s_margin = nullptr;
    measure* t_margin = nullptr;
    measure* w_margin = nullptr;
    // Job description and page options.
    QLineEdit* job_desc = nullptr;
    QLineEdit* job_desc_size = nullptr;
    QCheckBox* duplex = nullptr;
    QCheckBox* flip_back = nullptr;
    QCheckBox* auto_rotate = nullptr;

protected:
    // The handlers of the shared controls; `scale_unit` is the unit label between the scale fields.
    void connect_shared(QLabel* scale_unit);

    // What opening does to the shared fields alike: the grid, gutters and margins empty, no folds, the
    // OPA sizes in millimetres, the copyright text.
    void open_shared();

    // The fields a sheet preset fills.
    sheet_fields preset_fields(QLineEdit* bleed_offset) const;

    // The sheet and print sizes are all given; otherwise says so and returns false.
    bool sizes_given() const;

    // Center Individual page ticked or not: gutters and margins emptied and locked, inner marks and the
    // sheet centre mark with it, Equal Margins unticked.
    virtual void centre_page_action(bool ticked);
    void equal_margins_action(bool ticked);
    spacing_controls spacing() const;

private:
    void switch_sizes();
};

} // namespace mergix
