#include "base/process_start.h"
#include "base/program_face.h"
#include "settings/qt_secret_store.h"
#include "shell/main_menu_window.h"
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

    mergix::session state;
    mergix::main_menu launcher(state);
    launcher.show();
    if (!launcher.start_up()) {
        return 1;
    }
    return QApplication::exec();
}
