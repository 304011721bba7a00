// Texts for message boxes. A box grows with its text: a list of hundreds of names would push it past the
// screen, and a name without a blank wider than the box is cut at its edge, so that the user cannot tell
// which file it is. A list names its first few and counts the rest; a name too wide is shortened in its
// middle, keeping its beginning and its end (the folder and the suffix).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QScreen;

namespace mergix {

// `names` joined by `separator`, the first `shown` of them named and the rest counted: "a, b, c and 7 more".
QString names_and_more(const QStringList& names, qsizetype shown,
                       const QString& separator = QStringLiteral(", "));
// The same of a list of `total` names that begins with `names` (its first `shown` at least, when it has as
// many), for a list too long to be spelt out whole.
QString names_and_more(const QStringList& names, qsizetype shown, qsizetype total,
                       const QString& separator = QStringLiteral(", "));

// `text` with every run of characters without a blank that is wider than `width` pixels in `font`
// shortened in its middle with "…" to that width; a path loses its folders before its file name. Blanks and
// line ends stay as they are.
QString shorten_long_words(const QString& text, const QFont& font, int width);

// `text` as a message box in `font` on `screen` shows it whole: every word fits the width up to which such
// a box wraps its lines (half the screen, at most 500 pixels).
QString message_box_text(const QString& text, const QFont& font, const QScreen* screen);

} // namespace mergix
