/*
 * Drives the text dialogs by their own widgets, then the Qt prompter through real file and message
 * dialogs. A text dialog's result is its text member, which keeps the opening value until OK
 * accepts the edit. In the first three tests the fixture's prompter supplies scripted answers and
 * collects messages; the last two make a qt_prompter of their own. A handler given to when_shown
 * must be set before the call that opens the dialog, because that call returns only after the
 * dialog has closed.
 */
#include "support/window_picture.h"
#include "ui/common/qt_prompter.h"
#include "ui/common/text_input_dialog.h"
#include "ui_common_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextCursor>

using namespace mergix;
using mergix_test::ui_common_test;

TEST_F(ui_common_test, UserTextHandsBackOnlyOnOk) {
    {
        get_user_input d("before");
        EXPECT_EQ(d.windowTitle(), "User Text");
        d.input_string->setPlainText("edited");
        d.reject(); // Escape: no close box, nothing happens
        EXPECT_EQ(d.text, "before");
        d.cancel_button->click();
        EXPECT_EQ(d.text, "before");
    }
    get_user_input d("before");
    d.input_string->setPlainText("edited");
    d.ok_button->click();
    EXPECT_EQ(d.text, "edited");
}

TEST_F(ui_common_test, TextInputChecksBracketsAndInsertsAPath) {
    get_input d("abcdef");
    EXPECT_TRUE(d.brackets->isChecked());
    // The selection from 2 to 4 covers "cd", so the chosen path takes its place: "ab" +
    // "/jobs/a.pdf" + "ef".
    QTextCursor cursor = d.TextArea1->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    d.TextArea1->setTextCursor(cursor);
    // One answer is queued for two clicks; the second click finds none left and counts as
    // cancelled.
    prompter->open_answers = {{"/jobs/a.pdf"}};
    d.file_path_button->click();
    EXPECT_EQ(d.TextArea1->toPlainText(), "ab/jobs/a.pdfef");
    d.file_path_button->click(); // cancelled: no change
    EXPECT_EQ(d.TextArea1->toPlainText(), "ab/jobs/a.pdfef");

    // Two opening brackets against one closing: OK reports it and leaves the old text in place.
    // With the check box off, the same text is accepted.
    d.TextArea1->setPlainText("((x)");
    d.ok_button->click();
    EXPECT_EQ(prompter->messages, QStringList{"Brackets are not balanced."});
    EXPECT_EQ(d.text, "abcdef");
    d.brackets->setChecked(false);
    d.ok_button->click();
    EXPECT_EQ(d.text, "((x)");
}

TEST_F(ui_common_test, VariablesAreFilledIn) {
    const QString title = "Data for Job Description";
    // {n} and {N} are one variable, listed once under its first spelling, so two rows stand for
    // three places. With n = 3 and total = 10 the result is "Job 3 of 3 / 10".
    const QString job = "Job {n} of {N} / {total}";
    {
        get_variables d(title, job);
        EXPECT_EQ(d.windowTitle(), "Data for Job Description");
        ASSERT_EQ(d.var_list->rowCount(), 2);
        EXPECT_EQ(d.v, (QStringList{"n", "total"}));
        d.var_list->item(0, 1)->setText("3");
        d.var_list->item(1, 1)->setText("10");
        d.cancel_button->click();
        EXPECT_EQ(d.text, "Job {n} of {N} / {total}");
    }
    get_variables d(title, job);
    d.var_list->item(0, 1)->setText("3");
    // A click on the Key cell edits the value in the text dialog; CANCEL there keeps the cell.
    when_shown<get_input>([](get_input* in) {
        in->TextArea1->setPlainText("changed");
        in->cancel_button->click();
    });
    // Column 0 is the key and column 1 the value; the click on the key writes its result into
    // column 1 of the same row.
    d.cell_clicked(0, 0);
    EXPECT_EQ(d.var_list->item(0, 1)->text(), "3");
    when_shown<get_input>([](get_input* in) {
        in->TextArea1->setPlainText("10");
        in->ok_button->click();
    });
    d.cell_clicked(1, 0);
    EXPECT_EQ(d.var_list->item(1, 1)->text(), "10");
    d.ok_button->click();
    EXPECT_EQ(d.text, "Job 3 of 3 / 10");
}

// The program's own dialogs open where they are told, the home folder when told nothing, and a folder
// dialog carries its title and the caption of its confirm button.
TEST_F(ui_common_test, QtDialogsOpenInTheirFolderWithTheirCaptions) {
    qt_prompter program;
    mergix::prompter& qt = program;
    const QString start = dir.path();
    QString title, accept, opened;
    // Serves one dialog per call, so it is called again before each prompter call. The handler
    // runs while that call is blocked and leaves what it saw in title, accept and opened.
    const auto look_and_cancel = [&] {
        when_shown<QFileDialog>([&](QFileDialog* d) {
            title = d->windowTitle();
            accept = d->labelText(QFileDialog::Accept);
            opened = d->directory().absolutePath();
            d->reject();
        });
    };
    look_and_cancel();
    EXPECT_EQ(qt.choose_folder("Folder Selection", "Selec Folder", start), QString());
    EXPECT_EQ(title, "Folder Selection");
    EXPECT_EQ(accept, "Selec Folder");
    EXPECT_EQ(opened, QDir(start).absolutePath());

    look_and_cancel();
    EXPECT_TRUE(qt.open_files("Select PDF files to combine", "PDF (*.pdf)", true, start).isEmpty());
    EXPECT_EQ(title, "Select PDF files to combine");
    EXPECT_EQ(opened, QDir(start).absolutePath());

    look_and_cancel();
    // The start folder is left out here, which is the case that falls back on the home folder.
    EXPECT_TRUE(qt.open_files(QString(), "PDF (*.pdf)", false).isEmpty());
    EXPECT_EQ(opened, QDir::home().absolutePath());

    look_and_cancel();
    EXPECT_EQ(qt.save_file(QString(), "data.txt", "Text (*.txt)", start), QString());
    EXPECT_EQ(opened, QDir(start).absolutePath());

    // The dialog hands back the file chosen.
    const QString chosen = dir.filePath("data.txt");
    when_shown<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(chosen);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(qt.save_file(QString(), "data.txt", "Text (*.txt)", start), chosen);
}

// A message naming a file of 244 bytes shows the name's beginning and its end, with the box inside the
// screen and every word inside the box, in the Ok box and in the Yes/No box alike; the box that shows the
// shortened name is still taken away by the message as it was given.
TEST_F(ui_common_test, ALongNameInAMessageBoxIsShortenedInItsMiddle) {
    qt_prompter program;
    mergix::prompter& qt = program;
    // The repeated letter takes two bytes in UTF-8: 16 + 2 * 107 + 14 = 244 bytes, though the name
    // has just 137 characters.
    const QString name = QStringLiteral("Rechnungen_2026_") + QString(107, QChar(0xFC)) + "x_Selected.pdf";
    ASSERT_EQ(name.toUtf8().size(), 244);
    const QString text = dir.filePath(name) + " created with selected pages.";
    const auto look = [&](const std::string& picture) {
        // The picture name is captured by value: the string made from the literal is gone once
        // look() returns, before the box appears.
        when_shown<QMessageBox>([&, picture](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->text().contains("/Rechnungen_20")) << label->text().toStdString();
            EXPECT_TRUE(label->text().contains("x_Selected.pdf created with selected pages."))
                << label->text().toStdString();
            // A label wraps at blanks, so each piece between blanks has to fit the label's width
            // by itself.
            for (const QString& word : label->text().split(QLatin1Char(' '))) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width())
                    << word.toStdString();
            }
            EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()))
                << box->frameGeometry().width() << "x" << box->frameGeometry().height();
            mergix_test::save_window_picture(*box, picture);
            // Closing with Rejected ends the modal call; for the question this has to come back as
            // false.
            box->done(QDialog::Rejected);
        });
    };
    look("message.png");
    qt.message(text);
    look("question.png");
    EXPECT_FALSE(qt.ask_yes_no(text + " Over write?"));

    // The timer fires once message() runs its event loop, so the box is already open. Without the
    // withdrawal the call would go on waiting for a click.
    QTimer::singleShot(0, [&] { program.withdraw_message(text); });
    qt.message(text);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
