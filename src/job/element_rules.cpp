/*
 * Works out what one edit changes elsewhere: other cells of the row, the alignment menus, the
 * digits and page fields. apply_cell_rules rewrites dependent cells in place and reports menu rows
 * in its effect. The other functions change nothing themselves and return the new text; where the
 * result is optional, nullopt leaves the field as it is.
 */
#include "job/element_rules.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "job/element_kinds.h"

#include <QStringList>

namespace mergix {

namespace {

bool kind_has(const QString& type, kind_flag flag) {
    const element_kind* kind = find_element_kind(type);
    return kind && kind->has(flag);
}

// With 2 as negative_row, "" and "c+10" give 1, "-5" gives 2 and "5" gives 0.
int position_row(const QString& text, int negative_row) {
    if (text.isEmpty() || text.startsWith(QLatin1Char('C'), Qt::CaseInsensitive)) {
        return 1; // the centre, or measured from it
    }
    return text.startsWith(QLatin1Char('-')) ? negative_row : 0;
}

} // namespace

QString ean_digit_size(const QString& width, const QString& unit) {
    // An EAN 13 symbol is 95 modules wide with 7 to a digit, so the size scales with the width in
    // points: 95 points give 9.45, written "9".
    const double w = read_number(to_points_text(read_number(width), unit));
    return fixed_qtext(w / 95 * 7 * 1.35, 0);
}

cell_rule_effect apply_cell_rules(element_row& row, int column, const QString& unit) {
    cell_rule_effect effect;
    const QString& type = row[col_type];
    const QString text = row[column];
    if (column == col_x) {
        effect.mtext_align = position_row(text, 2);
    } else if (column == col_y) {
        if (kind_has(type, y_presets_vtext)) {
            effect.vtext_align = position_row(text, 2);
        }
    } else if (column == col_max_wd) {
        if (kind_has(type, width_sets_digits)) {
            // Splitting an empty cell still yields one empty field, so fields[0] exists; whatever
            // follows the first comma is kept.
            QStringList fields = row[col_size].split(QLatin1Char(','));
            fields[0] = ean_digit_size(text, unit);
            row[col_size] = fields.join(QLatin1Char(','));
            effect.row_changed = true;
        } else if (kind_has(type, square) && !row[col_leading].isEmpty()) {
            row[col_leading] = text;
            effect.row_changed = true;
        }
    } else if (column == col_leading) {
        // Clearing the height leaves the width alone, and a width typed later does not refill it;
        // clearing the width empties the height too.
        if (kind_has(type, square) && !text.isEmpty()) {
            row[col_max_wd] = text;
            effect.row_changed = true;
        }
    }
    return effect;
}

std::optional<QString> digits_after_num_start(const QString& num_start, const QString& digits) {
    if (same_text(num_start, QStringLiteral("Data"))) {
        return std::nullopt;
    }
    // Compares the length of the text, not its value: "0001" with digits "1" gives "4", while "12"
    // with "6" changes nothing.
    if (num_start.size() > read_number(digits)) {
        return QString::number(num_start.size());
    }
    if (num_start.isEmpty()) {
        return QString();
    }
    return std::nullopt;
}

std::optional<QString> expand_page_letter(const QString& text) {
    if (same_text(text, QStringLiteral("A"))) {
        return QStringLiteral("All");
    }
    if (same_text(text, QStringLiteral("O"))) {
        return QStringLiteral("Odd");
    }
    if (same_text(text, QStringLiteral("E"))) {
        return QStringLiteral("Even");
    }
    return std::nullopt;
}

QString align_code(const QString& mtext, bool htext_shown, const QString& htext, bool vtext_shown,
                   const QString& vtext) {
    // The second horizontal alignment wins when both menus are shown.
    if (htext_shown) {
        return mtext.left(1) + htext.left(1);
    }
    if (vtext_shown) {
        return mtext.left(1) + vtext.left(1);
    }
    return mtext.left(1);
}

} // namespace mergix
