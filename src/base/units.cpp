/*
 * Converts lengths between mm, in, cm and pt, and reads typed measurements. Unit words are first
 * mapped to unit_kind by kind_of, and the public functions then compute through to_points,
 * from_points or convert. Those three return 0 for an unknown unit, so functions that return text
 * check for it beforehand and give an empty text instead. Rounding is left to the public
 * functions.
 */
#include "base/units.h"

#include "base/number_text.h"

#include <cmath>

namespace mergix {

namespace {

// The value unknown stands for every other word, the empty text included, so a lookup cannot fail.
enum class unit_kind { mm, in, cm, pt, unknown };

unit_kind kind_of(const QString& unit) {
    // Blanks are not trimmed: " mm" is unknown unless the caller trims it.
    const QString u = unit.toLower();
    if (u == QStringLiteral("mm")) {
        return unit_kind::mm;
    }
    if (u == QStringLiteral("in")) {
        return unit_kind::in;
    }
    if (u == QStringLiteral("cm")) {
        return unit_kind::cm;
    }
    if (u == QStringLiteral("pt")) {
        return unit_kind::pt;
    }
    return unit_kind::unknown;
}

// The expressions keep the order of operations the stored values were made with (divide first, then
// multiply), so that results agree to the last digit.
double to_points(double v, unit_kind k) {
    // For 10 mm this computes 10 / 25.4 * 72, about 28.3465 points. Regrouping the factors could
    // change the last binary digit.
    switch (k) {
    case unit_kind::in:
        return v * 72;
    case unit_kind::mm:
        return v / 25.4 * 72;
    case unit_kind::cm:
        return v / 2.54 * 72;
    case unit_kind::pt:
        return v;
    case unit_kind::unknown:
        break;
    }
    return 0;
}

double from_points(double p, unit_kind k) {
    // The inverse of to_points, again dividing first: 100 points in mm are 100 / 72 * 25.4, about
    // 35.2778.
    switch (k) {
    case unit_kind::in:
        return p / 72;
    case unit_kind::mm:
        return p / 72 * 25.4;
    case unit_kind::cm:
        return p / 72 * 2.54;
    case unit_kind::pt:
        return p;
    case unit_kind::unknown:
        break;
    }
    return 0;
}

// v in unit `from` expressed in unit `to`.
double convert(double v, unit_kind from, unit_kind to) {
    using K = unit_kind;
    // Each pair of units has its own expression instead of a detour through points, which would
    // add rounding steps. A length already in the target unit comes back unchanged, and cm to mm
    // is a plain factor of 10.
    switch (to) {
    case K::mm:
        switch (from) {
        case K::mm:
            return v;
        case K::in:
            return v * 25.4;
        case K::cm:
            return v * 10;
        case K::pt:
            return v / 72 * 25.4;
        default:
            return 0;
        }
    case K::in:
        switch (from) {
        case K::mm:
            return v / 25.4;
        case K::in:
            return v;
        case K::cm:
            return v / 2.54;
        case K::pt:
            return v / 72;
        default:
            return 0;
        }
    case K::cm:
        switch (from) {
        case K::mm:
            return v / 10;
        case K::in:
            return v * 2.54;
        case K::cm:
            return v;
        case K::pt:
            return v / 72 * 2.54;
        default:
            return 0;
        }
    case K::pt:
        switch (from) {
        case K::mm:
            return v / 25.4 * 72;
        case K::in:
            return v * 72;
        case K::cm:
            return v / 2.54 * 72;
        case K::pt:
            return v;
        default:
            return 0;
        }
    case K::unknown:
        break;
    }
    return 0;
}

} // namespace

bool is_unit_word(const QString& text) {
    return kind_of(text) != unit_kind::unknown;
}

QString mm_to_points_text(double mm) {
    return plain_qtext(round_to(mm / 25.4 * 72, 2));
}

QString mm_to_points_format(double mm) {
    // The value goes to fixed_qtext without round_to, unlike in mm_to_points_text.
    return fixed_qtext(mm / 25.4 * 72);
}

QString to_points_text(double value, const QString& unit) {
    const unit_kind k = kind_of(unit);
    if (k == unit_kind::unknown) {
        return QString();
    }
    return plain_qtext(round_to(to_points(value, k), 2));
}

QString to_points_abs_text(double value, const QString& unit) {
    const unit_kind k = kind_of(unit);
    if (k == unit_kind::unknown) {
        return QString();
    }
    // The sign is dropped after rounding, so the size is that of the signed result.
    return plain_qtext(std::fabs(round_to(to_points(value, k), 2)));
}

double points_to_unit(double points, const QString& unit) {
    const unit_kind k = kind_of(unit);
    if (k == unit_kind::unknown) {
        return 0;
    }
    return round_to(from_points(points, k), 2);
}

QString points_to_unit_text(double points, const QString& unit) {
    const unit_kind k = kind_of(unit);
    if (k == unit_kind::unknown) {
        return QString();
    }
    return fixed_qtext(round_to(from_points(points, k), 2));
}

double unit_to_points(double value, const QString& unit) {
    // No check is needed here, as to_points itself gives 0 for an unknown unit.
    return to_points(value, kind_of(unit));
}

double convert_length(double value, const QString& from, const QString& to) {
    return convert(value, kind_of(from), kind_of(to));
}

QString parse_measure_dec(const QString& text, int places, const QString& unit) {
    // This case comes first and never looks at the unit, so "12" gives a number even when the unit
    // is unknown. The isEmpty() test must stay in front, because back() needs at least one
    // character.
    if (!text.isEmpty() && text.back() >= QLatin1Char('0') && text.back() <= QLatin1Char('9')) {
        return fixed_qtext(read_number_with_exponent(text), places);
    }
    // Trimmed, so that a unit word with blanks around it also counts as having no number.
    if (is_unit_word(text.trimmed())) {
        return QString();
    }
    const unit_kind target = kind_of(unit);
    if (target == unit_kind::unknown) {
        return QString();
    }
    // The suffix is taken from the untrimmed text: "10 mm" ends in "mm", but with a blank after it
    // the last two characters are no unit and the result is "0". An empty text ends up there too
    // when the unit is known.
    const unit_kind suffix = kind_of(text.right(2));
    if (text.size() < 2 || suffix == unit_kind::unknown) {
        return QStringLiteral("0");
    }
    // For "10 mm" the part before the suffix is "10 ", trimmed to "10"; with "in" as the unit, 10
    // / 25.4 is about 0.3937, shown as "0.39" with two places.
    const double v = read_number_with_exponent(text.left(text.size() - 2).trimmed());
    return fixed_qtext(convert(v, suffix, target), places);
}

} // namespace mergix
