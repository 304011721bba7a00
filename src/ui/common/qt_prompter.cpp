/*
 * Runs message boxes and file dialogs over the active window and returns what the user chose. Each
 * box lives on the stack of the call that runs it; while exec spins its nested event loop, other
 * code can reach the box through question_ or notices_ and close it with a withdraw method, which
 * lets the waiting call return. Cancelling a file dialog gives an empty list, or an empty string
 * where one path is returned.
 */
#include "ui/common/qt_prompter.h"

#include "base/message_text.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace mergix {

namespace {

// Where a dialog opens: the folder its caller names, the user's home folder when it names none (never the
// working folder the program happened to start in).
QString start_folder(const QString& start) {
    return start.isEmpty() ? QDir::homePath() : start;
}

QStringList chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

// `box` shows `text` with its long names shortened to fit it.
void set_box_text(QMessageBox& box, const QString& text) {
    box.setText(message_box_text(text, box.font(), box.screen()));
}

} // namespace

void qt_prompter::message(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    set_box_text(box, text);
    box.setStandardButtons(QMessageBox::Ok);
    // The entry must be there before exec, as a withdrawal arrives while exec runs. It is removed
    // by the box's address, not its text, so a second box with the same text keeps its own entry.
    notices_.append({&box, text});
    box.exec();
    notices_.removeIf([&box](const notice& n) { return n.box == &box; });
}

void qt_prompter::withdraw_message(const QString& text) {
    // Each visible box with this text is closed, duplicates included. The entries stay in the list
    // here; message() removes its own after exec returns.
    for (const notice& n : std::as_const(notices_)) {
        if (n.box && n.box->isVisible() && n.text == text) {
            n.box->done(
                QDialog::Rejected); // hidden at once; its message returns once the caller's work is done
        }
    }
}

bool qt_prompter::ask_yes_no(const QString& text) {
    QMessageBox box(QApplication::activeWindow());
    set_box_text(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    // A question asked inside another takes over question_ and hands it back at the end, so a
    // withdrawal reaches the innermost one.
    const QPointer<QMessageBox> outer = std::exchange(question_, &box);
    withdrawn_ = false;
    box.exec();
    // Reading the flag also clears it, so withdrawing an inner question does not turn the outer
    // one's Yes into a no.
    const bool withdrawn = std::exchange(withdrawn_, false);
    question_ = outer;
    return !withdrawn && box.clickedButton() == yes;
}

void qt_prompter::withdraw_question() {
    if (question_) {
        withdrawn_ = true;
        question_->done(QDialog::Rejected);
    }
}

QStringList qt_prompter::open_files(const QString& caption, const QString& filter, bool multiple,
                                    const QString& start) {
    QFileDialog dialog(QApplication::activeWindow(), caption, start_folder(start), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    return chosen(dialog);
}

QString qt_prompter::save_file(const QString& caption, const QString& default_name, const QString& filter,
                               const QString& start) {
    // The name is joined to the folder so that the dialog opens there with it filled in. An
    // absolute default_name is taken as it is, and `start` then has no effect.
    QFileDialog dialog(QApplication::activeWindow(), caption,
                       QDir(start_folder(start)).filePath(default_name), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(dialog).value(0);
}

QString qt_prompter::choose_folder(const QString& caption, const QString& accept, const QString& start) {
    QFileDialog dialog(QApplication::activeWindow(), caption, start_folder(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!accept.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, accept);
    }
    return chosen(dialog).value(0);
}

} // namespace mergix
