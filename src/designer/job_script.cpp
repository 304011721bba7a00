#include "designer/job_script.h"

#include "base/number_text.h"
#include "base/text_helpers.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <utility>

namespace mergix {

namespace {

const QString section_name = QStringLiteral("variable_data");
const QString escape_key = QStringLiteral("cell_escape");

// Items 2 to 52 of the items line, in their order; the three tables stand around them.
const QStringList& field_keys() {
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
    static const QStringList missing = {"qty_per_file", "cut_stack",     "pg_set",
                                        "rm_stroke",    "missing_glyph", "ignore_linebreak"};
    return current_field_key(key) && !missing.contains(key);
}

// --- the escape of values the section cannot carry otherwise

QString escape_value(const QString& value) {
    if (value == QStringLiteral("*")) {
        return QStringLiteral("\\s");
    }
    QString out;
    for (const QChar c : value) {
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

QString unescape_value(const QString& value) {
    if (value == QStringLiteral("\\s")) {
        return QStringLiteral("*");
    }
    if (value == QStringLiteral("\\e")) {
        return QString();
    }
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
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
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

// --- the section's own forms

QString escape_text_cell(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("^2^"));
    text.replace(QLatin1Char('\r'), QStringLiteral("^1^"));
    text.replace(QLatin1Char('\n'), QStringLiteral("^3^"));
    text.replace(QLatin1Char('|'), QStringLiteral("&&"));
    text.replace(QLatin1Char('~'), QStringLiteral("^^"));
    return text;
}

QString unescape_text_cell(QString text) {
    text.replace(QStringLiteral("^1^"), QStringLiteral("\r"));
    text.replace(QStringLiteral("^2^"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("^3^"), QStringLiteral("\n"));
    text.replace(QStringLiteral("&&"), QStringLiteral("|"));
    text.replace(QStringLiteral("^^"), QStringLiteral("~"));
    return text;
}

QString encode_elements(const element_table& table, bool marked) {
    QStringList rows;
    for (const element_row& row : table) {
        QStringList cells;
        for (int c = 0; c < element_columns; ++c) {
            const QString cell = marked ? escape_value(row[c]) : row[c];
            if (cell.isEmpty()) {
                cells << QStringLiteral("*");
            } else {
                cells << (c == col_text ? escape_text_cell(cell) : cell);
            }
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('#'));
}

// The rows of an element table value. `separator` is Tab in the current form and "^" in the older one,
// whose Text cells know only "&&" and "$$".
element_table decode_elements(const QString& value, QChar separator, bool marked) {
    element_table table;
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
            row[c] = marked ? unescape_value(cell) : cell;
        }
        table.push_back(row);
    }
    return table;
}

QString encode_orientation(const std::vector<QString>& angles, bool marked) {
    QStringList pieces;
    for (const QString& angle : angles) {
        pieces << (marked ? (angle.isEmpty() ? QStringLiteral("\\e") : escape_value(angle)) : angle);
    }
    return pieces.join(QLatin1Char('#'));
}

std::vector<QString> decode_orientation(const QString& value, bool marked) {
    std::vector<QString> angles;
    if (value.isEmpty()) {
        return angles;
    }
    for (const QString& piece : value.split(QLatin1Char('#'))) {
        angles.push_back(marked ? unescape_value(piece) : piece);
    }
    return angles;
}

QString encode_constants(const std::vector<job_constant>& constants, bool marked) {
    QStringList pieces;
    for (const job_constant& k : constants) {
        pieces << (marked ? escape_value(k.name) + QLatin1Char('^') + escape_value(k.value)
                          : k.name + QLatin1Char('^') +
                                QString(k.value).replace(QLatin1Char('~'), QLatin1Char('`')));
    }
    return pieces.join(QLatin1Char('#'));
}

std::vector<job_constant> decode_constants(const QString& value, bool marked) {
    std::vector<job_constant> constants;
    if (value.isEmpty()) {
        return constants;
    }
    for (const QString& piece : value.split(QLatin1Char('#'))) {
        QString name = piece.section(QLatin1Char('^'), 0, 0);
        QString v = piece.section(QLatin1Char('^'), 1, 1).replace(QLatin1Char('`'), QLatin1Char('~'));
        if (marked) {
            name = unescape_value(name);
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

bool is_marked(const std::vector<script_item>& items) {
    for (const script_item& item : items) {
        if (same_text(item.key, escape_key) && item.value == QStringLiteral("1")) {
            return true;
        }
    }
    return false;
}

// What the items line carries, to tell whether the plain form keeps every text.
struct section_content {
    std::vector<std::pair<QString, QString>> fields;
    element_table elements;
    std::vector<QString> orientation;
    std::vector<job_constant> constants;
    bool operator==(const section_content&) const = default;
};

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

QString encode_line(const section_content& content, bool marked) {
    QString line =
        QStringLiteral("variable_box~") + encode_elements(content.elements, marked) + QLatin1Char('|');
    for (const auto& [key, value] : content.fields) {
        line += key + QLatin1Char('~') + (marked ? escape_value(value) : value) + QLatin1Char('|');
    }
    line +=
        QStringLiteral("orientation~") + encode_orientation(content.orientation, marked) + QLatin1Char('|');
    line += QStringLiteral("konstants~") + encode_constants(content.constants, marked) + QLatin1Char('|');
    if (marked) {
        line += escape_key + QStringLiteral("~1|");
    }
    return line;
}

section_content decode_line(const QString& line) {
    const std::vector<script_item> items = split_items(line);
    const bool marked = is_marked(items);
    section_content content;
    for (const script_item& item : items) {
        if (item.key == QStringLiteral("variable_box")) {
            content.elements = decode_elements(item.value, QLatin1Char('\t'), marked);
        } else if (item.key == QStringLiteral("orientation")) {
            content.orientation = decode_orientation(item.value, marked);
        } else if (item.key == QStringLiteral("konstants")) {
            content.constants = decode_constants(item.value, marked);
        } else if (field_keys().contains(item.key)) {
            content.fields.emplace_back(item.key, marked ? unescape_value(item.value) : item.value);
        }
    }
    return content;
}

void apply_item(job_form& form, const script_item& item, bool marked, bool old) {
    const QString key = item.key.toLower();
    if (key == QStringLiteral("variable_box")) {
        form.job.elements = decode_elements(item.value, old ? QLatin1Char('^') : QLatin1Char('\t'), marked);
    } else if (key == QStringLiteral("orientation")) {
        if (!old) {
            form.job.orientation = decode_orientation(item.value, marked);
        }
    } else if (key == QStringLiteral("konstants")) {
        form.job.constants = decode_constants(item.value, marked);
    } else if (key == QStringLiteral("text_color_picker")) {
        form.set_text_color_picker(form.picker_index(true, QStringLiteral("None")));
    } else if (key == QStringLiteral("stroke_color_picker")) {
        if (is_gradient_cell(item.value)) {
            form.set_stroke_color_picker(form.picker_index(false, QStringLiteral("Gradient")));
        } else {
            form.set_stroke_color_picker(whole_number(item.value));
        }
    } else if (old ? old_field_key(key) : current_field_key(key)) {
        const QString value = marked ? unescape_value(item.value) : item.value;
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
    form.editor.var_add = true;
    form.editor.loading = true;
    const std::vector<script_item> items = split_items(line);
    const bool marked = !old && is_marked(items);
    for (const script_item& item : items) {
        apply_item(form, item, marked, old);
    }
    form.editor.var_add = false;
    form.editor.loading = false;
    form.editor.list_index = static_cast<int>(form.job.elements.size()) - 1;
}

} // namespace

QString write_items_line(const designer_job& job) {
    const section_content content = content_of(job);
    const QString plain = encode_line(content, false);
    return decode_line(plain) == content ? plain : encode_line(content, true);
}

QString write_script(const designer_job& job) {
    return section_name + QStringLiteral("\r\n") + write_items_line(job) + QStringLiteral("\r\n");
}

void load_script(job_form& form, const QString& items_line) {
    apply_line(form, items_line, false);
}

void load_script_old(job_form& form, const QString& items_line) {
    apply_line(form, items_line, true);
}

void append_script(job_form& form, const QString& items_line) {
    form.editor.var_add = true;
    const std::vector<script_item> items = split_items(items_line);
    const bool marked = is_marked(items);
    for (const script_item& item : items) {
        if (same_text(item.key, QStringLiteral("variable_box"))) {
            for (const element_row& row : decode_elements(item.value, QLatin1Char('\t'), marked)) {
                form.job.elements.push_back(row);
            }
        }
    }
    form.editor.var_add = false;
    form.editor.list_index = static_cast<int>(form.job.elements.size()) - 1;
}

script_result save_script_file(const designer_job& job, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return script_result::cannot_write;
    }
    file.write(write_script(job).toUtf8());
    return file.commit() ? script_result::done : script_result::cannot_write;
}

script_result load_script_file(job_form& form, const QString& path, bool old) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return script_result::cannot_open;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QString first = in.readLine();
    if (!same_text(first, section_name)) {
        return script_result::invalid_file;
    }
    const QString items = in.atEnd() ? QString() : in.readLine();
    if (old) {
        load_script_old(form, items);
    } else if (!form.job.elements.empty()) {
        append_script(form, items);
    } else {
        load_script(form, items);
    }
    if (!form.job.elements.empty()) {
        form.editor.crow = 0;
        form.editor.list_index = 0;
    }
    return script_result::done;
}

} // namespace mergix
