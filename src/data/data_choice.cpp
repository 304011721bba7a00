/*
 * Turns a press of the data button or a change of encoding into a read or a clear of the shared
 * data_source, and returns the control changes as a data_tab_update. Both reading paths go through
 * read_into, which drops the old records first, asks for a path only when none is held, and fills
 * the source only after a successful read. Clearing empties the path, so the next read asks for a
 * file again.
 */
#include "data/data_choice.h"

#include <QDir>
#include <QFileInfo>
#include <new>

namespace mergix {

namespace {

// by_group lets the grouping text pick the reader; plain goes straight to select_datafile,
// whatever that text holds.
enum class reader_choice { by_group, plain };

data_tab_update read_into(data_source& source, const data_read_settings& settings, bool use_as_template,
                          const data_questions& ask, reader_choice choice) {
    data_tab_update u;
    source.records.clear();
    if (source.data_file.isEmpty() && ask.choose_file) {
        source.data_file = ask.choose_file();
    }
    if (source.data_file.isEmpty()) {
        // A cancelled dialog leaves the caption unset, so the button keeps its role, but the old
        // records are already gone and the field menu must be disabled.
        u.field_menu_enabled = false;
        u.focus_num_start = true;
        return u;
    }
    u.datafile_name = QFileInfo(source.data_file).fileName();
    data_read_result r;
    try {
        r = choice == reader_choice::plain ? select_datafile(source.data_file, settings, ask.is_heading)
                                           : read_data_file(source.data_file, settings, ask.is_heading);
    } catch (const std::bad_alloc&) {
        // The designer holds every record: a file larger than the memory left is refused as unreadable,
        // and what was read of it is given back as the reader unwinds.
        r = data_read_result();
        r.message = QStringLiteral("Unable to read ") + QFileInfo(source.data_file).fileName() +
                    QStringLiteral(": there is not enough memory.");
    }
    // Copied before the check of ok because a successful read can also carry text, such as
    // "Maximum Lines : 3" from the grouped reader.
    u.message = r.message;
    if (!r.ok) {
        // A wrong key field is a fault of the grouping text, not of the file. The path stays, so
        // the next press reads the same file without the dialog.
        if (r.message != QLatin1String("Invalid field name")) {
            // The file could not be read: nothing of it is kept.
            source.data_file.clear();
            u.datafile_name = QStringLiteral("None");
            u.button_caption = select_data_caption;
            u.field_menu = QStringList{QStringLiteral("Select Fields")};
            u.field_menu_enabled = false;
        }
        return u;
    }
    source.records = r.records;
    const int count = int(source.records.rows.size());
    if (count > 0) {
        source.datacount = count;
        if (use_as_template) {
            u.pg_qty = QString::number(count);
        }
    }
    // Row 0 is the prompt, so field n stands at row n: names A and B give three rows, with B at
    // row 2.
    QStringList menu{QStringLiteral("Select Field")};
    menu += source.records.field_names;
    u.field_menu = menu;
    u.field_menu_enabled = true;
    u.button_caption = clear_data_caption;
    return u;
}

} // namespace

data_tab_update data_button_action(data_source& source, const QString& caption,
                                   const data_read_settings& settings, bool use_as_template,
                                   const data_questions& ask) {
    if (caption != select_data_caption) {
        data_tab_update u;
        u.field_menu = QStringList{QStringLiteral("Select Fields")};
        u.field_menu_enabled = false;
        u.pg_qty = QStringLiteral("1");
        u.button_caption = select_data_caption;
        u.datafile_name = QStringLiteral("None");
        source.data_file.clear();
        source.records.rows.clear(); // the field names stay until the next read
        source.datacount = 0;
        u.group = QStringLiteral("1");
        u.view_rows = QString();
        u.clear_viewer = true;
        u.clear_separators = true;
        return u;
    }
    // Checked before read_into, so a grouping such as "3*" leaves the path and the loaded records
    // untouched.
    if (reader_for_group(settings.group) == data_reader_kind::invalid_group) {
        data_tab_update u;
        u.message = QStringLiteral("Invalid group info");
        return u;
    }
    data_tab_update u = read_into(source, settings, use_as_template, ask, reader_choice::by_group);
    if (!source.records.rows.empty()) {
        u.view_rows = QStringLiteral("1-") + QString::number(source.records.rows.size());
    }
    return u;
}

data_tab_update encoding_changed(data_source& source, const data_read_settings& settings,
                                 bool use_as_template, const data_questions& ask) {
    data_tab_update u = read_into(source, settings, use_as_template, ask, reader_choice::plain);
    u.view_rows = QStringLiteral("1-") + QString::number(source.records.rows.size());
    u.show_viewer = true;
    return u;
}

QString text_sep_for(const QString& field_sep) {
    return field_sep == QLatin1String(",") ? QStringLiteral("\"") : QString();
}

QString data_file_path_message(const data_source& source) {
    if (source.data_file.isEmpty()) {
        return QString();
    }
    // Only the shown text gets native separators; the stored path keeps its form.
    return QStringLiteral("Data File Path :") + QLatin1Char('\r') +
           QDir::toNativeSeparators(source.data_file);
}

} // namespace mergix
