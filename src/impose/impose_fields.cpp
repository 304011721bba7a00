#include "impose/impose_fields.h"

#include "base/color_text.h"
#include "base/number_text.h"
#include "base/units.h"

#include <QStringList>
#include <cmath>

namespace mergix {

double field_number(const QString& text) {
    return read_number(text);
}

double field_length(const QString& text, const QString& unit) {
    return read_number(to_points_abs_text(read_number(text), unit));
}

double field_signed_length(const QString& text, const QString& unit) {
    return read_number(to_points_text(read_number(text), unit));
}

int field_count(const QString& text) {
    return whole_number(text);
}

std::optional<double> given_number(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return field_number(text);
}

std::optional<double> given_length(const QString& text, const QString& unit) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return field_length(text, unit);
}

cmyk_color color_of(const QString& colour) {
    return cmyk_fractions_of(colour);
}

bool is_printing_color(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() > 4) {
        return false;
    }
    bool ink = false;
    for (const QString& field : fields) {
        bool ok = false;
        const double v = field.toDouble(&ok);
        if (!ok || v < 0 || v > 1) {
            return false;
        }
        ink = ink || v > 0;
    }
    return ink;
}

double text_size(const QString& text) {
    const double size = std::abs(field_number(text));
    return std::isfinite(size) ? size : 0;
}

QString no_text_size(const QString& which) {
    return QStringLiteral("Please enter a text size for the %1.").arg(which);
}

QString too_many_given_cells() {
    return QStringLiteral("Please enter fewer rows and columns: a sheet holds %1 pages at most.")
        .arg(max_cells_per_sheet);
}

QString too_many_scaled_cells() {
    return QStringLiteral("The scaled page is so small that more than %1 copies would fit on the sheet: "
                          "please check Scale X and Scale Y.")
        .arg(max_cells_per_sheet);
}

QString no_scaled_size() {
    return QStringLiteral("The scaled page has no size: please check Scale X and Scale Y.");
}

} // namespace mergix
