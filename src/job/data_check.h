// The check before a run: do the element texts still refer to data while no data file is chosen?
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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

} // namespace mergix
