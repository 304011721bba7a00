// The designer's generation run as a background job: the status record that the worker writes and the
// window's one-second timer reads, the worker thread, and what the timer does on each tick.
#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <mutex>

namespace mergix {

// The run's status as the worker reports it. Every field is written and read under one lock, and the state
// changes last, so a reader never sees "END" or "ERROR" before the values that go with it.
class run_status {
public:
    struct values {
        QString job_status; // "", "START", "ERROR" or "END"
        QString m_message;  // the message of an "ERROR"
        int cv = 0;         // the card under way
        int error_count = 0;
        QString pdf_out; // first output file
        QString fe;      // the problem log
    };

    values read() const;
    // Before the worker starts: "START" with no card done.
    void start();
    void set_card(int cv);
    // The worker's end: the output and log names, the problem count, then "END".
    void end(const QString& pdf_out, const QString& fe, int error_count);
    // A failure that makes the whole job impossible: the message, then "ERROR".
    void fail(const QString& message);
    // The timer's reset after it handled the end.
    void reset_card();

private:
    mutable std::mutex mutex_;
    values v_;
};

// What the timer does on one tick.
struct tick_action {
    bool stop_timer = false;
    bool progress_visible = false;
    int progress = 0;
    QString message; // shown when not empty
    bool delete_log = false;
    QString log_path; // the problem log to delete
};

// One tick of the polling timer: progress while "START"; on "END" or "ERROR" the timer stops and the final
// message follows ("<output> created." or "<output> created with N errors. Please check <log> for details.",
// or the error message), and the card count is reset. Before any run only the reset happens.
tick_action thread_timer_tick(run_status& status);

// The generation thread. It runs the job function given to it and catches what escapes from it, so that a
// failure always ends as "ERROR" with its text instead of a run that never reports.
class generation_thread : public QThread {
public:
    explicit generation_thread(run_status& status, QObject* parent = nullptr);
    ~generation_thread() override;

    // Starts `job` on the thread unless a run is still going; false when refused.
    bool start_job(std::function<void()> job);

protected:
    void run() override;

private:
    run_status& status_;
    std::function<void()> job_;
};

} // namespace mergix
