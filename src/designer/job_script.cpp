/*
 * Writes a designer job as a two-line settings script and reads such a script back into a form.
 * Going out, content_of gathers the job's texts, encode_line joins them as "key~value|" items, and
 * write_items_line decodes the result again to see that it gives the same content. Coming in,
 * load_script_file reads the items line, checks it, applies it to a copy of the form and then puts
 * the copy in the form's place. Values that would clash with the separators are escaped and named
 * in the "cell_escape" item, so a reader must collect those names before it decodes the other
 * items.
 */
#include "designer/job_script.h"

#include "base/error_words.h"
#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"
#include "job/element_kinds.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

namespace mergix {

namespace {

// The first line of a script; read_items_line refuses a file whose first line is not this name.
const QString section_name = QStringLiteral("variable_data");
// Key of the item that tells which values are escaped. encode_line leaves it out when the plain
// form carries the whole job.
const QString escape_key = QStringLiteral("cell_escape");

// Items 2 to 52 of the items line, in their order; the three tables stand around them.
const QStringList& field_keys() {
    // The order matters: content_of and encode_line follow it and decode_line collects the fields
    // as they come, so the comparison in write_items_line relies on one order throughout.
    // apply_line also sets the form in the order of the line.
    static const QStringList keys = {"num_start",
                                     "digits",
                                     "skip",
                                     "of_pages",
                                     "prefix_text",
                                     "suffix_text",
                                     "group",
                                     "font_name",
                                     "text_color_picker",
                                     "text_col",
                                     "over_print",
                                     "fill_opacity",
                                     "stroke_color_picker",
                                     "stroke_col",
                                     "stroke_width",
                                     "use_as_template",
                                     "place_template",
                                     "pg_no",
                                     "qty_field_name",
                                     "multiples",
                                     "reverse",
                                     "start",
                                     "colrow",
                                     "layout",
                                     "auto_rotate",
                                     "sheetx",
                                     "sheety",
                                     "printx",
                                     "printy",
                                     "cols",
                                     "rows",
                                     "cardx",
                                     "cardy",
                                     "gutterx",
                                     "guttery",
                                     "marginl",
                                     "marginb",
                                     "cut_stack",
                                     "qty_per_file",
                                     "pg_set",
                                     "bleed",
                                     "reg_mark",
                                     "rm_width",
                                     "rm_height",
                                     "rm_offset",
                                     "rm_align",
                                     "rm_stroke",
                                     "var_start",
                                     "var_end",
                                     "missing_glyph",
                                     "ignore_linebreak"};
    return keys;
}

// Keys the full reader applies beside the three tables: the written ones and the stroke opacity.
bool current_field_key(const QString& key) {
    return field_keys().contains(key) || key == QStringLiteral("stroke_opacity");
}

// The older form lacks a few keys of the current one.
bool old_field_key(const QString& key) {
    // The older reader passes over an item with one of these keys: it is neither set nor reported.
    static const QStringList missing = {"qty_per_file", "cut_stack",     "pg_set",
                                        "rm_stroke",    "missing_glyph", "ignore_linebreak"};
    return current_field_key(key) && !missing.contains(key);
}

// --- the escape of values the section cannot carry otherwise

QString escape_value(const QString& value) {
    // A lone star would read back as an empty cell, because encode_elements writes "*" for one. A
    // star inside a longer value needs no escape: "a*b" stays as it is.
    if (value == QStringLiteral("*")) {
        return QStringLiteral("\\s");
    }
    QString out;
    for (const QChar c : value) {
        // The result holds no separator of the section, and none of "^", "&" and "`", which the
        // plain forms of Text cells and constants rewrite. Those forms can therefore be applied to
        // an escaped value without changing it. The backslash is doubled so that a value that
        // itself holds "\h" is written "\\h" and does not read back as "#".
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '#':
            out += QStringLiteral("\\h");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '|':
            out += QStringLiteral("\\p");
            break;
        case '~':
            out += QStringLiteral("\\w");
            break;
        case '^':
            out += QStringLiteral("\\c");
            break;
        case '&':
            out += QStringLiteral("\\a");
            break;
        case '`':
            out += QStringLiteral("\\q");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Undoes escape_value. Only a value that the marks name may come here, since a backslash in a
// plain value would be taken for an escape. One scan from left to right is needed: in "\\h" it
// takes the doubled backslash first and gives "\h", where replacing pair by pair could find "\h"
// and give "#".
QString unescape_value(const QString& value) {
    if (value == QStringLiteral("\\s")) {
        return QStringLiteral("*");
    }
    // encode_orientation writes this for an empty angle. escape_value cannot produce it from a
    // text, as it doubles the backslash.
    if (value == QStringLiteral("\\e")) {
        return QString();
    }
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has no partner and is kept as it is; the test also keeps the
        // read of the next character within the text.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        switch (n.unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 'h':
            out += QLatin1Char('#');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'p':
            out += QLatin1Char('|');
            break;
        case 'w':
            out += QLatin1Char('~');
            break;
        case 'c':
            out += QLatin1Char('^');
            break;
        case 'a':
            out += QLatin1Char('&');
            break;
        case 'q':
            out += QLatin1Char('`');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        default:
            // A pair without a meaning here is kept as both its characters, so "\z" stays "\z".
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

// --- the section's own forms

QString escape_text_cell(QString text) {
    // The pair goes before its single characters, so that it is stored as the one mark "^2^" and
    // not as "^1^^3^".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("^2^"));
    text.replace(QLatin1Char('\r'), QStringLiteral("^1^"));
    text.replace(QLatin1Char('\n'), QStringLiteral("^3^"));
    text.replace(QLatin1Char('|'), QStringLiteral("&&"));
    text.replace(QLatin1Char('~'), QStringLiteral("^^"));
    return text;
}

// Not a full inverse of escape_text_cell: the text "~1~" is written "^^1^^", in which this finds
// "^1^" and gives "^", a carriage return and "^". plain_cell_carries runs both functions to find
// such cells, and they are escaped instead.
QString unescape_text_cell(QString text) {
    text.replace(QStringLiteral("^1^"), QStringLiteral("\r"));
    text.replace(QStringLiteral("^2^"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("^3^"), QStringLiteral("\n"));
    text.replace(QStringLiteral("&&"), QStringLiteral("|"));
    text.replace(QStringLiteral("^^"), QStringLiteral("~"));
    return text;
}

// Which values of a line are escaped: those the "cell_escape" item names, or every one when it reads "1"
// (the item's first form). A value is named by its key, an element cell by "variable_box.row.column", an
// angle by "orientation.row" and a constant by "konstants.row.name" or "konstants.row.value", rows and
// columns counted from 1.
struct escape_marks {
    // When set, has() is true for whatever name is asked, and `names` need not be filled.
    bool all = false;
    QSet<QString> names;

    bool has(const QString& name) const { return all || names.contains(name); }
    bool empty() const { return !all && names.isEmpty(); }
    QString item_value() const {
        if (all) {
            return QStringLiteral("1");
        }
        // A QSet has no fixed order; sorting makes the same names give the same text at each save.
        QStringList list = names.values();
        list.sort();
        return list.join(QLatin1Char(','));
    }
};

// Writer and reader must build the same name for a cell, so both come here. `row` and `column`
// count from 0 and the name from 1: "variable_box" with row 0 and column 1 gives
// "variable_box.1.2". A negative column is left out, for the tables whose rows are not split into
// numbered columns.
QString cell_name(const char* table, size_t row, int column = -1) {
    QString name = QLatin1String(table) + QLatin1Char('.') + QString::number(row + 1);
    return column < 0 ? name : name + QLatin1Char('.') + QString::number(column + 1);
}

// `characters` is a list of single characters to look for, not a piece of text to find as a whole.
bool holds_any(const QString& value, const char* characters) {
    for (const char* c = characters; *c; ++c) {
        if (value.contains(QLatin1Char(*c))) {
            return true;
        }
    }
    return false;
}

// While writing: escapes the value when every value is escaped or when its plain form `carried` fails,
// and names it then.
struct escape_writer {
    bool all = false;
    escape_marks marks;

    // Returns whether the caller must write the escaped form. With `all` nothing is named, because
    // the item then reads "1" for the whole line.
    bool escape(const QString& name, bool carried) {
        if (all) {
            return true;
        }
        if (!carried) {
            marks.names.insert(name);
        }
        return !carried;
    }
};

// Whether the plain form of an element cell reads back as the cell.
bool plain_cell_carries(const QString& cell, int column) {
    // The star is the mark of an empty cell, in the Text column too.
    if (cell == QStringLiteral("*")) {
        return false;
    }
    if (column != col_text) {
        // These cells are written unchanged, so a separator in them rules the plain form out. "^"
        // may stand, since the current form splits its cells at Tab.
        return !holds_any(cell, "#\t|~\r\n");
    }
    // The Text column has marks for "|", "~" and line ends, so these alone do not rule it out.
    // "a|b" is written "a&&b" and reads back right; a cell that is "a&&b" itself would read back
    // as "a|b" and is therefore escaped.
    const QString written = escape_text_cell(cell);
    return !holds_any(written, "#\t") && unescape_text_cell(written) == cell;
}

QString encode_elements(const element_table& table, escape_writer& w) {
    QStringList rows;
    for (size_t r = 0; r < table.size(); ++r) {
        const element_row& row = table[r];
        QStringList cells;
        for (int c = 0; c < element_columns; ++c) {
            // The emptiness test stands first so that an empty cell never reaches the writer: it
            // is written "*" even when everything is escaped, and gets no name.
            const bool escaped =
                !row[c].isEmpty() && w.escape(cell_name("variable_box", r, c), plain_cell_carries(row[c], c));
            const QString cell = escaped ? escape_value(row[c]) : row[c];
            if (cell.isEmpty()) {
                cells << QStringLiteral("*");
            } else {
                // An escaped Text cell passes through here unchanged, because escape_value has
                // left nothing in it that escape_text_cell replaces.
                cells << (c == col_text ? escape_text_cell(cell) : cell);
            }
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('#'));
}

// The rows of an element table value. `separator` is Tab in the current form and "^" in the older one,
// whose Text cells know only "&&" and "$$".
element_table decode_elements(const QString& value, QChar separator, const escape_marks& marks) {
    element_table table;
    // Splitting an empty text still gives one empty piece, which would turn an empty table into a
    // table of one row.
    if (value.isEmpty()) {
        return table;
    }
    const bool old = separator != QLatin1Char('\t');
    for (const QString& row_text : value.split(QLatin1Char('#'))) {
        element_row row;
        const QStringList cells = row_text.split(separator);
        // Cells past the twelfth have no column and are dropped.
        for (int c = 0; c < element_columns && c < cells.size(); ++c) {
            QString cell = cells[c];
            if (cell == QStringLiteral("*")) {
                cell.clear();
            } else if (c == col_text) {
                cell = old ? QString(cell)
                                 .replace(QStringLiteral("&&"), QStringLiteral("|"))
                                 .replace(QStringLiteral("$$"), QStringLiteral("~"))
                           : unescape_text_cell(cell);
            }
            // table.size() counts the rows decoded so far and so is the index of this row. The
            // Text marks are undone before the escape, in reverse of the order in encode_elements.
            row[c] = marks.has(cell_name("variable_box", table.size(), c)) ? unescape_value(cell) : cell;
        }
        table.push_back(row);
    }
    return table;
}

QString encode_orientation(const std::vector<QString>& angles, escape_writer& w) {
    QStringList pieces;
    for (size_t r = 0; r < angles.size(); ++r) {
        const QString& angle = angles[r];
        // A table of one empty angle would read back as no table.
        const bool carried = !holds_any(angle, "#|~\r\n") && !(angles.size() == 1 && angle.isEmpty());
        if (w.escape(cell_name("orientation", r), carried)) {
            // Escaping an empty angle would give an empty text again, so "\e" stands for it. Two
            // empty angles need no mark in the plain form: they are written "#", which splits into
            // two empty pieces.
            pieces << (angle.isEmpty() ? QStringLiteral("\\e") : escape_value(angle));
        } else {
            pieces << angle;
        }
    }
    return pieces.join(QLatin1Char('#'));
}

std::vector<QString> decode_orientation(const QString& value, const escape_marks& marks) {
    std::vector<QString> angles;
    // Without this an empty value would split into one empty angle.
    if (value.isEmpty()) {
        return angles;
    }
    for (const QString& piece : value.split(QLatin1Char('#'))) {
        angles.push_back(marks.has(cell_name("orientation", angles.size())) ? unescape_value(piece) : piece);
    }
    return angles;
}

QString encode_constants(const std::vector<job_constant>& constants, escape_writer& w) {
    QStringList pieces;
    for (size_t r = 0; r < constants.size(); ++r) {
        const job_constant& k = constants[r];
        const QString row = cell_name("konstants", r);
        // Name and value differ in what they can carry plainly. "~" is written as "`" in a value,
        // so "a~b" becomes "a`b", and a "`" of the value's own would read back as "~" and is
        // escaped. A name gets no such replacement, so there "`" may stand and "~" may not.
        const QString name = w.escape(row + QStringLiteral(".name"), !holds_any(k.name, "#^|~\r\n"))
                                 ? escape_value(k.name)
                                 : k.name;
        const QString value = w.escape(row + QStringLiteral(".value"), !holds_any(k.value, "#^|`\r\n"))
                                  ? escape_value(k.value)
                                  : QString(k.value).replace(QLatin1Char('~'), QLatin1Char('`'));
        pieces << name + QLatin1Char('^') + value;
    }
    return pieces.join(QLatin1Char('#'));
}

std::vector<job_constant> decode_constants(const QString& value, const escape_marks& marks) {
    std::vector<job_constant> constants;
    if (value.isEmpty()) {
        return constants;
    }
    for (const QString& piece : value.split(QLatin1Char('#'))) {
        const QString row = cell_name("konstants", constants.size());
        QString name = piece.section(QLatin1Char('^'), 0, 0);
        // The replacement does not touch an escaped value, which holds "\q" and no "`". A piece
        // without "^" gives an empty value, and text after a second "^" is dropped.
        QString v = piece.section(QLatin1Char('^'), 1, 1).replace(QLatin1Char('`'), QLatin1Char('~'));
        if (marks.has(row + QStringLiteral(".name"))) {
            name = unescape_value(name);
        }
        if (marks.has(row + QStringLiteral(".value"))) {
            v = unescape_value(v);
        }
        constants.push_back({name, v});
    }
    return constants;
}

// --- the items line

struct script_item {
    QString key;
    QString value;
};

// The "|" that closes the last item leaves one more item with an empty key: "cols~3|rows~2|" gives
// three items. The readers know no empty key, so it has no effect. Text after a second "~" in an
// item is dropped, which is why a value may not hold one plainly.
std::vector<script_item> split_items(const QString& line) {
    std::vector<script_item> items;
    if (line.isEmpty()) {
        return items;
    }
    for (const QString& item : line.split(QLatin1Char('|'))) {
        items.push_back({item.section(QLatin1Char('~'), 0, 0), item.section(QLatin1Char('~'), 1, 1)});
    }
    return items;
}

// The item stands last in a written line but governs those before it, so the readers call this on
// the whole split line before they decode a value. Several such items add up.
escape_marks marks_of(const std::vector<script_item>& items) {
    escape_marks marks;
    for (const script_item& item : items) {
        if (!same_text(item.key, escape_key)) {
            continue;
        }
        if (item.value == QStringLiteral("1")) {
            marks.all = true;
        } else {
            for (const QString& name : item.value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                marks.names.insert(name);
            }
        }
    }
    return marks;
}

// What the items line carries, to tell whether the plain form keeps every text.
struct section_content {
    // Key and value in the order of the line. The defaulted comparison sees a changed order and a
    // missing or repeated field as a difference.
    std::vector<std::pair<QString, QString>> fields;
    element_table elements;
    std::vector<QString> orientation;
    std::vector<job_constant> constants;
    bool operator==(const section_content&) const = default;
};

// A setting outside field_keys, such as the stroke opacity, is not gathered here and so is neither
// written nor compared.
section_content content_of(const designer_job& job) {
    section_content content;
    for (const QString& key : field_keys()) {
        content.fields.emplace_back(key, job.value_text(key));
    }
    content.elements = job.elements;
    content.orientation = job.orientation;
    content.constants = job.constants;
    return content;
}

// The line with the values its plain form cannot carry escaped (every value with `all`).
QString encode_line(const section_content& content, bool all) {
    escape_writer w;
    w.all = all;
    QString line = QStringLiteral("variable_box~") + encode_elements(content.elements, w) + QLatin1Char('|');
    for (const auto& [key, value] : content.fields) {
        // A field is a single value, so "#", "^" and Tab may stand in it. The characters that
        // divide items may not, nor may line ends, which would end the items line early.
        const bool escaped = w.escape(key, !holds_any(value, "|~\r\n"));
        line += key + QLatin1Char('~') + (escaped ? escape_value(value) : value) + QLatin1Char('|');
    }
    line += QStringLiteral("orientation~") + encode_orientation(content.orientation, w) + QLatin1Char('|');
    line += QStringLiteral("konstants~") + encode_constants(content.constants, w) + QLatin1Char('|');
    w.marks.all = all;
    // The names are complete only after the items above have been encoded, so this item has to
    // come last. Two escaped values could give "cell_escape~konstants.1.value,suffix_text|"; with
    // `all` it is "cell_escape~1|".
    if (!w.marks.empty()) {
        line += escape_key + QLatin1Char('~') + w.marks.item_value() + QLatin1Char('|');
    }
    return line;
}

// Reads the line back for the check in write_items_line and touches no form. It expects the keys
// spelled as encode_line writes them, where apply_item first puts them in lower case.
section_content decode_line(const QString& line) {
    const std::vector<script_item> items = split_items(line);
    const escape_marks marks = marks_of(items);
    section_content content;
    for (const script_item& item : items) {
        if (item.key == QStringLiteral("variable_box")) {
            content.elements = decode_elements(item.value, QLatin1Char('\t'), marks);
        } else if (item.key == QStringLiteral("orientation")) {
            content.orientation = decode_orientation(item.value, marks);
        } else if (item.key == QStringLiteral("konstants")) {
            content.constants = decode_constants(item.value, marks);
        } else if (field_keys().contains(item.key)) {
            content.fields.emplace_back(item.key,
                                        marks.has(item.key) ? unescape_value(item.value) : item.value);
        }
    }
    return content;
}

// Puts one item into the form. A key that no branch knows is passed over, and a setting that has
// no item in the line keeps what the form held. When a table's item comes twice, the later one
// replaces the earlier.
void apply_item(job_form& form, const script_item& item, const escape_marks& marks, bool old) {
    const QString key = item.key.toLower();
    if (key == QStringLiteral("variable_box")) {
        form.job.elements = decode_elements(item.value, old ? QLatin1Char('^') : QLatin1Char('\t'), marks);
    } else if (key == QStringLiteral("orientation")) {
        // The angles of an older script are passed over, so the form keeps those it has.
        if (!old) {
            form.job.orientation = decode_orientation(item.value, marks);
        }
    } else if (key == QStringLiteral("konstants")) {
        form.job.constants = decode_constants(item.value, marks);
    } else if (key == QStringLiteral("text_color_picker")) {
        // The stored index is not used: the row is looked up by its name, whatever number the file
        // gives.
        form.set_text_color_picker(form.picker_index(true, QStringLiteral("None")));
    } else if (key == QStringLiteral("stroke_color_picker")) {
        // A gradient is stored as its own text in place of a row number, so it must be told apart
        // before the value is read as a number.
        if (is_gradient_cell(item.value)) {
            form.set_stroke_color_picker(form.picker_index(false, QStringLiteral("Gradient")));
        } else {
            form.set_stroke_color_picker(whole_number(item.value));
        }
    } else if (old ? old_field_key(key) : current_field_key(key)) {
        const QString value = marks.has(key) ? unescape_value(item.value) : item.value;
        // The result is used without a test, so a key added to field_keys must also be known to
        // setting_for_key. The kind of member it points to decides whether the value is read as
        // text, as a flag or as a menu index.
        const auto member = setting_for_key(key);
        if (std::holds_alternative<QString job_settings::*>(*member)) {
            form.set_text(key, value);
        } else if (std::holds_alternative<bool job_settings::*>(*member)) {
            form.set_flag(key, variant_to_bool(value));
        } else {
            form.set_index(key, whole_number(value));
        }
    }
}

void apply_line(job_form& form, const QString& line, bool old) {
    // Both flags stand while the items are applied and are cleared at the end. load_script_file
    // passes a copy of the form, so when memory runs out in between, the raised flags go with the
    // copy.
    form.editor.var_add = true;
    form.editor.loading = true;
    const std::vector<script_item> items = split_items(line);
    // The older form knows no escape, so a backslash in its values is an ordinary character.
    const escape_marks marks = old ? escape_marks{} : marks_of(items);
    std::optional<QString> stored_quantity;
    for (const script_item& item : items) {
        apply_item(form, item, marks, old);
        if (!old && item.key.toLower() == QStringLiteral("qty_per_file")) {
            stored_quantity =
                marks.has(QStringLiteral("qty_per_file")) ? unescape_value(item.value) : item.value;
        }
    }
    // The pages per set come after the quantity per file and preset it to one set; the stored quantity
    // is the job's own and stands.
    if (stored_quantity) {
        form.job.settings.qty_per_file = *stored_quantity;
    }
    form.editor.var_add = false;
    form.editor.loading = false;
    // The last row becomes the chosen one: three rows give 2, an empty table gives -1.
    form.editor.list_index = static_cast<int>(form.job.elements.size()) - 1;
}

} // namespace

QString write_items_line(const designer_job& job) {
    const section_content content = content_of(job);
    // Only the values the plain form cannot carry are escaped; should the line still not read back, every
    // value is.
    const QString line = encode_line(content, false);
    // The comparison covers the whole content, so a text that passes the character tests but reads
    // back changed still leads to the escaped form. The fully escaped line is not compared again.
    return decode_line(line) == content ? line : encode_line(content, true);
}

QString write_script(const designer_job& job) {
    // The closing line end is part of the format: read_items_line uses it to tell a whole items
    // line from one that was cut.
    return section_name + QStringLiteral("\r\n") + write_items_line(job) + QStringLiteral("\r\n");
}

// Applies the line directly to `form` and checks nothing first; load_script_file does its checks
// before it calls this. `items_line` comes without its line end.
void load_script(job_form& form, const QString& items_line) {
    apply_line(form, items_line, false);
}

// Differs from load_script in three ways: cells are split at "^", no escapes are read, and the
// keys the older form lacks are passed over along with the angles.
void load_script_old(job_form& form, const QString& items_line) {
    apply_line(form, items_line, true);
}

// Adds the element rows of the line to the table and leaves the other settings alone. The marks
// count rows within the line, and decode_elements starts from an empty table, so
// "variable_box.1.2" means the line's first row even when the form already holds five.
void append_script(job_form& form, const QString& items_line) {
    form.editor.var_add = true;
    const std::vector<script_item> items = split_items(items_line);
    const escape_marks marks = marks_of(items);
    for (const script_item& item : items) {
        if (same_text(item.key, QStringLiteral("variable_box"))) {
            for (const element_row& row : decode_elements(item.value, QLatin1Char('\t'), marks)) {
                form.job.elements.push_back(row);
            }
        }
    }
    form.editor.var_add = false;
    form.editor.list_index = static_cast<int>(form.job.elements.size()) - 1;
}

script_result save_script_file(const designer_job& job, const QString& path, QString* why) {
    // write_text_file gives its error as text, empty when the write succeeded, so a successful
    // save also empties `why`.
    const QString error = write_text_file(path, write_script(job), links::refused);
    if (why) {
        *why = error;
    }
    return error.isEmpty() ? script_result::done : script_result::cannot_write;
}

namespace {

// The end of the line that starts at `from`: the position of its line end (size() when it has none) and
// the position after it.
std::pair<qsizetype, qsizetype> line_at(const QString& text, qsizetype from) {
    // "\n", "\r" and "\r\n" are line ends alike: "ab\r\ncd" from 0 gives 2 and 4, so the pair is
    // not taken for an extra empty line. Two equal positions mean that the text ended without a
    // line end.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            return {i, i + 1};
        }
        if (text[i] == QLatin1Char('\r')) {
            return {i, i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1};
        }
    }
    return {text.size(), text.size()};
}

// Whether `items` begins as every items line Save writes begins, or is cut within that beginning.
bool begins_as_saved(QStringView items) {
    static const QString first = QStringLiteral("variable_box~");
    // The second test is for a file that ends within the first key, such as "variable_b".
    return items.startsWith(first) || first.startsWith(items);
}

// Whether an item of `items` names a setting of a job, as opposed to text of another kind of file.
bool names_a_setting(const QString& items) {
    static const QStringList tables = {QStringLiteral("variable_box"), QStringLiteral("orientation"),
                                       QStringLiteral("konstants"), escape_key};
    const std::vector<script_item> split = split_items(items);
    // One known key is enough; unknown keys beside it do not count against the line.
    return std::any_of(split.begin(), split.end(), [](const script_item& item) {
        const QString key = item.key.toLower();
        return tables.contains(key) || current_field_key(key);
    });
}

// The items line of a whole settings script: the section name line and the items line; nothing but blank
// lines may follow. Save ends the items line with a line end; one without it that begins as Save begins it
// is whole when its last item is (closed by its "|"), and was cut short otherwise. A file written by hand
// may end its last item, and the file, where it likes. A file that holds the section name alone holds no
// items.
script_result read_items_line(const QString& path, QString& items) {
    QFile file(path);
    // A named pipe or a device would keep the open waiting for ever.
    if (!open_for_reading(file).isEmpty()) {
        return script_result::cannot_open;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading failed part way, so the error must be asked
    // for separately.
    if (file.error() != QFileDevice::NoError) {
        return script_result::cannot_open;
    }
    // A byte order mark chooses the encoding; without one the bytes are read as UTF-8.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(marked.value_or(QStringConverter::Utf8));
    const QString text = decode(bytes);
    const auto [first_end, items_from] = line_at(text, 0);
    // Stands before the test for decoding errors, so that a file of another kind is reported as
    // invalid and not as damaged text. An empty file ends here too.
    if (!same_text(QStringView(text).left(first_end), section_name)) {
        return script_result::invalid_file;
    }
    if (decode.hasError()) {
        return script_result::unreadable;
    }
    const auto [items_end, rest_from] = line_at(text, items_from);
    items = text.mid(items_from, items_end - items_from);
    // The file ends after the name line, so `items` is empty and the load has nothing to apply.
    if (items_from == text.size()) {
        return script_result::done;
    }
    // With no line end, "variable_box~|cols~3" counts as cut short, since the 3 might be the start
    // of a longer number. The same line closed by "|" goes on to the tests below.
    if (items_end == text.size() && begins_as_saved(items) && !items.endsWith(QLatin1Char('|'))) {
        return script_result::cut_short;
    }
    // A blank items line passes and counts as a script without items.
    if (!items.trimmed().isEmpty() && !names_a_setting(items)) {
        return script_result::no_job;
    }
    for (qsizetype i = rest_from; i < text.size(); ++i) {
        if (!text[i].isSpace()) {
            return script_result::more_than_a_job;
        }
    }
    return script_result::done;
}

// Whether the element rows of `items` are in the other form than the reader `old` asks for. A row of the
// older form holds no Tab and begins with an element type followed by "^"; a row of the current form
// holds a Tab, which the older form never writes.
bool rows_in_other_form(const QString& items, bool old) {
    for (const script_item& item : split_items(items)) {
        if (!same_text(item.key, QStringLiteral("variable_box"))) {
            continue;
        }
        // A "^" by itself does not prove the older form, since a current Text cell may hold marks
        // such as "^3^"; the first piece must also name an element kind. A row with neither Tab
        // nor "^" fits both readers.
        for (const QString& row : item.value.split(QLatin1Char('#'))) {
            if (old) {
                if (row.contains(QLatin1Char('\t'))) {
                    return true;
                }
            } else if (!row.contains(QLatin1Char('\t')) && row.contains(QLatin1Char('^')) &&
                       find_element_kind(type_proper(row.section(QLatin1Char('^'), 0, 0))) != nullptr) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

QString load_failure_message(script_result result, const QString& path, const QString& fault) {
    const QString name = QFileInfo(path).fileName();
    switch (result) {
    case script_result::value_not_as_written:
        return QStringLiteral("Unable to load ") + name + QStringLiteral(" : line 2 ") + fault +
               QStringLiteral(". The job was left as it was.");
    case script_result::invalid_file:
        return QStringLiteral("Invalid file.");
    case script_result::cannot_open:
        return QStringLiteral("Unable to open ") + name + QLatin1Char('.');
    case script_result::cut_short:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : the file ends before the job does; it may have been cut short. The job "
                              "was left as it was.");
    case script_result::unreadable:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : the file holds bytes that are not text. The job was left as it was.");
    case script_result::no_job:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : the file holds no job. The job was left as it was.");
    case script_result::more_than_a_job:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : the file holds more than one job. The job was left as it was.");
    case script_result::rows_in_older_form:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(
                   " : its element rows are in the older form; tick Old and load it again. The job "
                   "was left as it was.");
    case script_result::rows_in_current_form:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : its element rows are in the current form; clear Old and load it again. The "
                              "job was left as it was.");
    case script_result::not_enough_memory:
        return QStringLiteral("Unable to load ") + name +
               QStringLiteral(" : there is not enough memory. The job was left as it was.");
    // These two give an empty text: a finished load has no failure to tell, and save_script_file
    // hands out its reason through `why`.
    case script_result::done:
    case script_result::cannot_write:
        break;
    }
    return QString();
}

namespace {

// The pop-up items of `items` whose index names no row of their menu in `form`; "-1" (no choice, as Save
// writes an empty menu) and a stroke gradient ("Linear...") are no such items.
QStringList rowless_menu_items(const job_form& form, const QString& items, bool old) {
    QStringList rowless;
    for (const script_item& item : split_items(items)) {
        const QString key = item.key.toLower();
        if (old ? !old_field_key(key) : !current_field_key(key)) {
            continue;
        }
        int rows = -1;
        if (key == QStringLiteral("font_name")) {
            rows = static_cast<int>(form.font_names.size());
        } else if (key == QStringLiteral("stroke_color_picker")) {
            if (is_gradient_cell(item.value)) {
                continue;
            }
            rows = static_cast<int>(form.stroke_rows.size());
        } else if (key == QStringLiteral("start")) {
            rows = static_cast<int>(start_rows().size());
        } else if (key == QStringLiteral("colrow")) {
            rows = static_cast<int>(colrow_rows().size());
        } else if (key == QStringLiteral("reg_mark")) {
            rows = static_cast<int>(reg_mark_rows().size());
        } else if (key == QStringLiteral("rm_align")) {
            rows = static_cast<int>(rm_align_rows().size());
        } else {
            // Other fields are not tested here, text_color_picker among them, as its stored index
            // is not used by the load.
            continue;
        }
        const int index = whole_number(item.value);
        // A menu of four rows takes -1 to 3, and an index of 4 is reported.
        if (index < -1 || index >= rows) {
            rowless << item.key + QLatin1Char('~') + item.value;
        }
    }
    return rowless;
}

} // namespace

QString rowless_items_message(const QStringList& rowless, const QString& path) {
    return QFileInfo(path).fileName() +
           QStringLiteral(" is loaded, but no menu row stands for these of its values, so those menus were "
                          "left without a choice: ") +
           rowless.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString appended_rows_message(std::size_t rows, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The name is filled in last, so a "%1" within a file name is not taken for a place to fill.
    return (rows == 1 ? QStringLiteral("1 element row of %1 was appended").arg(name)
                      : QStringLiteral("%1 element rows of %2 were appended").arg(rows).arg(name)) +
           QStringLiteral(" to the table; its other settings were not loaded.");
}

namespace {

// Why a setting of `items` does not read as the designer's fields write it: the first length or count in
// another form, in the words after "line 2 "; empty when every one reads.
QString value_fault(const QString& items, bool old) {
    static const QStringList lengths = {"sheetx", "sheety",   "printx",    "printy",    "cardx",
                                        "cardy",  "gutterx",  "guttery",   "marginl",   "marginb",
                                        "bleed",  "rm_width", "rm_height", "rm_offset", "rm_stroke"};
    static const QStringList counts = {"cols", "rows"};
    // Takes "12", "12.", ".5" and "-1e3", but not "1,5" or "12 mm".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // A count takes no sign, so "-1" and "+3" are both refused. An empty count is let through
    // below without this test.
    static const QRegularExpression whole(QStringLiteral("^\\d+$"));
    const std::vector<script_item> split = split_items(items);
    const escape_marks marks = old ? escape_marks{} : marks_of(split);
    for (const script_item& item : split) {
        const QString key = item.key.toLower();
        if (old ? !old_field_key(key) : !current_field_key(key)) {
            continue;
        }
        const QString value = marks.has(key) ? unescape_value(item.value) : item.value;
        if (lengths.contains(key)) {
            // Empty text and the words "max" and "min" are accepted beside numbers. The test for a
            // finite value is needed because a number with a huge exponent still fits the pattern.
            const bool reads =
                value.isEmpty() || same_text(value, QStringLiteral("max")) ||
                same_text(value, QStringLiteral("min")) ||
                (number.match(value).hasMatch() && std::isfinite(read_number_with_exponent(value)));
            if (!reads) {
                return QStringLiteral("holds no length for ") + item.key + QStringLiteral(" (\"") + value +
                       QStringLiteral("\")");
            }
        } else if (counts.contains(key) && !value.isEmpty() && !whole.match(value).hasMatch()) {
            return QStringLiteral("holds no count (a whole number from 0) for ") + item.key +
                   QStringLiteral(" (\"") + value + QStringLiteral("\")");
        }
    }
    return {};
}

} // namespace

script_result load_script_file(job_form& form, const QString& path, bool old, QStringList* rowless,
                               QString* fault) {
    // Reading and checking also take memory, so the whole load stands within the try and reports a
    // shortage as a result instead of throwing bad_alloc.
    try {
        QString items;
        if (const script_result r = read_items_line(path, items); r != script_result::done) {
            return r;
        }
        // Has to come before any decoding: split at the wrong separator, a whole row would land in
        // its first cell.
        if (rows_in_other_form(items, old)) {
            return old ? script_result::rows_in_current_form : script_result::rows_in_older_form;
        }
        // A current script adds its rows to a table that already has some and sets the whole job
        // when the table is empty. An older script goes through its loader in both cases.
        const bool appending = !old && !form.job.elements.empty();
        // The settings of an appended file are not applied, so a bad length among them is no
        // reason to refuse its rows.
        if (!appending) {
            if (const QString why = value_fault(items, old); !why.isEmpty()) {
                if (fault) {
                    *fault = why;
                }
                return script_result::value_not_as_written;
            }
        }
        // Tested against the menus of the form as it stands before the load, and handed to the
        // caller only once the load has succeeded.
        QStringList without_rows = appending ? QStringList() : rowless_menu_items(form, items, old);
        // The file is applied to a copy, which takes the form's place once whole: memory that runs out
        // half way leaves the job as it was.
        job_form loaded = form;
        if (old) {
            load_script_old(loaded, items);
        } else if (appending) {
            append_script(loaded, items);
        } else {
            load_script(loaded, items);
        }
        // The loaders leave the list at the last row; this moves it to the first, so after three
        // rows were loaded list_index is 0 and not 2. An empty table has no row to show.
        if (!loaded.job.elements.empty()) {
            loaded.editor.crow = 0;
            loaded.editor.list_index = 0;
            // The style panel shows the current row, so that a style change starts from that row's values.
            loaded.display_row(loaded.editor.crow, false);
        }
        // `form` is first changed here, so the returns above and a bad_alloc on the way leave it
        // as it was.
        form = std::move(loaded);
        if (rowless) {
            *rowless = std::move(without_rows);
        }
    } catch (const std::bad_alloc&) {
        return script_result::not_enough_memory;
    }
    return script_result::done;
}

} // namespace mergix
