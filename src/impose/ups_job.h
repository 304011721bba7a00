// The n-up batch: every input file becomes its "_ups.pdf" beside it, through the sheet writer the settings
// choose (n-up sheets, work and turn, work and tumble).
//
// An input that is missing, not a PDF, protected by a password, damaged or without pages is refused by
// name and makes no output; so does a file the writer refuses (pages of different sizes, an odd page count
// for work and turn, a sheet too small), named in the message. The first refused file ends the batch; the
// outputs of the files before it stay. The success message is the batch's summary: "<output> file created
// with C columns and R rows." (or "... N cards." for a mixed layout) for one file, "N files vorozad." for
// several.
#pragma once

#include "impose/ups_settings.h"
#include "print/job_runner.h"

#include <QStringList>

namespace mergix {

// The batch job over `files`, with settings read_ups_settings gave.
job ups_job(const ups_settings& settings, const QStringList& files);

} // namespace mergix
