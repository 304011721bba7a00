/*
 * Turns a caught signal into an orderly end of the event loop. on_stop_signal writes the number
 * into a static pipe, the notifier calls take from the loop, and take keeps the first number,
 * stops the tool windows' jobs and ends the loop. run then stops late work and waits for the
 * removals. Pipe and handlers belong to the whole process, so the constructor opens the pipe
 * before it installs the handlers and the destructor goes the other way.
 */
#include "shell/qt_stop_signals.h"

#include "print/output_writer.h"
#include "ui/common/tool_window.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace mergix {

namespace {

constexpr std::array caught{SIGTERM, SIGHUP, SIGINT};

// The pipe's ends: the handler writes into the second.
int signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int signal) {
    // write may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to act on.
    static_cast<void>(::write(signal_pipe[1], &number, 1));
    errno = saved;
}

void set_action(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

stop_signals::stop_signals(QObject* parent) : QObject(parent) {
    // Neither end blocks: the handler cannot stall on a full pipe, and take's loop ends once the
    // pipe is empty.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return; // the signals keep their default action
    }
    notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &stop_signals::take);
    for (const int signal : caught) {
        set_action(signal, on_stop_signal);
    }
}

stop_signals::~stop_signals() {
    if (!notifier_) {
        return;
    }
    // The handlers go before the pipe closes, or a late signal would write to a closed or reused
    // descriptor.
    for (const int signal : caught) {
        set_action(signal, SIG_DFL);
    }
    delete notifier_;
    for (int& end : signal_pipe) {
        ::close(end);
        end = -1;
    }
}

void stop_signals::take() {
    unsigned char number = 0;
    while (::read(signal_pipe[0], &number, 1) == 1) {
        if (received_ == 0) {
            received_ = number;
        }
    }
    if (received_ == 0) {
        return;
    }
    notifier_->setEnabled(false);
    stop_all_work();
    // SIGTERM is 15, so the loop then returns 143.
    QCoreApplication::exit(128 + received_);
}

int stop_signals::run() {
    const int code = received_ == 0 ? QApplication::exec() : 128 + received_;
    if (received_ != 0) {
        // A window may have begun work as the loop it waited in ended.
        stop_all_work();
        wait_for_removals();
    }
    return code;
}

void stop_all_work() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* window = qobject_cast<tool_window*>(widget)) {
            window->stop_work();
        }
    }
}

void end_by_signal(int signal) {
    wait_for_removals();
    set_action(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace mergix
