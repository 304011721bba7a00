// Colour strings and the CMYK entry's number forms.
//
// A CMYK colour string is four fractions of full ink (cyan, magenta, yellow, black) joined by single
// blanks, each written "0" or "1" when it rounds to 0.00 or 1.00 and otherwise as a point and exactly two
// digits (".05", ".35", ".50"). The entry fields show percentages (35 for .35).
#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace mergix {

using cmyk_percents = std::array<double, 4>;

// One component of the colour string for a percentage: 35 gives ".35", 99.6 gives "1", 0.4 gives "0".
QString cmyk_part(double percent);

// The colour string of four percentages (".35 .05 1 0").
QString cmyk_text(const cmyk_percents& percents);

// The inks of a colour string as fractions, the way every reader of a colour string takes them: the text
// is split at every single blank, fields 1 to 4 are cyan, magenta, yellow and black (a missing or
// non-numeric field is 0). Nothing is clamped.
std::array<double, 4> cmyk_fractions_of(const QString& colour);

// The percentages of a colour string, as the entry fields show them: cmyk_fractions_of, each times 100.
cmyk_percents cmyk_percents_of(const QString& colour);

// A percentage as a field shows it: plain, at most seven significant digits (.29 gives "29").
QString percent_text(double fraction);

// True when every percentage lies in 0 to 100.
bool cmyk_in_range(const cmyk_percents& percents);

// The message for percentages outside 0 to 100.
QString cmyk_range_message();

// True when black is exactly 100 and another ink is not 0: the entry then asks
// black_question() before it takes the colour.
bool needs_black_question(const cmyk_percents& percents);
QString black_question();

// The preview colour of four percentages, each cut to a whole number: red 255 - round(2.55 x (C + K)),
// green and blue likewise, limited to 0 to 255. Only indicative.
QColor cmyk_preview(const cmyk_percents& percents);

// The inks (whole percentages) of a colour picked on screen: k = 1 - max(r, g, b), c = (1 - r - k) / (1 - k)
// and so on, each floor(100 x v). Pure black gives 0, 0, 0, 100.
std::array<int, 4> cmyk_of_picked(const QColor& colour);

} // namespace mergix
