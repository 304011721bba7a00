// Sheet and plate presets: the preset record and the lists that hold the records.
//
// A preset record is one text: lines of three fields "name:key:value" joined by a single CR. The records
// the defaults window builds hold fourteen lines in a fixed key order (preset_keys), the first being
// "type" with "sheet" or "plate". Records read from a file keep every line they hold, keys the window does
// not know included. Names compare without letter case.
#pragma once

#include "base/program_settings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace mergix {

// The keys of a record built by the defaults window, in record order.
const QStringList& preset_keys();

// The values of a record, by key; `type` is "sheet" or "plate".
struct preset_fields {
    QString name;
    QString type;
    QString pref_unit;
    QString pl_wd, pl_ht, pl_o, pl_g;
    QString sh_wd, sh_ht, prt_wd, prt_ht;
    QString bleed, bleed_length, bleed_offset;
    QString cut_mark_color;
};

// The fourteen-line record of `fields`.
QString build_preset_record(const preset_fields& fields);

// One line of a record taken apart at ":": the name, the key and the value (text after a further ":" is
// not part of the value). Missing fields are empty.
struct preset_line {
    QString name;
    QString key;
    QString value;
};
preset_line split_preset_line(const QString& line);

// The lines of a record (split at CR, LF and CR LF).
std::vector<preset_line> preset_record_lines(const QString& record);

// Why `name` cannot name a preset, empty when it can: a preset's lines are "name:key:value", so a name
// must be there and hold neither ":" nor a line end to read back the same.
QString preset_name_refusal(const QString& name);

// Index of `name` in the list (letter case ignored), -1 when absent.
int find_preset(const preset_list& list, const QString& name);

// Stores `record` under `name`: replaces the record of that name in place, or appends both. Returns the
// index and whether a record was replaced.
struct stored_preset {
    int index = -1;
    bool replaced = false;
};
stored_preset store_preset(preset_list& list, const QString& name, const QString& record);

// Exchanges entries i and j of both parallel lists; false (nothing changed) when either is out of range.
bool swap_presets(preset_list& list, int i, int j);

// Removes entry i of both lists; false when out of range.
bool remove_preset(preset_list& list, int i);

// Groups preset lines into records and appends them to the lists of their kind, in order.
// A record is a run of neighbouring lines with the same name (letter case ignored); a "type" line also
// starts a new record, so a sheet and a plate preset of the same name that follow each other stay two.
// A record whose first line's third field is "sheet" (letter case ignored) is a sheet preset, any other
// a plate preset. Empty lines are skipped. The names and records lists stay parallel.
void group_preset_lines(const QStringList& lines, preset_list& sheets, preset_list& plates);

// One record as group_preset_lines takes it apart, with the numbers of its lines in the text they came from.
struct grouped_preset {
    QString name;
    bool sheet = false;
    QStringList lines;
    QList<qsizetype> line_numbers; // of `lines`, counted from the `first_number` of the first line given
};
std::vector<grouped_preset> group_preset_records(const QStringList& lines, qsizetype first_number);

// The standard sheet sizes the defaults window offers, as measurement text in millimetres.
struct standard_size {
    QString name;
    std::array<QString, 7> fields; // sh_wd, sh_ht, prt_wd, prt_ht, bleed, bleed_length, bleed_offset
};
const std::vector<standard_size>& standard_sizes();

} // namespace mergix
