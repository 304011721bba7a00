// The data file readers: a text file of records turned into field names and rows.
//
// A data file holds one record per line (or several consecutive lines per record with a grouping setting),
// fields separated by Tab, by a separator text, or as CSV with a text qualifier. Whether the first line names
// the fields is asked on every read. Values are held exactly as read: nothing is escaped or trimmed.
#pragma once

#include "data/data_records.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mergix {

// How a data file is read: the designer's encoding menu, separator fields and grouping field.
struct data_read_settings {
    QString encoding = QStringLiteral("UTF8"); // "UTF8", "UTF16", "ASCII", "MacRoman", "WindowsLatin1"
    QString field_sep;                         // empty: Tab; ",": CSV; any other text: that separator
    QString text_sep;                          // CSV quote: `"` when exactly `"`, the apostrophe otherwise
    QString group = QStringLiteral("1");       // "1", "N" (lines per record) or "N*field" (grouping by key)
};

// Which reader a grouping text calls for.
enum class data_reader_kind { plain, grouped, invalid_group };
data_reader_kind reader_for_group(const QString& group);

// Answers the heading question for the shown first line (already converted to Tab-separated form); true when
// the line names the fields.
using heading_question = std::function<bool(const QString& first_line)>;

// The question as the user sees it: the line, a carriage return and "Is this a heading ?".
QString heading_question_text(const QString& first_line);

struct data_read_result {
    bool ok = false;       // false: the file could not be read, or the grouping named no field
    QString message;       // what the user is told: a failure, or the grouped reader's "Maximum Lines : n"
    data_records records;  // field names and rows
    int longest_group = 0; // grouped reader: the most lines joined into one record
};

// One CSV line split into its fields (RFC 4180: a quoted field may hold the separator, a doubled quote stands
// for one quote, an empty field after the last comma counts). `quote` is the text qualifier. A quoted field
// still open at the end of the line continues on the following line when `more` hands one out; the line
// break is kept in the field. A quote that is not closed on its line when `more` hands out nothing is a
// character of its own: the field is the rest of the line from the quote on, as written.
QStringList csv_fields(QStringView line, QChar quote, const std::function<bool(QString&)>& more = {});

// The quote character of CSV reading for the text of `text_sep`.
QChar csv_quote(const QString& text_sep);

// The generated name of field `number` (from 1) when a file has no heading line.
QString generated_field_name(int number);

// Reads `path` with one record per line, or Val(group) lines per record (below 1 reads as 1). A file named
// "*.csv" is read as CSV with the double quote when `field_sep` is empty (so in both readers).
data_read_result select_datafile(const QString& path, const data_read_settings& settings,
                                 const heading_question& is_heading);

// Reads `path` grouping consecutive lines by count or by a key field; see reader_for_group.
data_read_result group_datafile(const QString& path, const data_read_settings& settings,
                                const heading_question& is_heading);

// The reader the grouping text chooses (invalid_group gives ok == false and "Invalid group info").
data_read_result read_data_file(const QString& path, const data_read_settings& settings,
                                const heading_question& is_heading);

} // namespace mergix
