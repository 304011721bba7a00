// mergix-uninstall: removes the program's data folder. A program of its own; it shares with mergix only the
// data folder's name and the names of the files the program keeps there.
#include "base/message_text.h"
#include "base/process_start.h"
#include "base/program_face.h"
#include "base/prompter.h"
#include "uninstall/uninstall_window.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

namespace {

// `text` as a box on the active window shows it, its long names shortened to fit.
QString box_text(const QString& text) {
    const QWidget* window = QApplication::activeWindow();
    return mergix::message_box_text(text, QApplication::font("QMessageBox"),
                                    window != nullptr ? window->screen() : nullptr);
}

// The uninstaller only informs; it asks nothing and opens no file dialog.
class message_box_prompter : public mergix::prompter {
public:
    void message(const QString& text) override {
        QMessageBox::information(QApplication::activeWindow(), QString(), box_text(text));
    }
    bool ask_yes_no(const QString& text) override {
        return QMessageBox::question(QApplication::activeWindow(), QString(), box_text(text)) ==
               QMessageBox::Yes;
    }
    QStringList open_files(const QString&, const QString&, bool, const QString&) override { return {}; }
    QString save_file(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString choose_folder(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mergix::keep_numbers_locale_free();
    mergix::keep_program_face();
    QApplication::setApplicationName(QStringLiteral("mergix-uninstall"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    mergix::install_prompter(std::make_unique<message_box_prompter>());
    mergix::uninstall_instance()->show();
    return app.exec();
}
