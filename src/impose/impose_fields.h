// How the imposition tools read the texts of their windows' fields, the one place where a text becomes a
// number: lengths in the preferred unit become points rounded to two decimals, counts drop their fraction,
// colour texts become four ink fractions. The settings readers of both tools use these and nothing else.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace mergix {

using cmyk_color = std::array<double, 4>;

// A field is blank when its text is empty (a text of blanks is not).
// The number in a field: its leading number, 0 when it has none.
double field_number(const QString& text);
// The length in a field: its number in `unit` as points, rounded to two decimals, made positive.
double field_length(const QString& text, const QString& unit);
// The same with the sign kept.
double field_signed_length(const QString& text, const QString& unit);
// The count in a field: its number truncated toward zero.
int field_count(const QString& text);
// A field that may be left blank: none when blank, else its number or its length.
std::optional<double> given_number(const QString& text);
std::optional<double> given_length(const QString& text, const QString& unit);

// The four inks of a colour text, cyan, magenta, yellow and black; a missing field is 0.
cmyk_color color_of(const QString& colour);

// True for a CMYK colour text that puts ink on the sheet: one to four numbers of 0 to 1, not all 0 (not
// "None", "Gradient", "Random", White, a spot colour's "S-" name or the empty text a cancelled entry
// leaves).
bool is_printing_color(const QString& text);

// The text size of a description: the magnitude of its number (a size typed with a sign prints all the
// same).
double text_size(const QString& text);

// The message for a description whose size is no size at all.
QString no_text_size(const QString& which);

// The refusals of a grid that no sheet can hold: a given grid ("fewer rows and columns"), or pages scaled
// so small that the grid would.
constexpr int max_cells_per_sheet = 10000;
QString too_many_given_cells();
QString too_many_scaled_cells();
// A scale that leaves the page no size.
QString no_scaled_size();

} // namespace mergix
