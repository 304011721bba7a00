#include "ui/common/text_input_dialog.h"
#include "ui_common_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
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
    QTextCursor cursor = d.TextArea1->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    d.TextArea1->setTextCursor(cursor);
    prompter->open_answers = {{"/jobs/a.pdf"}};
    d.file_path_button->click();
    EXPECT_EQ(d.TextArea1->toPlainText(), "ab/jobs/a.pdfef");
    d.file_path_button->click(); // cancelled: no change
    EXPECT_EQ(d.TextArea1->toPlainText(), "ab/jobs/a.pdfef");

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
