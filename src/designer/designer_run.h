// The designer's generation run as a background job: the status record that the worker writes and the
// window's one-second timer reads, the worker thread, and what the timer does on each tick.
#pragma once

#include "generator/run_status.h"

#include <QString>
#include <QThread>
#include <functional>
#include <optional>

namespace mergix {

// What the timer does on one tick.
struct tick_action {
    bool stop_timer = false;
    bool progress_visible = false;
    int progress = 0; // while the run goes on, and at its end before the message
    QString message;  // shown when not empty
    bool delete_log = false;
    QString log_path;                               // the problem log to delete
    std::optional<run_status::log_identity> log_id; // the file it was when the run wrote it
};

// One tick of the polling timer: progress while "START"; on "END" or "ERROR" the timer stops and the final
// message follows ("<output> created." or "<output> created with N errors. Please check <log> for details.",
// or the error message), after "END" with the progress at the run's last record, and the card count is
// reset. Before any run only the reset happens.
tick_action thread_timer_tick(run_status& status);

// Deletes the problem log of a clean run, if the file at its name is still the one the run wrote: another
// copy of the program may have put its own log there since, for its own message to point to.
void delete_run_log(const tick_action& tick);

// The generation thread. It runs the job function given to it and catches what escapes from it, so that a
// failure always ends as "ERROR" with its text instead of a run that never reports.
class generation_thread : public QThread {
public:
    explicit generation_thread(run_status& status, QObject* parent = nullptr);
    // Stops a run still going, as stop_and_wait does.
    ~generation_thread() override;

    // Starts `job` on the thread unless a run is still going; false when refused.
    bool start_job(std::function<void()> job);

    // Asks the run to stop (run_status::request_stop) and waits until it has ended: what it had not
    // finished is discarded, the files it finished stay. Nothing when no run is going.
    void stop_and_wait();

protected:
    void run() override;

private:
    run_status& status_;
    std::function<void()> job_;
};

} // namespace mergix
