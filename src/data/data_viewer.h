// What the data viewer shows and what its row editor writes back.
#pragma once

#include "base/result.h"
#include "data/data_records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mergix {

// The most columns the viewer shows.
inline constexpr int data_viewer_max_columns = 256;

// The record numbers (from 1) that the "Data Rows" text names for `count` records, in the order written:
// "All", "Odd", "Even", an empty text, numbers and ranges "a-b" (up or down), blanks ignored. Pieces that
// name no record are left out.
QList<int> view_record_numbers(const QString& view_rows, int count);

// The page-list form of Data Rows: ",1,2,3," (ranges and the whole-set words expanded, other items as
// written).
QString expand_view_rows(const QString& view_rows, int count);

// Writes the shown cells of a row back into record `row_number_text` (its leading number, from 1). The cells
// replace the record's first fields; fields beyond the shown columns stay as they are. False, changing
// nothing, when the text names no record.
bool update_record(data_records& records, const QString& row_number_text, const QStringList& cells);

// Writes the field names and all records to `path` as a Tab-separated UTF-8 file: the heading line, then one
// line per record, lines ended by CR LF and no line end after the last record. Values are written as they are
// held; a Tab, CR or LF inside a value would split the record, so each such character is written as a blank,
// and `blanked` (when given) counts the values so changed, for the user to be told. An existing file is
// replaced only once the new one is complete. Fails with "Unable to write ", the file's name, ": " and the
// reason in the words of error_words ("Unable to write data.txt: the disk is full.").
result<void> save_records(const QString& path, const data_records& records, long long* blanked = nullptr);

} // namespace mergix
