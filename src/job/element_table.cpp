/*
 * Builds element rows, takes the type and font cells apart, and reorders the table. The cell
 * helpers return new texts and leave the cell untouched, while the move functions exchange rows in
 * the caller's table.
 */
#include "job/element_table.h"

#include <utility>

namespace mergix {

element_row make_element_row(const QStringList& cells) {
    element_row row;
    // Cells beyond the twelfth are dropped.
    for (int c = 0; c < element_columns && c < cells.size(); ++c) {
        row[c] = cells[c];
    }
    return row;
}

bool is_header_type(const QString& type_cell) {
    return type_cell.startsWith(QLatin1String("H_"), Qt::CaseInsensitive);
}

QString type_proper(const QString& type_cell) {
    return is_header_type(type_cell) ? type_cell.mid(2) : type_cell;
}

QString font_cell_name(const QString& font_cell) {
    return font_cell.section(QLatin1Char('*'), 0, 0);
}

// A second "*" ends the style: "A*B*C" gives "B".
QString font_cell_style(const QString& font_cell) {
    return font_cell.section(QLatin1Char('*'), 1, 1);
}

int move_row_down(element_table& table, int crow) {
    const int n = static_cast<int>(table.size());
    // Because n is signed, an empty table makes n - 1 equal -1 and every index is refused.
    if (crow < 0 || crow >= n - 1) {
        return -1;
    }
    std::swap(table[crow], table[crow + 1]);
    return crow + 1;
}

int move_row_up(element_table& table, int crow) {
    const int n = static_cast<int>(table.size());
    if (crow <= 0 || crow > n - 1) {
        return -1;
    }
    std::swap(table[crow], table[crow - 1]);
    return crow - 1;
}

} // namespace mergix
