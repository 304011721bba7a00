/*
 * Carries a run's progress between threads: writers change the record under the mutex and readers
 * take a copy of it whole. The stop request travels apart from it, in an atomic that needs no
 * lock.
 */
#include "generator/run_status.h"

#include <QFile>

namespace mergix {

std::optional<run_status::log_identity> run_status::identity_of(int fd) {
    if (const pdf::FileStamp stamp = pdf::descriptor_stamp(fd); stamp.exists()) {
        return stamp;
    }
    return std::nullopt;
}

std::optional<run_status::log_identity> run_status::identity_at(const QString& path) {
    if (const pdf::FileStamp stamp = pdf::link_stamp(QFile::encodeName(path).toStdString()); stamp.exists()) {
        return stamp;
    }
    return std::nullopt;
}

run_status::values run_status::read() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so its fields all belong to the same moment.
    return v_;
}

void run_status::start() {
    std::lock_guard lock(mutex_);
    // The file names, sentences and message of an earlier run stay until end() or fail() writes
    // over them, so read them by job_status.
    v_.cv = 0;
    v_.error_count = 0;
    v_.job_status = QStringLiteral("START");
    stop_.store(false, std::memory_order_relaxed);
}

void run_status::set_card(int cv) {
    std::lock_guard lock(mutex_);
    v_.cv = cv;
}

void run_status::end(const QString& pdf_out, const QString& fe, int error_count, const QString& repairs,
                     const QString& earlier, std::optional<log_identity> fe_id) {
    std::lock_guard lock(mutex_);
    v_.pdf_out = pdf_out;
    v_.fe = fe;
    v_.fe_id = fe_id;
    v_.error_count = error_count;
    // Arguments left out overwrite too: an earlier run's repairs, earlier and fe_id do not
    // survive.
    v_.repairs = repairs;
    v_.earlier = earlier;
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

} // namespace mergix
