// Combining data files: side by side (row wise), line by line in turn (interleave), or one after another.
#pragma once

#include "print/job_runner.h"

#include <QString>
#include <QStringList>

namespace mergix {

enum class combine_mode { row_wise, interleave, append };

// The join text of a row-wise merge: `csv` trimmed, Tab when that is empty.
QString row_wise_separator(const QString& csv);

// Combines `files` in their order into `output`; the message is "Data file <name> created.". An output that
// is one of the inputs is refused before anything is written.
job combine_job(combine_mode mode, const QStringList& files, const QString& csv, const QString& output);

} // namespace mergix
