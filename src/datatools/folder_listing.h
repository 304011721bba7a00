// The names of a folder's entries, one per line, limited to a list of extensions when one is given.
#pragma once

#include "print/job_runner.h"

#include <QString>
#include <QStringList>

namespace mergix {

// The entry names of `folder` that are listed: in name order, none beginning with "."; when `ftypes` is not
// empty, only those whose extension equals one of its comma-separated entries, ignoring letter case (the
// entries are taken as typed, blanks included). A name whose bytes are no UTF-8 is listed too, after the
// others, with replacement characters for those bytes.
QStringList listed_entries(const QString& folder, const QString& ftypes);

// Writes the listed names of `folder` into `output`, one line each; a Tab, CR or LF in a name is written as
// a blank. The message is the output's name and " created.", and when names held such characters, a CR and
// how many; likewise for names that are not UTF-8.
job list_folder_job(const QString& folder, const QString& ftypes, const QString& output);

} // namespace mergix
