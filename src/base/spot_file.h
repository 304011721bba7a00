// spot.txt, the user's custom colours (data folder, UTF-8, no byte-order mark).
//
// One line per colour: <name>|<flag>-<CMYK text>, flag "0" for a process colour and "1" for a spot
// colour, the CMYK text four fractions ("0", "1" or ".dd") joined by single blanks. CR LF between lines,
// none after the last; an empty list means no file. Every reader parses a line the same way
// (parse_spot_line) and rejects none.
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
    // The four components (fractions 0 to 1) of the CMYK text; a missing field reads as 0.
    std::array<double, 4> components() const;
};

spot_line parse_spot_line(const QString& line);

// The lines of spot.txt at `path`; empty when the file is missing (or unreadable: `readable` tells).
QStringList read_spot_lines(const QString& path, bool* readable = nullptr);

// Why `name` cannot name a colour of the list, empty when it can: a line of spot.txt ends its name at "|",
// and a preset names its cut mark colour in a "name:key:value" line, so a name must be there and hold
// neither "|", ":" nor a line end to read back the same.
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
