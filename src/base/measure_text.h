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

// The text a field takes when it loses the focus. A number no length can be (length_refusal) stays as
// typed, so that the run that reads it refuses it by name rather than run what the field would show.
QString measure_leaving_text(const QString& text, zero_form zero);

// The largest length a run takes, either way: 1,000,000 mm. No sheet, mark or margin comes near it, and
// sums of such lengths stay far inside what a PDF file holds.
inline constexpr double max_length_mm = 1e6;

// A length field's text as a run reads it: blank (empty or blanks alone), a length (its leading number,
// with its exponent, in the field's unit: "12", "12.5abc", "1e3"), a text that does not begin with a
// number ("abc", "-", "max"), or a number out of range (past max_length_mm in the unit, or past the range
// of double: "1e400").
struct length_reading {
    enum class kind { blank, length, not_a_number, out_of_range };
    kind state = kind::blank;
    double value = 0; // the length in the field's unit; 0 unless `state` is `length`
};
length_reading read_length_text(const QString& text, const QString& unit);

// Why the length field captioned `field` cannot run with `text` in `unit`, or an empty text when it can (a
// blank text included): `Margin Left "abc" is not a number.`, `Margin Left "1e400" is out of range: a
// length is at most 1000000.00 mm.`
QString length_refusal(const QString& field, const QString& text, const QString& unit);

} // namespace mergix
