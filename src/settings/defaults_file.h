// defaults.txt and the defaults exchange file.
//
// defaults.txt (data folder, UTF-8, every line ending in CR LF):
//   default_font~<font>,<style>,<size>
//   default_sql~<host>,<port>,<database>,<user>,        (the fifth field, once the password, stays empty)
//   <every sheet preset record>, then <every plate preset record>, one record per written line (its own
//   lines joined by CR)
// The SQL password lives in the user's secret store (secret_store.h). A file written before that still
// loads: a non-empty fifth field is taken as the password, and the next save moves it into the store.
//
// The exchange file (user's choice, default name "orvane_plaxon defaults.txt") holds the header line
// "ORVANE PLAXON Defaults", the font line and the records; no SQL line, no colours. Its font line ends in
// "~" and the number of preset lines after it ("default_font~Arial,Normal,10~28"), so a file cut short at
// the end of a record is told from a whole one; a reader that takes the font line's text up to its second
// "~" only reads it as before, and files written without the number still import.
#pragma once

#include "base/program_settings.h"
#include "base/result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mergix {

// The font values of the "default_font~" line.
struct font_defaults {
    QString font;
    QString style;
    double size = 0;
};

// defaults.txt taken apart. Without a font line every line is a preset line and the SQL line is not
// looked for; a second line that is not the SQL line is a preset line.
//
// What is not as the program writes it is left out and told in `faults`, each naming the file, the line
// (from 1, the CRs inside a record counted as line ends) and the value: a line of bytes that are no text
// in the file's encoding, a font size that is no number, a kind other than sheet or plate, a unit other
// than mm, in, cm or pt, a length that is no plain number ("320,5", "12.6in", "nan", "max"), a record whose
// type line stands after another of its lines. Such a record is left out whole; such a font or SQL line
// is not used (`font_read`, `sql_read`).
struct defaults_contents {
    bool has_font_line = false;
    bool font_read = true;
    font_defaults font;
    bool has_sql_line = false;
    bool sql_read = true;
    sql_settings sql; // `password` is the fifth field as it stands in the file
    preset_list sheets;
    preset_list plates;
    QStringList
        faults; // "Line 9 of defaults.txt holds no number for sh_wd (\"320,5\"): preset A4 was left out"
};

// `undecodable_lines` are the lines whose bytes were no text (text_file_read).
defaults_contents parse_defaults_text(const QString& text, const QList<qsizetype>& undecodable_lines = {});

// What the user is told of the faults of a reading: "defaults.txt was not read as written:", then each
// fault on a line of its own; empty when there are none.
QString defaults_faults_message(const QStringList& faults);

// The SQL host and port used when defaults.txt has no SQL line.
QString default_sql_host();
QString default_sql_port();

// The two leading lines, as written (without line end).
QString font_line(const font_defaults& font);
QString sql_line(const sql_settings& sql); // never holds the password

// Why the SQL settings cannot be written to defaults.txt as they are, empty when they can: the SQL line
// holds host, port, database and user name between "~" and the line end, separated by ",", so none of
// them may hold ",", "~" or a line end. The password goes to the secret store and may hold anything.
QString sql_settings_refusal(const sql_settings& sql);

// The whole text of defaults.txt.
QString defaults_text(const font_defaults& font, const sql_settings& sql, const preset_list& sheets,
                      const preset_list& plates);

// Start-up: fills sheet_presets, plate_presets, default_font and sql_connection from defaults.txt
// (settings.defaults_file). The preset lists are emptied first. A missing file sets nothing else; an
// unreadable one fails with "Unable to open defaults folder" and leaves the font and SQL values as they
// were; a file without the font line leaves default_font empty and sql_connection as it was. What was
// not read as written is left in settings.defaults_faults (emptied by every reading) for the caller to
// tell.
result<void> load_defaults_file(program_settings& settings);

// The same for the defaults window, which reads the file again whenever it opens: a file without the
// font line leaves default_font as it was. Gives the font values (style and size are the window's own)
// when the file has a font line.
result<std::optional<font_defaults>> reread_defaults_file(program_settings& settings);

// What saving defaults.txt has to tell the user, in the order it arose: the secret store's notice
// (store_sql_password), then the failed write ("Unable to write defaults.txt: ...") or what was merged
// from another copy's save (merge_note).
struct defaults_save {
    bool written = false;
    bool merged = false; // the settings' preset lists now hold presets of another copy's save
    QStringList messages;
};

// Writes defaults.txt from the settings' presets, `font` and `sql` (copied into sql_connection first, the
// password put into the secret store). The file is read first: when it is no longer the text this session
// read (another copy of the program saved it since, or this session could not read it), its presets are
// merged into the settings' lists (merge_named), so that none is lost. When it cannot be read now, nothing
// is written: "Unable to save defaults.txt: ...". Lines of it that do not read as written are dropped:
// the caller asks first (unread_defaults_question).
defaults_save save_defaults_file(program_settings& settings, const font_defaults& font,
                                 const sql_settings& sql);

// Rewrites defaults.txt without any preset record; the font and SQL lines that the file holds stay (when
// they read as written). Fails with "Unable to write defaults.txt: " and the reason, and, writing nothing,
// when the file cannot be read: "Unable to clear defaults.txt: ...".
result<void> clear_defaults_file(program_settings& settings);

// The question to ask before a save or Clear replaces defaults.txt as it now stands, when some of it does
// not read as written (those lines would be lost): the faults and "Replace it anyway ?"; empty when all
// of it reads, when it cannot be read at all (the save then refuses) or when there is none.
QString unread_defaults_question(const program_settings& settings);

// The exchange file.
QString exchange_header();
QString exchange_default_name();

QString exchange_text(const font_defaults& font, const preset_list& sheets, const preset_list& plates);

struct exchange_contents {
    bool valid = false; // false: the first line is not the header
    bool has_font_line = false;
    font_defaults font;
    preset_list sheets;
    preset_list plates;
    // The first line that keeps the file from being imported as it stands, from 1 with the header as line
    // 1, counting the CRs inside the records as line ends, and what is wrong with it (the words after
    // "Line 9 of <file> "); 0 when the file is whole. A line is broken when it is neither the font line
    // nor a preset line of three fields "name:key:value" with a name and a key; when a value the window
    // reads does not read (a type other than sheet or plate, a unit other than mm, in, cm or pt, a length
    // that is no number); when it is the last and has no line end (every line written ends with one); when
    // the font line's count of preset lines differs from the lines there are; and, in a file without that
    // count, when the file holds no preset at all, as a file cut after its heading does.
    qsizetype broken_line = 0;
    QString fault;
};
exchange_contents parse_exchange_text(const QString& text);

// What the import tells of the file at `path` when `c` has a broken line: "Invalid Default File", a CR and
// "Line 9 of presets.txt is no preset line (name:key:value): the file may be cut short or wrongly edited.
// Nothing was imported." with the fault of the line.
QString broken_exchange_message(const QString& path, const exchange_contents& c);

} // namespace mergix
