// The designer's job as a settings script: the "variable_data" section, its writer and its three readers
// (the full reader, the reader that appends element rows, and the reader of the older section form).
//
// The file holds two lines: "variable_data" and the items line, 54 items "key~value|" in a fixed order
// (element table, numbering, style panel, template, copy count, layout, registration marks, markers,
// orientations, constants). The tables are values of their own keys: element rows joined by "#", cells by
// Tab, empty cells "*", the Text cell with the escapes ^2^ (CR LF), ^1^ (CR), ^3^ (LF), && (|) and ^^ (~);
// orientation angles joined by "#"; constants "name^value" (value "~" as "`") joined by "#".
//
// Some texts do not survive that form ("#" in a cell, a Tab, "|" in a field ...). Only those values are
// written escaped, with "\" sequences that the section's own separators never contain, and one more item
// after the constants names them: "cell_escape~prefix_text,variable_box.2.8|" (an element cell by row and
// column, an angle by row, a constant's name or value by row, counted from 1). Every other value keeps the
// section's own form, so a reader that does not know the item skips it and still reads all of those; a job
// that needs no escape is written exactly as the section always was. The item's value "1" (written by
// earlier versions) means that every value of the line is escaped.
#pragma once

#include "designer/job_form.h"

#include <QString>

namespace mergix {

// The items line for the job (without a line end).
QString write_items_line(const designer_job& job);

// The whole file text: the section name line and the items line, each ended by CR LF.
QString write_script(const designer_job& job);

// Applies an items line as the full reader does: every known item is set through the form's setters in
// line order; the element table, the orientation table and the constants are rebuilt.
void load_script(job_form& form, const QString& items_line);

// Appends the element rows of an items line to the table; nothing else of the line is applied.
void append_script(job_form& form, const QString& items_line);

// Applies an items line in the older section form (cells separated by "^", Text escapes "&&" and "$$").
void load_script_old(job_form& form, const QString& items_line);

// Saving and loading through files, as the Save and Load buttons do. A file that is not whole is refused:
// its items line begins as Save begins it ("variable_box~") but has no line end (cut short), its bytes are
// no text in its encoding (UTF-8 unless a byte-order mark names another), no item of it names a setting
// (no job), or more than blank lines follow.
// A file written by hand, with items in any order, is whole with or without a "|" after its last item.
enum class script_result {
    done,
    invalid_file,
    cannot_open,
    cannot_write,
    cut_short,
    unreadable,
    no_job,
    more_than_a_job,
    rows_in_older_form,   // read without "Old", the rows are in the older form
    rows_in_current_form, // read with "Old", the rows are in the current form
    value_not_as_written, // a number or length not in the form the designer's fields write it
    not_enough_memory     // the memory left holds neither the file nor the job it makes
};

// What the Load button tells the user of a refused file (empty for done); `fault` is the words of a value
// not as written ("holds no length for sheetx (\"320,5\")").
QString load_failure_message(script_result result, const QString& path, const QString& fault = {});

// Writes the job to `path`, replacing an existing file only once the new one is complete; on failure `why`
// (when given) says why in the words of error_words ("the disk is full").
script_result save_script_file(const designer_job& job, const QString& path, QString* why = nullptr);

// Reads `path`: refuses a file whose first line is not "variable_data" (letter case ignored), one that is
// not whole, or one whose element rows are in the other form than `old` asks for (rows of the older form
// read as current ones would each become one Type cell, rows of the current form read as older ones one
// long cell), and leaves the form as it was; otherwise applies the items line with the older reader when
// `old` is set, the appending reader when the table already holds rows, else the full reader. Selects the
// first row afterwards.
//
// `rowless` (when given) receives the pop-up items of a full or older load whose index names no row of its
// menu on this machine ("font_name~9": another machine's fonts, an edited file), in line order, as the
// file writes them; those menus are left without a choice. Memory that runs out while the file is read or
// applied leaves the form as it was too.
//
// A full or older load refuses a length setting (sheetx, cardx, bleed, ...) that is not empty, "max",
// "min" or a plain number ("320,5", "12.6in", "nan" are not), and a count of cards across or down (cols,
// rows) that is not a whole number from 0 up; `fault` (when given) receives what is wrong.
script_result load_script_file(job_form& form, const QString& path, bool old, QStringList* rowless = nullptr,
                               QString* fault = nullptr);

// What the Load button tells the user of a job loaded with such items.
QString rowless_items_message(const QStringList& rowless, const QString& path);

// What a Load into a table that holds rows says: the element rows of the file at `path` appended after
// them ("3 element rows of job.txt were appended to the table; its other settings were not loaded.").
QString appended_rows_message(std::size_t rows, const QString& path);

} // namespace mergix
