/*
 * Runs a generation job on a worker thread and turns its status into instructions for the window.
 * start_job launches the job, and run records an escaped exception as a failure. thread_timer_tick
 * only reads the status and returns a tick_action; the caller carries it out and can hand it to
 * delete_run_log.
 */
#include "designer/designer_run.h"

#include "print/repair_note.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <new>

namespace mergix {

tick_action thread_timer_tick(run_status& status) {
    // One snapshot serves the whole tick, so the decisions below agree with each other.
    const run_status::values v = status.read();
    tick_action action;
    // Returning here keeps the card count from being reset during a run.
    if (v.job_status == QStringLiteral("START")) {
        action.progress_visible = true;
        action.progress = v.cv;
        return action;
    }
    if (v.job_status == QStringLiteral("ERROR")) {
        action.stop_timer = true;
        action.message = v.m_message;
    } else if (v.job_status == QStringLiteral("END")) {
        action.stop_timer = true;
        action.progress = v.cv; // the bar shows the run's last record while the message is up
        const QString out = QFileInfo(v.pdf_out).fileName();
        if (v.error_count != 0) {
            action.message = out + QStringLiteral(" created with ") + QString::number(v.error_count) +
                             QStringLiteral(" errors. Please check ") + QFileInfo(v.fe).fileName() +
                             QStringLiteral(" for details.");
        } else {
            action.delete_log = true;
            action.log_path = v.fe;
            action.log_id = v.fe_id;
            action.message = out + QStringLiteral(" created.");
        }
        action.message = followed_by(followed_by(action.message, v.repairs), v.earlier);
    }
    status.reset_card();
    return action;
}

void delete_run_log(const tick_action& tick) {
    // Without a recorded identity nothing is deleted.
    if (tick.delete_log && tick.log_id && run_status::identity_at(tick.log_path) == tick.log_id) {
        QFile::remove(tick.log_path);
    }
}

generation_thread::generation_thread(run_status& status, QObject* parent)
    : QThread(parent), status_(status) {}

generation_thread::~generation_thread() {
    // The job uses members of this object, and Qt aborts when a running QThread is destroyed.
    stop_and_wait();
}

void generation_thread::stop_and_wait() {
    if (isRunning()) {
        status_.request_stop();
    }
    wait();
}

bool generation_thread::start_job(std::function<void()> job) {
    if (isRunning()) {
        return false;
    }
    job_ = std::move(job);
    // The status must be reset before the thread starts, or a quick job's outcome would be
    // overwritten.
    status_.start();
    start();
    return true;
}

void generation_thread::run() {
    try {
        job_();
    } catch (const std::bad_alloc&) {
        status_.fail(QStringLiteral("The run stopped: there is not enough memory."));
    } catch (const std::exception& e) {
        status_.fail(QString::fromUtf8(e.what()));
    } catch (...) {
        status_.fail(QStringLiteral("The run stopped on an unexpected error."));
    }
}

} // namespace mergix
