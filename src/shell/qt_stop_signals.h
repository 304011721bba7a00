// The signals a desktop sends its programs as the session ends (SIGTERM and SIGHUP at a logout) and SIGINT
// from a terminal end the program as a Stop ends a job: every tool window's running job, and the designer's
// run, stops at its next step and is waited for (what it had not finished is removed, the files it finished
// and earlier outputs stay), the removal of the hidden folders it left finishes, and then the program ends,
// by the signal, as it would have without its clean-up.
//
// The handler only writes the signal's number into a pipe (all it may do safely at any moment); a socket
// notifier on the pipe's reading end hands it to the event loop, where the jobs are stopped. A signal also
// ends every event loop, a modal window's or message's too: nothing waits for an answer once the session
// ends.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace mergix {

class stop_signals : public QObject {
public:
    // Catches SIGTERM, SIGHUP and SIGINT from now on; one object at a time in a process. Made after the
    // application object, on its thread.
    explicit stop_signals(QObject* parent = nullptr);
    // Gives the signals their default action again.
    ~stop_signals() override;
    stop_signals(const stop_signals&) = delete;
    stop_signals& operator=(const stop_signals&) = delete;

    // The first of the signals that came; 0 while none has.
    int received() const { return received_; }

    // Runs the event loop of the program whose launcher is shown, until the user quits it or a signal comes
    // (one that came during the start-up ends it at once). After a signal every tool window's work is
    // stopped and waited for, once more for any a window began as its loop ended, and so are the
    // background removals. Returns the loop's code.
    int run();

private:
    void take();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

// Stops the running work of every tool window (tool_window::stop_work) and waits for it.
void stop_all_work();

// Ends the process by `signal`'s default action, as it would have ended had the signal not been caught,
// once the background removals are done: the desktop or a shell sees the program end by that signal.
[[noreturn]] void end_by_signal(int signal);

} // namespace mergix
