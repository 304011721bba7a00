// Resolution of variable references and system variables in element texts.
//
// A reference is a name between the start and the end marker ("[" and "]" by default). References are
// resolved innermost first; a name is looked up in the values of the job's "Variable" rows, then among the
// system variables ("$number", "$counter", "$card" ...), then the constants, then the fields of the current
// record. A value taken from a "Variable" row, a constant or the prefix and suffix texts of the numbers is
// scanned again for references; a value taken from the data (a field, "$all") or from a file name never is,
// so outside data cannot call system variables.
//
// Everything the resolver reads comes from a snapshot made before the run (resolve_settings, the constants)
// and from the run's own counters (run_counters); it touches no widget and no global, so the generation
// thread calls it freely. One resolver per run.
#pragma once

#include "data/data_records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace mergix {

// The most digits a running number is padded to ("Digits"): a width typed past it would make every card's
// number a text of that many zeros.
constexpr int widest_padding = 1000;

// Names to values, names compared ignoring letter case (the "Variable" row values and the constants).
class name_map {
public:
    void set(const QString& name, const QString& value) { values_.insert(name.toCaseFolded(), value); }
    const QString* find(const QString& name) const { return find_folded(name.toCaseFolded()); }
    // The same for a name already case-folded.
    const QString* find_folded(const QString& folded) const {
        const auto it = values_.constFind(folded);
        return it == values_.constEnd() ? nullptr : &*it;
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    void clear() { values_.clear(); }
    bool empty() const { return values_.isEmpty(); }
    QStringList names() const { return values_.keys(); }

private:
    QHash<QString, QString> values_;
};

// The job's constants as a run sees them: of several rows with the same name the last one counts.
name_map constants_map(const std::vector<job_constant>& constants);

// The settings a run resolves references with, copied from the job before the run starts.
struct resolve_settings {
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");
    QStringList field_names; // the data file's field names, in field order
    QString digits;          // minimum digits of a number, or "R"/"r" for Roman numerals
    QString skip;            // the step of the running number
    bool of_pages = false;   // numbers written "n of total"
    QString pg_qty;          // the quantity: the total of "n of total"
    QString prefix_text;
    QString suffix_text;
    QString start; // start corner of the card grid: "TL", "TR", "BL", "BR"
    QString rows;
    QString cols;
    QString infile_name;   // file name of the template PDF
    QString datafile_name; // file name of the data file; empty without one
};

// The largest running number or counter a run keeps: every whole number up to it is exact as a double too,
// so ten- and fifteen-digit serial numbers count on one by one.
constexpr long long running_number_limit = 9000000000000000LL;

// `value` cut to its whole part and held to -running_number_limit ... running_number_limit (NaN gives 0).
long long running_number(double value);

// The run's numbering state, which the system variables read and partly change.
struct run_counters {
    int cv = 0;            // number of the current card, from 1
    int sheet_no = 0;      // number of the current output sheet
    long long page_no = 0; // the running number
    long long saved_page_number = 0;
    long long counter = 0;
    int shr = 1;          // row of the card position, 1 the bottom row
    int shc = 1;          // column of the card position, 1 the left column
    QString stack_number; // the number text of the current card ("$stack"), set as the run reaches it
    QStringList u_array;  // values issued by the unique random text functions
    QString outfile_name; // file name of the output PDF being written
    name_map vars;        // values of the "Variable" rows evaluated so far
};

class text_resolver {
public:
    // Replacements one call makes at most; a text that refers to itself stops there.
    static constexpr int max_replacements = 10000;
    // The longest text a resolution may give; a longer one is not the record's text and stops there. A text
    // that holds text functions may reach twice it, for what the functions give is the text printed, which
    // the run holds to this limit.
    static constexpr qsizetype max_text_length = longest_printed_text;

    // Why the last resolution stopped short: a stopped one gives no text (get_text the empty text,
    // get_known_text none) and a problem line.
    enum class stop { none, refers_to_itself, too_long };
    stop last_stop() const { return last_stop_; }

    // The element row (from 0) whose cells are being resolved, named in the problem lines; -1 for none.
    int line = -1;

    text_resolver(resolve_settings settings, name_map constants);

    // `text` with every reference replaced, for the record `record` (empty: no data). Field values come out
    // with "[" written as "((" and "]" as "))", the form in which element texts carry literal brackets.
    QString get_text(const QString& text, const record_view& record, run_counters& counters);

    // The same, marking in `data_mask` (one entry per character of the result) what came from outside data.
    QString get_text(const QString& text, const record_view& record, run_counters& counters,
                     std::vector<char>* data_mask);

    // The text writer's resolution: every reference is resolved as get_text does, effects included, but a
    // name found nowhere (no "Variable" row, system variable, constant or data field of that name) makes
    // the whole text unknown: none. A resolution that stops short gives none too (see last_stop).
    std::optional<QString> get_known_text(const QString& text, const record_view& record,
                                          run_counters& counters);

    // The text functions ("@@name{...}") of a resolved text; set by the run. Without it texts stay as they
    // are.
    std::function<QString(const QString&)> call_function;

    // Problem lines met so far ("Card n : ..."), for the run's error list; the run empties it as it takes
    // them.
    QStringList problems;

    const resolve_settings& settings() const { return settings_; }

    // Where a value came from: a job text (scanned again), the run itself, or outside data (the record, file
    // names). A name built with outside data is not taken as a system variable.
    enum class origin : char { job = 0, run = 1, data = 2 };
    struct value {
        QString text;
        origin from = origin::run;
        bool found = true; // false for a name found nowhere (its value is the empty text)
        // Job text at the ends of a value of another origin: the prefix and suffix texts around a number.
        qsizetype job_head = 0;
        qsizetype job_tail = 0;
        // The record's field the value is, its text left unread (the resolver's own look-ups alone); -1 for
        // none.
        qsizetype field = -1;
    };
    value look_up(const QString& name, bool name_has_data, const record_view& record, run_counters& counters);

    // The system variable names that look_up knows, each with nothing after it.
    static const QStringList& system_names();

private:
    QString resolve(const QString& text, const record_view& record, run_counters& counters,
                    std::vector<char>* data_mask, bool* unknown);
    // A number text as a value: its prefix and suffix texts are job text, resolved in turn.
    value framed(const QString& text) const;
    QString number_text(long long n, run_counters& counters) const;
    // look_up; without `read_field` a field's value is left to be read from the record (`value::field`).
    value find(const QString& name, bool name_has_data, const record_view& record, run_counters& counters,
               bool read_field);
    // A constant of the case-folded name, else the record's field of that name (found or not).
    value data_value(const QString& folded, const record_view& record, bool read_field) const;
    QString whole_record(const QString& name, const record_view& record) const;
    // `name` case-folded, in a buffer kept from call to call (valid until the next call).
    const QString& folded(const QString& name);

    resolve_settings settings_;
    Qt::CaseSensitivity start_case_ = Qt::CaseSensitive; // how v_start and v_end are looked for
    Qt::CaseSensitivity end_case_ = Qt::CaseSensitive;
    // Buffers kept across calls, so that resolving a card's texts allocates little.
    QString text_;
    std::vector<char> fixed_;
    QString name_;
    QString folded_;
    bool folded_ascii_ = true; // folded_ was an ASCII name
    stop last_stop_ = stop::none;
    name_map constants_;
    QHash<QString, qsizetype> field_index_; // folded name -> first position
};

// Literal brackets of data as element texts carry them: "[" -> "((", "]" -> "))".
QString escape_data_brackets(QString text);

} // namespace mergix
