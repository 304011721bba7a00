// The status record of a generation run: what the worker writes as it goes and the designer's timer reads.
#pragma once

#include "pdf/file_stamp.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace mergix {

// The run's status as the worker reports it. Every field is written and read under one lock, and the state
// changes last, so a reader never sees "END" or "ERROR" before the values that go with it.
class run_status {
public:
    // Which file a run's problem log was, as the disk tells files apart: its stamp (a file made later at the
    // same name may be given the inode back, not its time of status change).
    using log_identity = pdf::FileStamp;
    // The identity of the open file `fd`, or of what `path` names now (a link itself, not what it leads
    // to); none when the disk does not tell.
    static std::optional<log_identity> identity_of(int fd);
    static std::optional<log_identity> identity_at(const QString& path);

    struct values {
        QString job_status; // "", "START", "ERROR" or "END"
        QString m_message;  // the message of an "ERROR"
        int cv = 0;         // the card under way
        int error_count = 0;
        QString pdf_out;                   // first output file
        QString fe;                        // the problem log
        std::optional<log_identity> fe_id; // the log this run wrote at fe, when it wrote one
        QString repairs; // what reading the template and placed PDFs mended, as one sentence; or empty
        QString
            earlier; // the files of an earlier run that this one did not replace, as one sentence; or empty
    };

    values read() const;
    // Before the worker starts: "START" with no card done.
    void start();
    void set_card(int cv);
    // The worker's end: the output and log names, the problem count, the repair sentence, then "END".
    void end(const QString& pdf_out, const QString& fe, int error_count, const QString& repairs = {},
             const QString& earlier = {}, std::optional<log_identity> fe_id = std::nullopt);
    // A failure that makes the whole job impossible: the message, then "ERROR".
    void fail(const QString& message);
    // The timer's reset after it handled the end.
    void reset_card();

    // Asks the run to stop at its next record (the program is ending); start() lowers it again. The run
    // looks at it with one load; the engine's opening of a file under way looks at it too.
    void request_stop() { stop_.store(true, std::memory_order_relaxed); }
    bool stop_requested() const { return stop_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& stop_flag() const { return stop_; }

private:
    mutable std::mutex mutex_;
    values v_;
    std::atomic<bool> stop_{false};
};

} // namespace mergix
