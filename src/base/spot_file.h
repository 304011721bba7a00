// spot.txt, the user's custom colours (data folder, UTF-8, no byte-order mark).
//
// One line per colour: <name>|<flag>-<CMYK text>, flag "0" for a process colour and "1" for a spot
// colour, the CMYK text four fractions ("0", "1" or ".dd") joined by single blanks. CR LF between lines,
// none after the last; an empty list means no file. Every reader parses a line the same way
// (parse_spot_line). A line whose value is not as the program writes it (spot_line_fault) is left out by
// every reader, which could only use it as another colour; the file is read as UTF-8, or UTF-16 after a
// byte-order mark, and a line of other bytes is left out too.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace mergix {

struct spot_line {
    QString name;  // text before the first "|" (the whole line when there is none)
    QString value; // text between the first and the second "|"
    QString flag;  // the value's text before its first "-"
    QString cmyk;  // the value's text between its first and second "-"

    bool is_process() const { return flag == QStringLiteral("0"); }
    // The four components (fractions 0 to 1) of the CMYK text, its fields split at blanks; a missing field
    // reads as 0.
    std::array<double, 4> components() const;
};

spot_line parse_spot_line(const QString& line);

// Why the line's value does not read as the program writes it, in the words that follow "Line 3 of
// spot.txt " ("holds no color value (a flag 0 or 1, "-", four fractions from 0 to 1) ("1-0,95 0 0 0")");
// empty when it reads: a flag "0" or "1", "-", and four plain numbers from 0 to 1 between blanks.
QString spot_line_fault(const spot_line& line);

// The lines of spot.txt at `path` that read as written; empty when the file is missing (or unreadable:
// `readable` tells). The lines left out are told in `faults` (when given), each naming the file, the line
// and the value ("Line 3 of spot.txt holds ...").
QStringList read_spot_lines(const QString& path, bool* readable = nullptr, QStringList* faults = nullptr);

// The longest name a spot colour's ink may have in a PDF, in bytes of UTF-8.
inline constexpr int max_spot_name_bytes = 127;

// Why `name` cannot name a colour of the list, empty when it can: a line of spot.txt ends its name at "|",
// and a preset names its cut mark colour in a "name:key:value" line, so a name must be there and hold
// neither "|", ":" nor a line end to read back the same; and a PDF names an ink in at most 127 bytes.
QString spot_name_refusal(const QString& name);

// A row of the colour list: the name and the value (flag, "-", CMYK text).
struct spot_row {
    QString name;
    QString value;
};

// The text of spot.txt for `rows`.
QString spot_text(const std::vector<spot_row>& rows);

// Writes `rows` to `path`, or removes the file when there are none. Empty on success, else the reason.
QString write_spot_file(const QString& path, const std::vector<spot_row>& rows);

} // namespace mergix
