// The element table's row buttons: "+" adds a row of a type with its default cells, "-" deletes the selected
// rows, "New" starts an empty job, and "++" appends moved and renumbered copies of the selected rows.
#pragma once

#include "designer/job_form.h"

#include <QString>

namespace mergix {

// What the window still does after "+": open the cell editor on a column of the new row, or select it.
struct added_row {
    int row = -1;         // the new row; -1 when the type has no defaults
    int edit_column = -1; // the column whose editor opens; -1 for none
    bool select = false;  // select the row without an editor
};

// Appends a row of `type` (a sheet-level row when the level menu shows "Header") with the type's default
// cells, sets the headings for it and resets the style panel to the type's starting look. Nothing the
// editors take on the way is written into another row.
added_row add_element_row(job_form& form, const QString& type);

// Removes the selected rows; no row is current afterwards.
void delete_selected_rows(job_form& form);

// Empties the job: no rows, no constants, the style panel, grouping, card layout and marks of a new job.
void reset_job(job_form& form);

// Shows the current row in the editors, then appends a copy of each selected row: its positions moved by the
// steps of `form.editor.xy_step` ("X,Y[,find[,replacement]]"), the bracketed find text of its Text and If
// cells advanced, a page row pointing to the next template page. The copies become the selection and the
// last copy the current row. Does nothing without a current row.
void duplicate_selected_rows(job_form& form);

} // namespace mergix
