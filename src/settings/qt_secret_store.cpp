/*
 * Reads, writes and deletes keyring entries by running each QtKeychain job to its end, then turns
 * the job's error into a status or a bool.
 */
#include "settings/qt_secret_store.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace mergix {

namespace {

const QString service = QStringLiteral("mergix");

// Runs a keychain job to its end; the jobs report through a signal.
void run(QKeychain::Job& job) {
    // The callers keep their jobs on the stack, so a job must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Blocks the caller but still handles events, so other slots can run before read() or write()
    // returns.
    loop.exec();
}

} // namespace

secret_store::read_result qt_secret_store::read(const QString& key) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    run(job);
    read_result result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.state = status::found;
        result.value = job.textData();
        break;
    case QKeychain::EntryNotFound:
        result.state = status::not_found;
        break;
    // Errors such as refused access end here, and resolve_sql_password then falls back to the
    // session's password.
    default:
        result.state = status::unavailable;
        break;
    }
    return result;
}

bool qt_secret_store::write(const QString& key, const QString& value) {
    if (value.isEmpty()) {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(key);
        run(job);
        // An entry that was not there counts as removed.
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(value);
    run(job);
    return job.error() == QKeychain::NoError;
}

} // namespace mergix
