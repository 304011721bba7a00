#include "job/element_rules.h"

#include "base/number_text.h"
#include "base/units.h"

#include <QStringList>

namespace mergix {

namespace {

bool type_is(const QString& type, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int position_row(const QString& text, int negative_row) {
    if (text.isEmpty()) {
        return 1;
    }
    return text.startsWith(QLatin1Char('-')) ? negative_row : 0;
}

} // namespace

QString ean_digit_size(const QString& width, const QString& unit) {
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
        if (type_is(type, {"Text Kern", "QR Code", "Data Matrix", "Rectangle", "Circle"})) {
            effect.vtext_align = position_row(text, 2);
        }
    } else if (column == col_max_wd) {
        if (type_is(type, {"EAN 13", "UPC A"})) {
            QStringList fields = row[col_size].split(QLatin1Char(','));
            fields[0] = ean_digit_size(text, unit);
            row[col_size] = fields.join(QLatin1Char(','));
            effect.row_changed = true;
        } else if (type_is(type, {"Data Matrix"}) && !row[col_leading].isEmpty()) {
            row[col_leading] = text;
            effect.row_changed = true;
        }
    } else if (column == col_leading) {
        if (type_is(type, {"Data Matrix"}) && !text.isEmpty()) {
            row[col_max_wd] = text;
            effect.row_changed = true;
        }
    }
    return effect;
}

std::optional<QString> digits_after_num_start(const QString& num_start, const QString& digits) {
    if (num_start.compare(QStringLiteral("Data"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    if (num_start.size() > read_number(digits)) {
        return QString::number(num_start.size());
    }
    if (num_start.isEmpty()) {
        return QString();
    }
    return std::nullopt;
}

std::optional<QString> expand_page_letter(const QString& text) {
    if (text.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("All");
    }
    if (text.compare(QStringLiteral("O"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Odd");
    }
    if (text.compare(QStringLiteral("E"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Even");
    }
    return std::nullopt;
}

QString align_code(const QString& mtext, bool htext_shown, const QString& htext, bool vtext_shown,
                   const QString& vtext) {
    if (htext_shown) {
        return mtext.left(1) + htext.left(1);
    }
    if (vtext_shown) {
        return mtext.left(1) + vtext.left(1);
    }
    return mtext.left(1);
}

} // namespace mergix
