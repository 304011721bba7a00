// The records of a designer job's data source and its constants, as the data readers produce them and the
// designer model and the generation run hold them.
#pragma once

#include "data/record_table.h"

#include <QString>
#include <QStringList>

namespace mergix {

// The longest text a run prints of a field, or of any resolved text: a longer one is no card's text.
constexpr qsizetype longest_printed_text = 1 << 20;

// The fields of a data file: their names (from the heading line, or "Fld1", "Fld2" ...) and one entry per
// record holding the field values in the same order.
struct data_records {
    QStringList field_names;
    record_table rows;

    void clear() {
        field_names.clear();
        rows.clear();
    }
    bool empty() const { return rows.empty(); }
};

// One named constant of a job: a value that element texts can refer to like a data field.
struct job_constant {
    QString name;
    QString value;
    bool operator==(const job_constant&) const = default;
};

} // namespace mergix
