// Conversion between the preferred unit ("mm", "in", "cm", "pt") and points, and the reading of measurement
// text ("12", "10 mm", ".5in").
//
// 72 points per inch, 25.4 mm and 2.54 cm per inch. Unit words compare without letter case. The unit is
// always passed in: a window passes the session's preferred unit, the generation run its snapshot's.
#pragma once

#include <QString>

namespace mergix {

// True for "mm", "in", "cm" and "pt" in any letter case.
bool is_unit_word(const QString& text);

// Millimetres as points: plain form rounded to two decimals ("8.5"), and fixed form ("8.50").
QString mm_to_points_text(double mm);
QString mm_to_points_format(double mm);

// A value in the unit as points, plain form, two decimals at most; empty for an unknown unit.
QString to_points_text(double value, const QString& unit);
// The same without a sign.
QString to_points_abs_text(double value, const QString& unit);

// Points as the unit, two decimals at most; 0 for an unknown unit.
double points_to_unit(double points, const QString& unit);
// The same in fixed form ("35.28"); empty for an unknown unit.
QString points_to_unit_text(double points, const QString& unit);

// A value in the unit as points, unrounded; 0 for an unknown unit.
double unit_to_points(double value, const QString& unit);

// A length in unit `from` in unit `to`, unrounded; 0 when either unit is unknown.
double convert_length(double value, const QString& from, const QString& to);

// Measurement text as a number text in the unit, with `places` decimals:
// - text ending in a digit: its leading number, taken to be in the unit already ("12" gives "12.00");
// - a unit word alone, or an unknown unit: empty;
// - text ending in a unit word: its number converted from that unit ("10 mm" in "in" gives "0.39");
// - anything else: "0".
// Numbers are read with their exponent, as read_number_with_exponent reads them ("1e3mm" is 1000 mm).
QString parse_measure_dec(const QString& text, int places, const QString& unit);
inline QString parse_measure(const QString& text, const QString& unit) {
    return parse_measure_dec(text, 2, unit);
}

} // namespace mergix
