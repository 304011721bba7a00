// What the n-up and the single-copy windows do alike with their controls: the OPA / L-mark interlock, the
// spacing fields that "Center Individual page" and "Equal Margins" take over, the rotate box, the cut-mark
// colour, the sheet presets, the sheet-size check and the "Job" caption.
#pragma once

#include "impose/ups_presets.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace mergix {

class color_picker;

// The registration marks: OPA circles and L marks exclude each other, and only OPA has a white margin.
struct mark_controls {
    QCheckBox* opa;
    QCheckBox* lmark;
    QLabel* size_caption;
    QLineEdit* white_margin;
};

void opa_toggled(const mark_controls& c, bool on, const QString& unit);
void lmark_toggled(const mark_controls& c, bool on, const QString& unit);

// The gutters and margins, and the inner marks that follow them.
struct spacing_controls {
    QLineEdit* gutter_x;
    QLineEdit* gutter_y;
    QLineEdit* left_margin;
    QLineEdit* bottom_margin;
    QCheckBox* inner;
};

// A centring choice ticked empties the gutters and margins and locks them, with inner marks; untied, the
// gutters start empty again and the fields open.
void lock_spacing(const spacing_controls& c, bool locked);

// A grid given by rows or columns is laid as given: "Auto Rotate" becomes a plain "Rotate", left off.
void grid_given(const QLineEdit* rows, const QLineEdit* columns, QCheckBox* auto_rotate);

// The colour string of the row now chosen in `picker`, kept in `color`; a cancelled entry (no value) keeps
// the colour the marks had.
void take_cut_color(color_picker* picker, QString& color);

// The fields a sheet preset fills.
struct sheet_fields {
    QLineEdit* sh_wd;
    QLineEdit* sh_ht;
    QLineEdit* prt_wd;
    QLineEdit* prt_ht;
    QLineEdit* left_margin;
    QLineEdit* bottom_margin;
    QLineEdit* bleed;
    QLineEdit* bleed_length;
    QLineEdit* bleed_offset;
};

// Fills the sheet preset menu: "Custom", then the stored presets. Returns the row to start with, the first
// stored preset where there is one.
int fill_preset_menu(QComboBox* menu, const QStringList& names);

// Puts a preset's texts into the fields, and its colour row into `picker` and `color` (a name that is no
// row keeps the colour the marks had).
void show_preset(const std::vector<preset_field>& preset, const sheet_fields& f, color_picker* picker,
                 QString& color);

// Whether the sheet and the print area are both given (no field reads as zero).
bool sizes_given(const QLineEdit* sh_wd, const QLineEdit* sh_ht, const QLineEdit* prt_wd,
                 const QLineEdit* prt_ht);
const QString& sizes_message();

// The green "Job" caption at its place on `page`: a click on it edits the description in `job_desc` in the
// text dialog, a cancelled dialog keeping the text.
QLabel* place_job_caption(QWidget* page, QLineEdit* job_desc, int left, int top, QPoint origin);

} // namespace mergix
