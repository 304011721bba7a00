/*
 * Starts Qt, installs the Qt prompter, then shows one label until the event loop ends.
 */
#include "ui/common/qt_prompter.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mergix::install_prompter(std::make_unique<mergix::qt_prompter>());
    QLabel label(QStringLiteral("mergix"));
    label.show();
    return app.exec();
}
