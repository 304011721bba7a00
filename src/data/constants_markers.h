// The variable markers and "Read text from file" of the designer's data tab.
#pragma once

#include <QString>

namespace mergix {

// The end marker that mirrors a start marker: its characters reversed, "(" "{" "[" turned into ")" "}" "]"
// ("{(" gives ")}", "%[" gives "]%").
QString derive_end_marker(const QString& start_marker);

// The hint above the element table for the markers: "ABC " + start + "Var. Field" + end.
QString marker_hint(const QString& v_start, const QString& v_end);

// The first line of a text file in one of the data encodings, without its line end and without a leading
// U+FEFF; an empty file gives an empty line. False, with `error` set, when the file cannot be read.
bool read_first_line(const QString& path, const QString& encoding, QString& line, QString& error);

} // namespace mergix
