// The tool frame's widgets part: runs a tool window's jobs (print/job_runner.h) and keeps the window in step.
//
// While a job runs, the action control and the drop targets and other controls the tool names refuse input
// (they are disabled, and a disabled widget takes no drop), the busy caption goes to the action button's
// caption or to the tool's caption label, the progress to its progress bar, and the batch item's name to
// its file field; where the window has no progress bar for it (none, or a job that counts without an end)
// the busy caption carries the count ("Writing data. 40960"). The job's questions and messages reach the
// user through the prompter.
//
// Closing the window while a job runs asks whether to stop it. Yes raises the job's cancel flag and keeps
// the window open until the job has ended at its next page, record or file: its message (what was stopped,
// which finished files stay) is shown, and then the window closes. No lets the job go on. Either way no
// partial file is ever left behind by a closed window. A job that ends by itself while the question is on
// screen takes the question away: the window ends the job as always (its message shown, the PDF viewed)
// and stays open, since the user was only asked about a running job and never answered; the next close
// closes it at once.
//
// When the job ends the controls come back as they were (captions, progress bar at 0 and hidden, file field
// emptied, enabled states), the job's message is shown through the prompter (exactly its text; nothing when
// it is empty), `finished` is emitted for the tool's own tidying, and then, when the job succeeded and the
// session's view preference (`view_vorozad`) is set, the last PDF the job completed opens in the desktop's
// viewer.
//
// A tool window keeps one tool_run and starts its jobs through it:
//
//     ups_window::ups_window(program_settings& settings) : tool_window(settings) {
//         ... build the controls ...
//         run_ = new tool_run(*this, {.action = action_button_, .progress = progress_, .item = pdf_file_});
//         action_button_->dropped = [this](const QStringList& files) { start(files); };
//     }
//
//     void ups_window::start(const QStringList& files) {
//         run_->start(ups_job(read_settings(), files));   // the logic's job, from the controls' values
//     }
//
// A tool that must tidy up after a run (empty its file list) connects to `finished`.
#pragma once

#include "print/job_runner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

namespace mergix {

class tool_window;

// The controls of a tool window that a running job uses. Each may be null.
struct tool_run_controls {
    QAbstractButton* action =
        nullptr;               // disabled while a job runs; shows the busy caption unless `caption` is set
    QLabel* caption = nullptr; // shows the busy caption in place of the action button
    QProgressBar* progress = nullptr; // shown with done of total while the job gives a total
    QWidget* item = nullptr;          // a QLineEdit or QLabel that shows the batch item's name
    QList<QWidget*> inputs;           // further controls and drop targets that refuse input while a job runs
};

class tool_run : public QObject {
    Q_OBJECT
public:
    // Serves `window` (which owns it) with `controls`; the window refuses to close while a job runs.
    tool_run(tool_window& window, tool_run_controls controls);

    // Starts `j` on a worker thread and puts the controls in their busy state. False, and nothing started,
    // while a job runs.
    bool start(job j);

    bool running() const { return runner_.running(); }

    // Asks the running job to stop (see job_context::cancelled).
    void cancel() { runner_.cancel(); }

    // Stops the running job without a question and waits until it has ended, what it had not finished
    // removed; nothing more is shown of it (the program is ending: job_runner::stop_and_wait).
    void stop_and_wait() { runner_.stop_and_wait(); }

    // The question asked when the window is closed during a job.
    static QString stop_question();

signals:
    // The job's progress, for what a tool shows of it beyond the controls above (its file list's marks).
    void progressed(const mergix::job_progress& progress);
    // The job has ended and its message has been shown; the controls are back. Before the view step.
    void finished(const mergix::job_result& result);

private:
    void show_progress(const job_progress& progress);
    void end(const job_result& result);
    void set_busy(bool busy);
    void show_held();
    bool may_close();

    tool_window& window_;
    tool_run_controls controls_;
    job_runner runner_;
    // What the controls held before the job, put back after it.
    QString action_text_;
    QString caption_text_;
    QList<QPointer<QWidget>> disabled_; // the controls this run disabled
    bool close_when_done_ = false;      // the user stopped the job by closing the window
    bool asking_ = false;               // the stop question is on screen
    QStringList held_;                  // what the job told meanwhile, shown once the question has gone
    bool question_withdrawn_ = false;   // the job ended while it was
};

// Opens a finished output file in the desktop's viewer. The program's viewer asks the desktop
// (QDesktopServices); tests install one that records the files.
using output_viewer = std::function<void(const QString& file)>;

// Installs `viewer` and returns the one it replaces.
output_viewer install_output_viewer(output_viewer viewer);

} // namespace mergix
