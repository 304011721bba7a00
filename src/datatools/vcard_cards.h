// The vCard generator's logic: the field template of fifteen fixed items, its file, and the conversion of
// a data file's records into vCard 3.0 cards or one-line card texts.
//
// Cards carry FN beside N, text values are escaped and long lines folded at 75 octets as vCard 3.0 asks,
// and the address keeps each part in its own component, so that any vCard reader gets every field back.
#pragma once

#include "base/result.h"
#include "print/job_runner.h"

#include <QString>
#include <QStringList>
#include <array>

namespace mergix {

inline constexpr int vcard_rows = 15;

// The Field Name column, in the fixed row order the conversion reads.
const std::array<QString, vcard_rows>& vcard_field_names();

struct vcard_template_row {
    QString field_id;    // position of a data field (from 0) as text; empty: the description is a fixed text
    QString description; // the field's name, or the fixed text
    bool operator==(const vcard_template_row&) const = default;
};

using vcard_template = std::array<vcard_template_row, vcard_rows>;

// The template file's line: one "id|description" item per row joined by ","; "\", "," and "|" inside a
// value are written as "\\", "\," and "\|". A backslash before any other character is read as itself.
QString template_line(const vcard_template& t);

struct template_read {
    vcard_template rows;
    bool extra_items = false; // the line held more items than rows; those were ignored
};

// Reads a template line into `current`: item k sets row k; rows past the last item keep their values.
template_read read_template_line(const QString& line, const vcard_template& current);

// The value of template row `row` for `record`: the fixed text when the row has no Field ID, else the
// field at that position (the empty text when the record has none there).
QString row_value(const vcard_template& t, int row, const QStringList& record);

// The lines of the card of `record` (without line ends, unfolded); empty when its name is blank.
QStringList card_lines(const vcard_template& t, const QStringList& record);

// The one-line record of a card: its lines joined by "|". The values in the lines are escaped as vCard
// writes them (a backslash doubled, "\;", "\,"), and a "|" inside a line is written as "\|" the same way,
// so that the record splits back into the card's lines.
QString one_line_record(const QStringList& lines);

// The card lines of a one-line record: split at every "|" that no backslash escapes, "\|" read as "|";
// the vCard escapes of the values are left as they are.
QStringList one_line_record_lines(const QString& record);

// A content line folded at 75 octets: CR LF and a blank before each continuation.
QString fold_line(const QString& line);

enum class vcard_form { card, text };

struct vcard_settings {
    vcard_template rows;
    QString data_file;        // empty: one card from the fixed texts
    bool heading = false;     // the data file's first line names the fields
    bool single_file = false; // all records in one file B.txt; else B_001.txt, B_002.txt ...
};

// The fields of the data file's first line, for the field menu.
result<QStringList> data_file_fields(const QString& path);

// Writes the cards named after `chosen` (its folder and full name). The data file is read from its start
// at every run. The message is "VCARD Generated".
job vcard_job(const vcard_settings& s, vcard_form form, const QString& chosen);

} // namespace mergix
