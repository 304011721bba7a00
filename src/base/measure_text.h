// The rules of the measurement fields, apart from the widgets (measure_widget.h).
//
// A measurement field holds a number in the preferred unit, or "max" or "min". A number typed with one of
// the suffixes "in", "mm", "cm" or "pt" is converted into the preferred unit as soon as the suffix is
// complete; on leaving the field a number is written with two decimals. Numbers are read with their
// exponent ("1e3mm" is 1000 mm), as read_number_with_exponent reads them, whatever the user's locale.
#pragma once

#include <QString>
#include <optional>

namespace mergix {

// The text a field takes after a change to `text`, or nothing when it keeps it: a text ending in a unit
// suffix (any letter case) becomes parse_measure of it in `unit`; "max" and "min" stay.
std::optional<QString> measure_typed_text(const QString& text, const QString& unit);

// How a field leaves a zero: `measure` keeps the text as typed, `measure_n` writes "0.00" ("-0.00"
// after a leading "-") and keeps only an empty text.
enum class zero_form { keep, write };

// The text a field takes when it loses the focus.
QString measure_leaving_text(const QString& text, zero_form zero);

} // namespace mergix
