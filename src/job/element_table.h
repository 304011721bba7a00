// The element table of a designer job: one row per element, twelve text cells each, drawn in row order.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace mergix {

// Column indexes of an element row. Their meaning changes with the element type (see element_kinds.h);
// these names follow the text element.
enum element_column : int {
    col_type = 0,
    col_x = 1,
    col_y = 2,
    col_align = 3,
    col_angle = 4,
    col_max_wd = 5,
    col_leading = 6,
    col_text = 7,
    col_font = 8,
    col_size = 9,
    col_color = 10,
    col_if = 11,
};

inline constexpr int element_columns = 12;

using element_row = std::array<QString, element_columns>;
using element_table = std::vector<element_row>;

// A row whose first cells are the given texts and whose other cells are empty.
element_row make_element_row(const QStringList& cells);

// The type without its sheet-level prefix "H_".
QString type_proper(const QString& type_cell);
// True when the type cell carries the sheet-level prefix "H_" (letter case ignored, as every type name).
bool is_header_type(const QString& type_cell);

// The font cell "Name*Style": the name (the whole cell without "*") and the style (empty without "*").
QString font_cell_name(const QString& font_cell);
QString font_cell_style(const QString& font_cell);

// Moves row `crow` one place down or up by exchanging the cells of the two rows. Returns the row's new
// index, or -1 (nothing changed) when `crow` names no row or the row is already last (first).
int move_row_down(element_table& table, int crow);
int move_row_up(element_table& table, int crow);

// True when `row` names a row of the table.
inline bool valid_row(const element_table& table, int row) {
    return row >= 0 && row < static_cast<int>(table.size());
}

} // namespace mergix
