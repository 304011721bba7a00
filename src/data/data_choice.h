// Choosing, re-reading and clearing the designer's data file.
//
// The data button has two roles, told by its caption: "Select Data File" reads a file (the plain or the
// grouped reader, by the grouping text), "Clear Data File" drops it. A change of the encoding reads the file
// again with the plain reader. These functions change the data source and return what the data tab shows
// afterwards, with the message to tell the user first; the designer shows that and applies the rest to its
// controls. The file dialog and the heading question reach these functions as callbacks.
#pragma once

#include "data/data_file_reader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mergix {

// The data file of a job and the records read from it.
struct data_source {
    QString data_file; // full path; empty when none is chosen
    data_records records;
    int datacount = 0; // records of the last read that found any; 0 after a clear
};

// What the data tab shows after an action. Unset members leave their control as it is.
struct data_tab_update {
    std::optional<QString> datafile_name;  // "None" or the file's name
    std::optional<QStringList> field_menu; // the rows of the field-name menu, row 0 selected
    std::optional<bool> field_menu_enabled;
    std::optional<QString> button_caption; // "Select Data File" / "Clear Data File"
    std::optional<QString> pg_qty;
    std::optional<QString> view_rows;
    std::optional<QString> group;
    bool clear_separators = false; // field_sep, text_sep, row_number and sort_fields emptied
    bool clear_viewer = false;     // the data list back to one empty column
    bool show_viewer = false;      // the viewer shows "Data Rows" at once
    bool focus_num_start = false;  // the file dialog was cancelled
    QString message;               // told to the user before the controls change; empty when none
};

// The questions a read asks the user.
struct data_questions {
    std::function<QString()> choose_file; // the file dialog: the chosen path, empty when cancelled
    heading_question is_heading;
};

inline const QString select_data_caption = QStringLiteral("Select Data File");
inline const QString clear_data_caption = QStringLiteral("Clear Data File");

// The data button pressed with the caption `caption`. A file whose records the memory left cannot hold is
// refused as one that cannot be read: "Unable to read big.tsv: there is not enough memory."
data_tab_update data_button_action(data_source& source, const QString& caption,
                                   const data_read_settings& settings, bool use_as_template,
                                   const data_questions& ask);

// The encoding menu changed: the file is read again in `settings.encoding` with the plain reader (the dialog
// is shown when no file is chosen), and the viewer shows all records.
data_tab_update encoding_changed(data_source& source, const data_read_settings& settings,
                                 bool use_as_template, const data_questions& ask);

// The text of the quote field for a new separator text: `"` for ",", empty (and disabled) otherwise.
QString text_sep_for(const QString& field_sep);

// The message for a press on the "Data File" label; empty when no file is chosen.
QString data_file_path_message(const data_source& source);

} // namespace mergix
