// The generation run: one personalised copy of the template per record and copy, as pages of their own or
// as cards n-up on sheets with their marks, written to one output PDF or a numbered series of them, with
// every problem of a single record or element as a line of error.txt beside the template.
//
// The run reads the job from its snapshot alone and draws on a pdf::Document of its own, so it can work on
// the designer's generation thread while the window stays usable. It reports through run_status: "END"
// with the first output file, error.txt and the problem count once every file is closed, or "ERROR" with a
// message. A failure of the engine or of a file while the run writes ends it with "ERROR" and a message that
// names the file; the unfinished output is discarded (files an earlier split completed stay) and error.txt
// is closed with the lines written so far. Refusals before the first record leave no files behind.
#pragma once

#include "generator/run_status.h"
#include "job/job_snapshot.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace mergix::generator {

// The job is read in place (its records can be large); it must outlive the run.
struct run_request {
    const job_snapshot& job;
    QString template_pdf; // the chosen template (the first file chosen or dropped)
    QString data_file;    // the data file the records came from; empty without one
    // Threads the run may use. With 1 everything happens on the calling thread. With more, bar codes are
    // encoded ahead of the drawing and pages compressed on other threads; the files, error.txt and the
    // status are the same as with one.
    int threads = 1;
    // The seed of the run's random draws (colours, text functions); none: a new one for each run.
    std::optional<std::uint32_t> seed = std::nullopt;
};

// Every core of the machine: the thread count of a run that may use them all.
int all_cores();

// The whole run, on the calling thread. Never throws: every failure ends as "ERROR".
void create_variable_run(const run_request& request, run_status& status);

// The older form of the same run, kept beside it; nothing in the program starts it. It knows no "End Clip",
// "Text Fit", "Tick" or "VERTEX" rows (they draw nothing), keeps no values of "Variable" rows (references
// to them stay unresolved), and a clip that "Start Clip" opens holds for the next row alone that is no clip
// row. All else is create_variable_run.
void old_run(const run_request& request, run_status& status);

} // namespace mergix::generator
