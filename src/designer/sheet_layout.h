// The n-up card layout of the print layout tab: centring the card grid, the "Maximum" fit of cards on the
// sheet, the quarter turn of the sheet, variable sheet height, the card size read from a template PDF,
// sheet-size presets, the orientation table and cut and stack.
//
// Every operation works on the job form through its setters, so the reactions of a change run as they do
// for a user's edit. Lengths are read as numbers in the preferred unit; lengths are written with two
// decimals and their sign (a grid wider than its sheet gives a negative margin).
#pragma once

#include "base/program_settings.h"
#include "base/result.h"
#include "designer/job_form.h"
#include "pdf/geometry.h"

#include <QString>
#include <QStringList>

namespace mergix {

// The number of cards of size `card` with gaps `gap` that fit into `length`; 0 when not one fits or when
// the card or card plus gap is not a positive length.
int fit_count(double length, double card, double gap);

// The values of the layout tab that the job does not store: the largest gutters the print area allows.
struct layout_extras {
    QString max_x = QStringLiteral("0.00");
    QString max_y = QStringLiteral("0.00");
    bool variable_height = false;
};

// The margins that centre the grid on the sheet, and the largest gutters of the print area.
void centre_cards(job_form& form, layout_extras& extras);
// Exchanges the sheet's and the print area's width and height.
void switch_sheet(job_form& form);
// Columns and rows within the print area less the mark allowance, centred on the sheet; with "Auto
// Rotate" the sheet is turned first when the turned sheet holds more cards. With variable height the
// sheet height follows the rows.
void maximum_fit(job_form& form, layout_extras& extras);
// Ticking variable height presets the print area to the sheet, 3 mm gutters and a -0.5 mm bottom margin.
void set_variable_height(job_form& form, layout_extras& extras, bool on);

// The shown size (crop or media box, turned by /Rotate) of page 1 of `path`, in points, read from a
// document of its own; a link at the name is refused, as a run refuses it.
result<pdf::Size> read_card_size(const QString& path);
// A template dropped on "Template" in layout mode: the card size from its first page, then the Maximum
// fit when the sheet and print area are given for a 1 x 1 grid, otherwise the sheet sized around the grid.
result<void> template_dropped(job_form& form, layout_extras& extras, const QString& path);
// A template chosen in the dialog: the card size from its first page, then the Maximum fit.
result<void> template_chosen(job_form& form, layout_extras& extras, const QString& path);

// "Custom" and the names of the stored sheet presets, the pop-up's rows.
QStringList sheet_preset_rows(const preset_list& presets);
// Applies the preset `name` ("Custom" empties the four sizes), with columns and rows at 1.
void apply_sheet_preset(job_form& form, const preset_list& presets, const QString& name);

// One orientation row of angle 0 for each card of the grid.
void fill_orientation(job_form& form);
// Cut and stack can be ticked in layout mode only; either way the pages per set are emptied.
void set_cut_stack(job_form& form, bool on);

} // namespace mergix
