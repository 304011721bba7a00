/*
 * Reads, merges and writes defaults.txt, which holds the default font, the SQL connection and the
 * sheet and plate presets, and builds and checks the exchange text that carries font and presets
 * between installations. Parsing collects faults instead of stopping, so one bad record costs only
 * itself. Loading stores the raw text in program_settings as defaults_as_read; a later save
 * compares the file with it and, if they differ, merges three ways with that text as the base.
 * Both loading and saving must therefore keep defaults_as_read in step with what the file is known
 * to hold.
 */
#include "settings/defaults_file.h"

#include "base/measure_text.h"
#include "base/named_merge.h"
#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"
#include "base/units.h"
#include "settings/presets.h"
#include "settings/secret_store.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <utility>

namespace mergix {

namespace {

const QString crlf = QStringLiteral("\r\n");

bool contains(const QString& line, const char* marker) {
    return line.contains(QLatin1String(marker), Qt::CaseInsensitive);
}

// The text between the line's first "~" and the next one (or the end), split at ",".
QStringList tilde_fields(const QString& line) {
    // "default_font~Arial,Bold,12~40" gives Arial, Bold and 12; the count after the second "~" in
    // an exchange file never reaches the fields.
    return line.section(QLatin1Char('~'), 1, 1).split(QLatin1Char(','));
}

font_defaults parse_font_line(const QString& line) {
    const QStringList f = tilde_fields(line);
    font_defaults font;
    // value() gives an empty string past the end of the list, so a font line cut short yields
    // empty fields rather than an index out of range.
    font.font = f.value(0);
    font.style = f.value(1);
    // A size past any range is no size: read as a missing one.
    const double size = read_number(f.value(2));
    font.size = std::isfinite(size) ? size : 0;
    return font;
}

// Sheets come before plates. Blocks made by parse_defaults_text keep a bare carriage return
// between their lines, and only the end of a block gets crlf, so the text holds both kinds of line
// end.
QString records_text(const preset_list& sheets, const preset_list& plates) {
    QString text;
    for (const preset_list* list : {&sheets, &plates}) {
        for (const QString& record : list->blocks) {
            text += record + crlf;
        }
    }
    return text;
}

// The failure of write_text_file (its error text, empty on success) as the user reads it.
result<void> written(const QString& path, const QString& error) {
    if (error.isEmpty()) {
        return {};
    }
    return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                   error + QLatin1Char('.'));
}

// A length as the defaults window stores it: empty, or a number (with an exponent when typed so) and nothing
// else.
bool reads_as_length(const QString& value) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return value.isEmpty() ||
           (number.match(value).hasMatch() && std::isfinite(read_number_with_exponent(value)));
}

// Why the value of a preset line does not read, in the words that follow "Line 9 of <file> "; empty when it
// reads. Keys the window does not know travel as they are.
QString value_fault(const preset_line& line) {
    if (same_text(line.key, QStringLiteral("type"))) {
        return same_text(line.value, QStringLiteral("sheet")) ||
                       same_text(line.value, QStringLiteral("plate"))
                   ? QString()
                   : QStringLiteral("holds no kind of preset (sheet or plate) for type (\"") + line.value +
                         QStringLiteral("\")");
    }
    if (same_text(line.key, QStringLiteral("pref_unit"))) {
        for (const char* unit : {"mm", "in", "cm", "pt"}) {
            if (same_text(line.value, QLatin1String(unit))) {
                return {};
            }
        }
        return QStringLiteral("holds no unit (mm, in, cm or pt) for pref_unit (\"") + line.value +
               QStringLiteral("\")");
    }
    const QStringList& keys = preset_keys();
    const qsizetype at = keys.indexOf(line.key, 0);
    // The position in preset_keys() decides what is tested as a length: everything from the third
    // key to the last but one. Adding or moving a key there changes which values must be numbers.
    // A key that is not in the list gives -1 and passes untested.
    if (at >= 2 && at < keys.size() - 1) {
        if (!reads_as_length(line.value)) {
            return QStringLiteral("holds no number for ") + line.key + QStringLiteral(" (\"") + line.value +
                   QStringLiteral("\")");
        }
        // Past any length in any unit (points hold the largest numbers).
        if (std::abs(read_number_with_exponent(line.value)) >
            convert_length(max_length_mm, QStringLiteral("mm"), QStringLiteral("pt"))) {
            return QStringLiteral("holds a length out of range for ") + line.key + QStringLiteral(" (\"") +
                   line.value + QStringLiteral("\")");
        }
    }
    return {};
}

// The words of a record's fault: "Line 9 of defaults.txt holds no number for sh_wd ("320,5"): preset A4
// was left out".
QString record_fault(qsizetype line, const QString& fault, const QString& name) {
    return QStringLiteral("Line ") + QString::number(line) + QStringLiteral(" of defaults.txt ") + fault +
           QStringLiteral(": preset ") + name + QStringLiteral(" was left out");
}

const QString no_text = QStringLiteral("holds bytes that are no text");

// Whether the font line's size reads as the program writes it: empty, or a plain number.
bool reads_as_size(const QString& line) {
    const QString size = tilde_fields(line).value(2);
    return size.isEmpty() || reads_as_length(size);
}

} // namespace

// Works from the top down: a font line counts only as the first line and an SQL line only directly
// after it, and the rest is grouped into preset records. Line numbers start at 1, in
// undecodable_lines as in the faults. A faulty font line, SQL line or record is left out with a
// fault while the others are still read.
defaults_contents parse_defaults_text(const QString& text, const QList<qsizetype>& undecodable_lines) {
    defaults_contents c;
    QStringList lines = split_lines(text, final_line_end::ends_last_line);
    qsizetype first_preset_line = 1;
    if (!lines.isEmpty() && contains(lines.first(), "default_font~")) {
        c.has_font_line = true;
        const QString line = lines.takeFirst();
        // Follows the lines taken off the front, so that record faults name the line as the file
        // counts it: 1 without a font line, 2 after one, 3 after an SQL line too.
        first_preset_line = 2;
        if (undecodable_lines.contains(1)) {
            // The line has already been taken off the list, so an unreadable font line is not
            // mistaken for a preset; font_read tells load_defaults to leave the current font
            // alone.
            c.font_read = false;
            c.faults << QStringLiteral("Line 1 of defaults.txt ") + no_text +
                            QStringLiteral(": the default font was not read");
        } else if (!reads_as_size(line)) {
            c.font_read = false;
            c.faults << QStringLiteral("Line 1 of defaults.txt holds no number for the font size (\"") +
                            tilde_fields(line).value(2) +
                            QStringLiteral("\"): the default font was not read");
        } else {
            c.font = parse_font_line(line);
        }
        if (!lines.isEmpty() && contains(lines.first(), "default_sql~")) {
            c.has_sql_line = true;
            const QStringList f = tilde_fields(lines.takeFirst());
            first_preset_line = 3;
            if (undecodable_lines.contains(2)) {
                c.sql_read = false;
                c.faults << QStringLiteral("Line 2 of defaults.txt ") + no_text +
                                QStringLiteral(": the SQL connection was not read");
            } else {
                c.sql.host = f.value(0);
                c.sql.port = f.value(1);
                c.sql.database = f.value(2);
                c.sql.user = f.value(3);
                // sql_line writes this field empty, so there is a password here only when
                // something else wrote the line; load_defaults passes it to resolve_sql_password.
                c.sql.password = f.value(4);
            }
        } else {
            c.sql.host = default_sql_host();
            c.sql.port = default_sql_port();
        }
    }
    const std::vector<grouped_preset> records = group_preset_records(lines, first_preset_line);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const grouped_preset& record = records[r];
        QString fault;
        // Stops at the first fault, so a record with several bad lines is reported once.
        // Undecodable bytes are tested before the value, which could not be judged anyway.
        for (qsizetype i = 0; i < record.lines.size() && fault.isEmpty(); ++i) {
            const qsizetype number = record.line_numbers.at(i);
            if (undecodable_lines.contains(number)) {
                fault = record_fault(number, no_text, record.name);
            } else if (const QString why = value_fault(split_preset_line(record.lines.at(i)));
                       !why.isEmpty()) {
                fault = record_fault(number, why, record.name);
            }
        }
        // A record whose type line follows lines of its own name was cut in two by it; it is neither.
        const auto type_first = [](const grouped_preset& g) {
            return same_text(split_preset_line(g.lines.first()).key, QStringLiteral("type"));
        };
        const bool split_before = r > 0 && !type_first(records[r - 1]) && type_first(record) &&
                                  same_text(records[r - 1].name, record.name);
        const bool split_after = r + 1 < records.size() && !type_first(record) &&
                                 type_first(records[r + 1]) && same_text(records[r + 1].name, record.name);
        if (fault.isEmpty() && (split_before || split_after)) {
            const grouped_preset& typed = split_before ? record : records[r + 1];
            fault = record_fault(typed.line_numbers.first(),
                                 QStringLiteral("holds the type line after other lines of the preset"),
                                 record.name);
        }
        if (!fault.isEmpty()) {
            if (!c.faults.contains(fault)) {
                c.faults << fault;
            }
            continue;
        }
        // names and blocks are parallel lists: entry i of one belongs to entry i of the other, so
        // both must grow together.
        preset_list& list = record.sheet ? c.sheets : c.plates;
        list.names << record.name;
        list.blocks << record.lines.join(QLatin1Char('\r'));
    }
    return c;
}

QString defaults_faults_message(const QStringList& faults) {
    if (faults.isEmpty()) {
        return {};
    }
    // The separator supplies the full stop between faults and the last character the final one, so
    // the fault texts themselves must end without one.
    return QStringLiteral("defaults.txt was not read as written:\n") + faults.join(QStringLiteral(".\n")) +
           QLatin1Char('.');
}

QString default_sql_host() {
    return QStringLiteral("127.0.0.1");
}

QString default_sql_port() {
    return QStringLiteral("3306");
}

QString font_line(const font_defaults& font) {
    return QStringLiteral("default_font~") + font.font + QLatin1Char(',') + font.style + QLatin1Char(',') +
           plain_qtext(font.size);
}

// The password is written as an empty fifth field, so the line ends with a comma and the password
// stays out of the file; save_defaults_file gives it to the secret store instead.
QString sql_line(const sql_settings& sql) {
    return QStringLiteral("default_sql~") +
           QStringList{sql.host, sql.port, sql.database, sql.user, QString()}.join(QLatin1Char(','));
}

// The refused characters are those that separate fields and lines in defaults.txt: a comma in the
// host would shift every later field by one when the line is read back. The password is not tested
// because sql_line does not write it. The first offending field is the one reported.
QString sql_settings_refusal(const sql_settings& sql) {
    const std::pair<const char*, const QString*> fields[] = {{"MySQL Host", &sql.host},
                                                             {"MySQL Port", &sql.port},
                                                             {"Database", &sql.database},
                                                             {"Username", &sql.user}};
    for (const auto& [caption, value] : fields) {
        if (holds_any_of(*value, u",~\r\n")) {
            return QStringLiteral("The ") + QLatin1String(caption) +
                   QStringLiteral(" cannot hold \",\", \"~\" or a line break.");
        }
    }
    return {};
}

// The order is fixed by parse_defaults_text, which looks for the font in the first line and for
// the connection in the second.
QString defaults_text(const font_defaults& font, const sql_settings& sql, const preset_list& sheets,
                      const preset_list& plates) {
    return font_line(font) + crlf + sql_line(sql) + crlf + records_text(sheets, plates);
}

namespace {

// Fails only when the file is there but cannot be read. Otherwise the optional holds the font if
// one was read, and is empty when the file is absent, has no font line or has an unreadable one.
// The presets are emptied first, so after a failure none are left from an earlier load.
result<std::optional<font_defaults>> load_defaults(program_settings& g, bool empty_font_without_font_line) {
    g.sheet_presets.clear();
    g.plate_presets.clear();
    g.defaults_faults.clear();
    const text_file_read file = read_text_file(g.defaults_file);
    if (!file.exists) {
        // An absent file is recorded as empty text, which differs from no value at all: a file
        // that appears later is merged against a known empty base, not treated as one that could
        // not be read.
        g.defaults_as_read = QString();
        return std::optional<font_defaults>();
    }
    if (!file.ok) {
        // Nothing of the file is known now: a save reads it again and keeps what it holds.
        g.defaults_as_read.reset();
        return failure(QStringLiteral("Unable to open defaults folder"));
    }
    g.defaults_as_read = file.text;
    defaults_contents c = parse_defaults_text(file.text, file.undecodable_lines);
    g.sheet_presets = c.sheets;
    g.plate_presets = c.plates;
    g.defaults_faults = c.faults;
    if (!c.has_font_line) {
        // Without a font line load_defaults_file empties the default font, while
        // reread_defaults_file keeps the one in use. The SQL connection stays as it was in both
        // cases.
        if (empty_font_without_font_line) {
            g.default_font.clear();
        }
        return std::optional<font_defaults>();
    }
    if (c.sql_read) {
        // Without a SQL line the built-in connection holds no password, whatever the secret store keeps.
        if (c.has_sql_line) {
            c.sql.password = resolve_sql_password(c.sql.password, g.sql_connection.password);
        }
        g.sql_connection = c.sql;
    }
    // Presets and connection have been taken over by now, so a faulty font line loses only the
    // font.
    if (!c.font_read) {
        return std::optional<font_defaults>();
    }
    g.default_font = c.font.font;
    return std::optional<font_defaults>(c.font);
}

} // namespace

result<void> load_defaults_file(program_settings& settings) {
    const result<std::optional<font_defaults>> loaded = load_defaults(settings, true);
    if (!loaded) {
        return failure(loaded.message());
    }
    return {};
}

result<std::optional<font_defaults>> reread_defaults_file(program_settings& settings) {
    return load_defaults(settings, false);
}

namespace {

std::vector<named_entry> entries_of(const preset_list& list) {
    std::vector<named_entry> entries;
    for (qsizetype i = 0; i < list.names.size(); ++i) {
        entries.push_back({list.names[i], list.blocks.value(i)});
    }
    return entries;
}

// `ours` merged with the presets of the file now (`theirs`) against those it held when it was read; with
// `unread` the file was not read then, and every preset of it is kept.
QString merge_presets(preset_list& ours, const preset_list& base, const preset_list& theirs,
                      const QString& what, bool unread) {
    const named_merge merge = merge_named(entries_of(base), entries_of(ours), entries_of(theirs));
    ours.clear();
    for (const named_entry& e : merge.entries) {
        ours.names << e.name;
        ours.blocks << e.value;
    }
    // The base is empty in this case, so the ordinary merge note is replaced by one that gives the
    // reason, such as "Sheet presets it holds were kept: A4, A3."
    if (unread) {
        return merge.kept.isEmpty()
                   ? QString()
                   : QStringLiteral("defaults.txt could not be read before; ") + what.left(1).toUpper() +
                         what.mid(1) + QStringLiteral(" it holds were kept: ") +
                         merge.kept.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return merge_note(QStringLiteral("defaults.txt"), what, merge);
}

// Why defaults.txt cannot be replaced now: it is there and cannot be read, so what it holds would be lost.
QString unreadable_refusal(const char* what) {
    return QStringLiteral("Unable to ") + QLatin1String(what) +
           QStringLiteral(" defaults.txt: the file cannot be read, and what it holds would be lost. Nothing "
                          "was written; try again once the disk reads.");
}

} // namespace

// Reads the file, merges if it has changed, then writes. The unreadable case returns before
// settings are touched. After that the connection and the merged presets are in force in memory
// even if the write fails.
defaults_save save_defaults_file(program_settings& g, const font_defaults& font, const sql_settings& sql) {
    defaults_save save;
    // Another copy of the program may have saved its presets since this one read the file, or this one
    // could not read it: what it holds now is merged.
    const text_file_read now = read_text_file(g.defaults_file);
    if (now.exists && !now.ok) {
        save.messages.append(unreadable_refusal("save"));
        return save;
    }
    g.sql_connection = sql;
    // A secret store that refuses the password adds a message but does not stop the save.
    if (const result<void> stored = store_sql_password(sql.password); !stored) {
        save.messages.append(stored.message());
    }
    QStringList notes;
    // A file that was never read counts as empty text here, so whatever it holds now leads to a
    // merge. If the text is the same as when it was read, nobody else has written and the presets
    // in memory go out as they stand, deletions included.
    if (now.ok && now.text != g.defaults_as_read.value_or(QString())) {
        const defaults_contents base =
            g.defaults_as_read ? parse_defaults_text(*g.defaults_as_read) : defaults_contents();
        const defaults_contents there = parse_defaults_text(now.text, now.undecodable_lines);
        const bool unread = !g.defaults_as_read;
        notes << merge_presets(g.sheet_presets, base.sheets, there.sheets, QStringLiteral("sheet presets"),
                               unread)
              << merge_presets(g.plate_presets, base.plates, there.plates, QStringLiteral("plate presets"),
                               unread);
        // merge_presets returns an empty string when it has nothing to tell; without this step
        // save.merged would be true after every comparison.
        notes.removeAll(QString());
    }
    const QString text = defaults_text(font, sql, g.sheet_presets, g.plate_presets);
    const result<void> w = written(g.defaults_file, write_text_file(g.defaults_file, text));
    save.written = w.ok();
    save.merged = !notes.isEmpty();
    if (!w) {
        save.messages.append(w.message());
    } else {
        // Moved on only after a successful write. After a failed one the file may still hold the
        // older text, which must remain the base of the next merge.
        g.defaults_as_read = text;
        g.defaults_faults.clear();
        save.messages.append(notes);
    }
    return save;
}

// Keeps the font and SQL lines that read properly, copied as they stand in the file, and drops
// everything else. The preset lists in memory are not changed here. An absent file is treated like
// an empty one, so empty text is written.
result<void> clear_defaults_file(program_settings& settings) {
    const QString path = settings.defaults_file;
    const text_file_read file = read_text_file(path);
    if (file.exists && !file.ok) {
        return failure(unreadable_refusal("clear"));
    }
    QString text;
    if (file.ok) {
        const QStringList lines = split_lines(file.text, final_line_end::ends_last_line);
        const defaults_contents c = parse_defaults_text(file.text, file.undecodable_lines);
        if (c.has_font_line && c.font_read) {
            text = lines.first() + crlf;
        }
        // The SQL line is the second only after the font line.
        if (c.has_sql_line && c.sql_read && !text.isEmpty()) {
            text += lines.at(1) + crlf;
        }
    }
    const result<void> w = written(path, write_text_file(path, text));
    if (w) {
        settings.defaults_as_read = text;
        settings.defaults_faults.clear();
    }
    return w;
}

// Judges the file as it is now, not the faults kept from the last load. The answer is empty when
// there is nothing to ask, which includes an absent or unreadable file; saving and clearing refuse
// the unreadable one themselves.
QString unread_defaults_question(const program_settings& settings) {
    const text_file_read file = read_text_file(settings.defaults_file);
    if (!file.ok) {
        return {};
    }
    const defaults_contents c = parse_defaults_text(file.text, file.undecodable_lines);
    if (c.faults.isEmpty()) {
        return {};
    }
    return defaults_faults_message(c.faults) +
           QStringLiteral("\nReplacing the file loses what was not read. Replace it anyway ?");
}

QString exchange_header() {
    return QStringLiteral("ORVANE PLAXON Defaults");
}

QString exchange_default_name() {
    return QStringLiteral("orvane_plaxon defaults.txt");
}

// The font line carries the number of preset lines after a second "~", as in
// "default_font~Arial,Bold,12~40", which lets parse_exchange_text notice a file that lost its end.
// The SQL connection is left out of the exchange.
QString exchange_text(const font_defaults& font, const preset_list& sheets, const preset_list& plates) {
    const QString records = records_text(sheets, plates);
    const qsizetype lines = split_lines(records, final_line_end::ends_last_line).size();
    return exchange_header() + crlf + font_line(font) + QLatin1Char('~') + QString::number(lines) + crlf +
           records;
}

// Without the heading the result stays invalid. With it, valid is true even if a later line is
// broken; broken_line then holds that line's number, and 0 means no fault. Font and presets are
// filled in either way, so a caller must look at broken_line before using them.
exchange_contents parse_exchange_text(const QString& text) {
    exchange_contents c;
    QStringList lines = split_lines(text, final_line_end::ends_last_line);
    if (lines.isEmpty() || !same_text(lines.first(), exchange_header())) {
        return c;
    }
    c.valid = true;
    lines.removeFirst();
    auto broken = [&c](qsizetype line, const QString& fault) {
        // Only the first call is recorded, so the user is sent to the earliest fault found and
        // later ones cannot overwrite it.
        if (c.broken_line == 0) {
            c.broken_line = line;
            c.fault = fault;
        }
    };
    qsizetype first_record_line = 2;
    std::optional<qsizetype> announced;
    if (!lines.isEmpty() && contains(lines.first(), "default_font~")) {
        c.has_font_line = true;
        // A font line cut short lacks its style or size.
        if (tilde_fields(lines.first()).size() < 3) {
            broken(2, QStringLiteral("is no font line (default_font~font,style,size)"));
        }
        // The number of preset lines after the font line, which files written before it was added lack.
        const QStringList parts = lines.first().split(QLatin1Char('~'));
        // Splitting at "~" gives two parts without a count and three with one; a fourth part, a
        // negative number or anything but a whole number makes the line broken.
        if (parts.size() > 2) {
            bool whole = false;
            const qsizetype n = parts.at(2).toLongLong(&whole);
            if (!whole || n < 0 || parts.size() > 3) {
                broken(2, QStringLiteral("is no font line (default_font~font,style,size)"));
            } else {
                announced = n;
            }
        }
        c.font = parse_font_line(lines.takeFirst());
        first_record_line = 3;
    }
    qsizetype preset_lines = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Empty lines are not counted as presets, but i still moves past them, so the line numbers
        // in faults stay right.
        if (line.isEmpty()) {
            continue;
        }
        ++preset_lines;
        const preset_line parts = split_preset_line(line);
        // Fewer than two colons is a fault, more is not, so a value may contain colons itself.
        if (line.count(QLatin1Char(':')) < 2 || parts.name.isEmpty() || parts.key.isEmpty()) {
            broken(first_record_line + i, QStringLiteral("is no preset line (name:key:value)"));
        } else if (const QString fault = value_fault(parts); !fault.isEmpty()) {
            broken(first_record_line + i, fault);
        }
    }
    // Every line the program writes ends with its line end: a last line without one was cut short.
    if (!text.endsWith(QLatin1Char('\r')) && !text.endsWith(QLatin1Char('\n'))) {
        broken(first_record_line + lines.size() - 1, QStringLiteral("is cut short: it has no line end"));
    }
    if (c.broken_line == 0 && announced && *announced != preset_lines) {
        c.broken_line = first_record_line + lines.size() - 1;
        c.fault = QStringLiteral("is the last, where the font line announces ") +
                  QString::number(*announced) + QStringLiteral(" preset lines and the file holds ") +
                  QString::number(preset_lines);
    }
    group_preset_lines(lines, c.sheets, c.plates);
    // Files written before the count of lines was added tell nothing of their end: one cut short after its
    // heading or its font line would empty every preset.
    if (c.broken_line == 0 && !announced && c.sheets.names.isEmpty() && c.plates.names.isEmpty()) {
        c.broken_line = first_record_line - 1 + lines.size();
        c.fault = QStringLiteral("is the last, and the file holds no preset");
    }
    return c;
}

QString broken_exchange_message(const QString& path, const exchange_contents& c) {
    return QStringLiteral("Invalid Default File\rLine ") + QString::number(c.broken_line) +
           QStringLiteral(" of ") + QFileInfo(path).fileName() + QLatin1Char(' ') + c.fault +
           QStringLiteral(": the file may be cut short or wrongly edited. Nothing was imported.");
}

} // namespace mergix
