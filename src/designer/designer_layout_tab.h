// The designer's fourth tab, "PRINT LAYOUT": the n-up card layout (columns, rows, card, print and sheet
// sizes, gutters, margins, start corner and order), cut and stack, and the hidden registration-mark, bleed
// and per-card orientation settings.
#pragma once

#include "designer/designer_tab.h"
#include "designer/sheet_layout.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace mergix {

// The line width of the registration marks, a number of points: a length typed with a unit suffix becomes
// its points, and leaving the field writes two decimals.
class points_field : public QLineEdit {
public:
    explicit points_field(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

class designer_layout_tab : public designer_tab {
public:
    explicit designer_layout_tab(job_form& form, QWidget* parent = nullptr);

    void show_form() override;

    // Fills the sheet-preset pop-up with "Custom" and the stored presets and applies the first preset.
    void init_defaults(const preset_list& presets);
    // "Template": a PDF chosen in a dialog, or dropped, gives the card size.
    void template_button_Action();
    void template_button_DropObject(const QStringList& files);
    const layout_extras& extras() const { return extras_; }

    QLineEdit* cols = nullptr;
    QLineEdit* rows = nullptr;
    measure_n* cardx = nullptr;
    measure_n* cardy = nullptr;
    measure_n* printx = nullptr;
    measure_n* printy = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label42 = nullptr;
    QLabel* Label8 = nullptr;
    measure_n* gutterx = nullptr;
    measure_n* guttery = nullptr;
    measure_n* marginl = nullptr;
    measure_n* marginb = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* Label31 = nullptr;
    QPushButton* centrebutton = nullptr;
    QLabel* lunits1 = nullptr;
    QLabel* lunits2 = nullptr;
    QCheckBox* layout = nullptr;
    QComboBox* set_names = nullptr;
    drop_button* template_button = nullptr;
    measure_n* sheetx = nullptr;
    measure_n* sheety = nullptr;
    QLabel* Label24 = nullptr;
    QPushButton* switch_button = nullptr;
    QLabel* max_x = nullptr;
    QLabel* max_y = nullptr;
    QPushButton* max_button = nullptr;
    QCheckBox* auto_rotate = nullptr;
    QCheckBox* variable_height = nullptr;
    QComboBox* reg_mark = nullptr;
    measure* rm_height = nullptr;
    QLabel* Label49 = nullptr;
    measure* rm_width = nullptr;
    QLabel* Label50 = nullptr;
    QComboBox* rm_align = nullptr;
    QLabel* Label51 = nullptr;
    QLabel* lunits3 = nullptr;
    measure* rm_offset = nullptr;
    QLabel* Label52 = nullptr;
    measure* bleed = nullptr;
    QCheckBox* cut_stack = nullptr;
    QLineEdit* pg_set = nullptr;
    QLabel* card_label = nullptr;
    QLabel* card_label1 = nullptr;
    QTableWidget* orientation = nullptr;
    QPushButton* orient_button = nullptr;
    QLabel* Label59 = nullptr;
    points_field* rm_stroke = nullptr;
    QLabel* Label60 = nullptr;
    QComboBox* colrow = nullptr;
    QComboBox* start = nullptr;
    QLabel* Label43 = nullptr;
    QLabel* Label9 = nullptr;

private:
    // Runs a layout operation on the form and shows the outcome.
    void act(const std::function<void()>& operation);
    void show_result(const result<void>& outcome);

    layout_extras extras_;
    preset_list presets_;
};

} // namespace mergix
