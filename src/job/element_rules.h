// Rules that keep dependent settings in step while the user types into element cells and numbering fields.
#pragma once

#include "job/element_table.h"

#include <QString>
#include <optional>

namespace mergix {

// What a cell edit changes beside the cell itself.
struct cell_rule_effect {
    std::optional<int> mtext_align; // row of the horizontal alignment menu to select
    std::optional<int> vtext_align; // row of the vertical alignment menu to select
    bool row_changed = false;       // other cells of the row were rewritten
};

// Applies the rules for an edit of cell (row, column) whose new text already stands in the row: X and Y
// preselect the alignment menus; the width of EAN 13 and UPC A rows sets the size of their digits; width
// and height of Data Matrix rows stay equal. `unit` is the unit the lengths are in.
cell_rule_effect apply_cell_rules(element_row& row, int column, const QString& unit);

// The digit size for an EAN 13 or UPC A bar code of the given width (in `unit`), as a whole number text.
QString ean_digit_size(const QString& width, const QString& unit);

// The new text of the digits field after the first number changed, or none when it stays.
std::optional<QString> digits_after_num_start(const QString& num_start, const QString& digits);

// A page field holding only "A", "O" or "E" (any case) completed to "All", "Odd" or "Even"; none otherwise.
std::optional<QString> expand_page_letter(const QString& text);

// The align code written by a click on the Align cell: the first letter of the horizontal alignment, then
// that of the second horizontal alignment when it is shown, else that of the vertical one when it is shown.
QString align_code(const QString& mtext, bool htext_shown, const QString& htext, bool vtext_shown,
                   const QString& vtext);

} // namespace mergix
