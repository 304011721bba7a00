#include "designer/designer_run.h"

#include <QFileInfo>
#include <exception>

namespace mergix {

run_status::values run_status::read() const {
    std::lock_guard lock(mutex_);
    return v_;
}

void run_status::start() {
    std::lock_guard lock(mutex_);
    v_.cv = 0;
    v_.error_count = 0;
    v_.job_status = QStringLiteral("START");
}

void run_status::set_card(int cv) {
    std::lock_guard lock(mutex_);
    v_.cv = cv;
}

void run_status::end(const QString& pdf_out, const QString& fe, int error_count) {
    std::lock_guard lock(mutex_);
    v_.pdf_out = pdf_out;
    v_.fe = fe;
    v_.error_count = error_count;
    v_.job_status = QStringLiteral("END");
}

void run_status::fail(const QString& message) {
    std::lock_guard lock(mutex_);
    v_.m_message = message;
    v_.job_status = QStringLiteral("ERROR");
}

void run_status::reset_card() {
    std::lock_guard lock(mutex_);
    v_.cv = 0;
}

tick_action thread_timer_tick(run_status& status) {
    const run_status::values v = status.read();
    tick_action action;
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
        const QString out = QFileInfo(v.pdf_out).fileName();
        if (v.error_count != 0) {
            action.message = out + QStringLiteral(" created with ") + QString::number(v.error_count) +
                             QStringLiteral(" errors. Please check ") + QFileInfo(v.fe).fileName() +
                             QStringLiteral(" for details.");
        } else {
            action.delete_log = true;
            action.log_path = v.fe;
            action.message = out + QStringLiteral(" created.");
        }
    }
    status.reset_card();
    return action;
}

generation_thread::generation_thread(run_status& status, QObject* parent)
    : QThread(parent), status_(status) {}

generation_thread::~generation_thread() {
    wait();
}

bool generation_thread::start_job(std::function<void()> job) {
    if (isRunning()) {
        return false;
    }
    job_ = std::move(job);
    status_.start();
    start();
    return true;
}

void generation_thread::run() {
    try {
        job_();
    } catch (const std::exception& e) {
        status_.fail(QString::fromUtf8(e.what()));
    } catch (...) {
        status_.fail(QStringLiteral("The run stopped on an unexpected error."));
    }
}

} // namespace mergix
