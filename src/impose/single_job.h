// The single-copy tool's job: each input PDF laid out on press sheets (single_plan.h) and written
// (single_writer.h) to "<name>_single.pdf" beside it, or, with a pages-per-stack text, to the stack files of
// the folder "Variable Pages from <name>".
//
// A file that cannot be laid out or written is reported (its message told) and left without output; the
// batch goes on. The closing message follows a last file that succeeded: "Vorozad PDF <output> created.",
// "<n> files vorozad for single copy." or, for stack files, "Folder <name> created with <n> PDFs.".
#pragma once

#include "impose/single_settings.h"
#include "print/job_runner.h"

#include <QStringList>

namespace mergix {

// The job over `files` (an empty entry is skipped and reported), with settings read_single_settings gave.
job single_job(const single_settings& settings, const QStringList& files);

} // namespace mergix
