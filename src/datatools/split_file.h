// Splitting a data file into pieces of Cards / File records, each with the heading line, in the folder
// "Split Files from <name>" beside it.
#pragma once

#include "print/job_runner.h"

#include <QString>

namespace mergix {

struct split_settings {
    QString per_file = QStringLiteral("1");
    bool include_start = false; // name the pieces after the first field of their first record
};

// "Cards / File must be at least 1." when fewer than one record per piece is asked for; empty otherwise.
QString split_refusal(const split_settings& s);

// The folder the pieces of `input` go into.
QString data_split_folder(const QString& input);

// The file-name tag of a piece named after its first record: the first field (the text up to the first
// Tab), with the characters that a file name may not hold replaced by "_".
QString piece_tag(const QString& first_record);

// Splits `input`. Asks the heading question and, when the split folder exists, whether to overwrite it.
// Before that question every name the split will write is checked there (a folder, a link, a pipe or a
// read-only file at one refuses the job, naming it); on Yes the pieces an earlier split made by number
// ("<name>_001.txt" ...) are replaced or removed, and nothing else in the folder is touched. Pieces named
// from the data never share a name: a repeated tag gets "_2", "_3" ... The message is "<input name> split
// into <n> files.".
job split_job(const split_settings& s, const QString& input);

} // namespace mergix
