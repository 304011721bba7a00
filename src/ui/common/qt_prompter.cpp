#include "ui/common/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace mergix {

void qt_prompter::message(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool qt_prompter::ask_yes_no(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QStringList qt_prompter::open_files(const QString& caption, const QString& filter, bool multiple) {
    QWidget* parent = QApplication::activeWindow();
    if (multiple) {
        return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
    }
    const QString file = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString qt_prompter::save_file(const QString& caption, const QString& default_name, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, default_name, filter);
}

QString qt_prompter::choose_folder(const QString& caption) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption);
}

QString qt_prompter::choose_folder_at(const QString& caption, const QString& accept, const QString& start) {
    QFileDialog dialog(QApplication::activeWindow(), caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, accept);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

} // namespace mergix
