// Conversions between one value per line and Tab-separated rows, written beside the input as
// "<name>_tab.txt" or "<name>_line.txt" (the name up to its first ".").
#pragma once

#include "print/job_runner.h"

#include <QString>

namespace mergix {

enum class conversion { line_to_tab, tab_to_line, number_to_tab };

struct conversion_settings {
    QString num_line;            // LINE TO TAB: lines per row; 0 or empty: blank lines end the rows
    bool blanks = false;         // TAB TO LINE: also write blank values
    bool line_separator = false; // TAB TO LINE: an empty line between sets
};

// The output beside `input`: "_tab.txt" or "_line.txt" after the name up to its first ".".
QString conversion_output(conversion kind, const QString& input);

// Converts `input`; the message gives the rows and columns (or sets and maximum lines).
job conversion_job(conversion kind, const conversion_settings& s, const QString& input);

} // namespace mergix
