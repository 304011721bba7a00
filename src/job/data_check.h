// The check before a run: do the element texts still refer to data while no data file is chosen?
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mergix {

struct data_check_input {
    QStringList texts; // the Text cell of every element row, in row order
    QString var_start; // the markers of the job's snapshot
    QString var_end;
    QStringList constant_names;
    bool data_file_chosen = false;
    // The older run's list of system variables: "$number" whole, no "$card" and no counters.
    bool older_names = false;
};

// The first element text that still holds a reference once the system variables the check knows and the
// job's constants are taken out; -1 when none does.
int first_text_needing_data(const data_check_input& input);

// True when the run may start: no text needs data, a data file is chosen, or `ask_yes_no` answers Yes to
// "Data file not selected. Proceed ?".
bool check_data(const data_check_input& input, const std::function<bool(const QString&)>& ask_yes_no);

// The first reference among `texts` (innermost references written as they stand, "[City]") to a name that
// is none of the system variables (they begin with "$"), `known_names` (the data file's fields, the job's
// constants and "Variable" rows; letter case ignored), with its text's index; none when every such name is
// known. A name built from other references ("[[kind]]") is only known once the run resolves it, and is not
// looked at.
struct unknown_reference {
    int text = -1;
    QString name;
};
std::optional<unknown_reference> first_unknown_reference(const QStringList& texts, const QString& var_start,
                                                         const QString& var_end,
                                                         const QStringList& known_names);

} // namespace mergix
