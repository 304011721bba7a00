/*
 * Prepares the process, installs the prompter and the secret store, then runs the launcher until
 * it ends or a signal arrives.
 */
#include "base/process_start.h"
#include "base/program_face.h"
#include "settings/qt_secret_store.h"
#include "shell/main_menu_window.h"
#include "shell/qt_stop_signals.h"
#include "ui/common/qt_prompter.h"

#include <QApplication>

int main(int argc, char** argv) {
    mergix::prepare_process();
    QApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    mergix::keep_program_face();
    QApplication::setApplicationName(QStringLiteral("mergix"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    mergix::install_prompter(std::make_unique<mergix::qt_prompter>());
    mergix::install_secret_store(std::make_unique<mergix::qt_secret_store>());

    // A logout (SIGTERM, SIGHUP) or SIGINT stops the running jobs as their Stop does before the program ends.
    mergix::stop_signals stops;
    int code = 0;
    {
        // The launcher refers to `state`, so it is declared after it and destroyed before it. The
        // inner scope destroys both before end_by_signal() is reached.
        mergix::session state;
        mergix::main_menu launcher(state);
        launcher.show();
        if (!launcher.start_up()) {
            return 1;
        }
        code = stops.run();
    }
    // Zero means that no signal came, and the exit code of the event loop is returned.
    if (stops.received() != 0) {
        mergix::end_by_signal(stops.received());
    }
    return code;
}
