/*
 * Turns presets into CR-joined text and back, and edits the parallel name and record lists of a
 * preset_list. Lines from outside come in through group_preset_lines, which has
 * group_preset_records cut them into records and then sorts those into sheets and plates. Entry i
 * of the names belongs to entry i of the blocks, so code that adds, swaps or removes an entry
 * touches both lists. Only the constant tables of keys and sizes outlive a call.
 */
#include "settings/presets.h"

#include "base/text_helpers.h"

namespace mergix {

namespace {

QString line_name(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? line : line.left(colon);
}

} // namespace

const QStringList& preset_keys() {
    // The position of a key matters: build_preset_record pairs key i with value i.
    static const QStringList keys = {
        QStringLiteral("type"),         QStringLiteral("pref_unit"),      QStringLiteral("pl_wd"),
        QStringLiteral("pl_ht"),        QStringLiteral("pl_o"),           QStringLiteral("pl_g"),
        QStringLiteral("sh_wd"),        QStringLiteral("sh_ht"),          QStringLiteral("prt_wd"),
        QStringLiteral("prt_ht"),       QStringLiteral("bleed"),          QStringLiteral("bleed_length"),
        QStringLiteral("bleed_offset"), QStringLiteral("cut_mark_color"),
    };
    return keys;
}

QString build_preset_record(const preset_fields& f) {
    // Must list the fields in the order of preset_keys(); a value out of place would be written
    // under another key without any error.
    const QStringList values = {f.type,  f.pref_unit,    f.pl_wd,        f.pl_ht,         f.pl_o,
                                f.pl_g,  f.sh_wd,        f.sh_ht,        f.prt_wd,        f.prt_ht,
                                f.bleed, f.bleed_length, f.bleed_offset, f.cut_mark_color};
    QStringList lines;
    const QStringList& keys = preset_keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // With name "A4" and type "sheet" the first line is "A4:type:sheet". Nothing is escaped
        // here, so a name has to pass preset_name_refusal first.
        lines << f.name + QLatin1Char(':') + keys.at(i) + QLatin1Char(':') + values.at(i);
    }
    return lines.join(QLatin1Char('\r'));
}

preset_line split_preset_line(const QString& line) {
    const QStringList parts = line.split(QLatin1Char(':'));
    preset_line result;
    // value() gives an empty string for a missing part where at() would not allow it: "A4:type"
    // has an empty value.
    result.name = parts.value(0);
    result.key = parts.value(1);
    result.value = parts.value(2);
    return result;
}

std::vector<preset_line> preset_record_lines(const QString& record) {
    std::vector<preset_line> lines;
    for (const QString& line : split_lines(record, final_line_end::ends_last_line)) {
        lines.push_back(split_preset_line(line));
    }
    return lines;
}

QString preset_name_refusal(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("Please enter a name for the preset.");
    }
    // The name "a:b" would give the line "a:b:type:sheet", which reads back as name "a", key "b"
    // and value "type".
    if (holds_any_of(name, u":\r\n")) {
        return QStringLiteral("A preset name cannot hold \":\" or a line break.");
    }
    return {};
}

// The first match wins, so of two entries with equal names, which group_preset_lines can append,
// the later is not found.
int find_preset(const preset_list& list, const QString& name) {
    for (qsizetype i = 0; i < list.names.size(); ++i) {
        if (same_text(list.names.at(i), name)) {
            return int(i);
        }
    }
    return -1;
}

stored_preset store_preset(preset_list& list, const QString& name, const QString& record) {
    stored_preset result;
    result.index = find_preset(list, name);
    if (result.index >= 0 && result.index < list.blocks.size()) {
        // The entry in names keeps its spelling: storing "a4" over "A4" changes the block alone.
        list.blocks[result.index] = record;
        result.replaced = true;
        return result;
    }
    list.names << name;
    list.blocks << record;
    result.index = int(list.names.size() - 1);
    return result;
}

bool swap_presets(preset_list& list, int i, int j) {
    const qsizetype n = std::min(list.names.size(), list.blocks.size());
    if (i < 0 || j < 0 || i >= n || j >= n) {
        return false;
    }
    list.names.swapItemsAt(i, j);
    list.blocks.swapItemsAt(i, j);
    return true;
}

bool remove_preset(preset_list& list, int i) {
    // Both bounds are checked before either removal, so the lists lose an entry together or not at
    // all.
    if (i < 0 || i >= list.names.size() || i >= list.blocks.size()) {
        return false;
    }
    list.blocks.removeAt(i);
    list.names.removeAt(i);
    return true;
}

// With first_number 5, the lines "A4:type:sheet", "A4:sh_wd:210.00mm" and "a4:type:plate" give a
// sheet record numbered 5 and 6 and a plate record numbered 7.
std::vector<grouped_preset> group_preset_records(const QStringList& lines, qsizetype first_number) {
    std::vector<grouped_preset> records;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) {
            continue;
        }
        const preset_line parts = split_preset_line(line);
        const QString name = line_name(line);
        // The test for empty comes first because back() needs an element.
        if (records.empty() || !same_text(name, records.back().name) ||
            same_text(parts.key, QStringLiteral("type"))) {
            records.push_back({name, same_text(parts.value, QStringLiteral("sheet")), {}, {}});
        }
        records.back().lines << line;
        // Counted from the index in the input, so skipped empty lines still use up a number.
        records.back().line_numbers << first_number + i;
    }
    return records;
}

void group_preset_lines(const QStringList& lines, preset_list& sheets, preset_list& plates) {
    for (const grouped_preset& record : group_preset_records(lines, 1)) {
        preset_list& list = record.sheet ? sheets : plates;
        list.names << record.name;
        list.blocks << record.lines.join(QLatin1Char('\r'));
    }
}

const std::vector<standard_size>& standard_sizes() {
    auto size = [](const char* name, const char* w, const char* h, const char* pw, const char* ph) {
        return standard_size{QString::fromLatin1(name),
                             {QString::fromLatin1(w), QString::fromLatin1(h), QString::fromLatin1(pw),
                              QString::fromLatin1(ph), QStringLiteral("0.00"), QStringLiteral("1.00mm"),
                              QStringLiteral("1.00mm")}};
    };
    static const std::vector<standard_size> sizes = {
        size("A5", "148.50mm", "210.00mm", "148.50mm", "210.00mm"),
        size("A4", "210.00mm", "297.00mm", "210.00mm", "297.00mm"),
        size("A3", "297.00mm", "420.00mm", "297.00mm", "420.00mm"),
        size("19x26", "660.00mm", "480.00mm", "635.00mm", "455.00mm"),
    };
    return sizes;
}

} // namespace mergix
