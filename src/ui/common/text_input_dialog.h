// The small text dialogs. Each takes its text from a hand-over text of globals().dialog_text when it
// opens and writes the edited text back only on OK; CANCEL (and a close box where there is one) leaves
// the hand-over text as the caller set it. Set the text, call the show_ function, read the text.
//
// - get_user_input "User Text": a multi-line text (dialog_text.get_user_input). No close box.
// - get_input "Text Input": a multi-line text (dialog_text.get_input) whose "(" and ")" must balance
//   while "Validate Brackets" is ticked ("Brackets are not balanced."), with "File Path", which puts the
//   path of a chosen PDF in place of the selection.
// - get_variables: fills the variables "{name}" of a template (dialog_text.get_variables, window title
//   dialog_text.get_variables_title). A click on a Value cell edits it in place; a click on a Key cell
//   edits the value in get_input. OK hands back the filled template.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace mergix {

void show_get_user_input(QWidget* parent = nullptr);
void show_get_input(QWidget* parent = nullptr);
void show_get_variables(QWidget* parent = nullptr);

class get_user_input : public QDialog {
    Q_OBJECT
public:
    explicit get_user_input(QWidget* parent = nullptr);

    QPlainTextEdit* input_string;
    QPushButton* ok_button;
    QPushButton* cancel_button;

    void reject() override; // no close box: Escape does nothing
};

class get_input : public QDialog {
    Q_OBJECT
public:
    explicit get_input(QWidget* parent = nullptr);

    QPlainTextEdit* TextArea1;
    QPushButton* ok_button;
    QPushButton* cancel_button;
    QCheckBox* brackets;
    QPushButton* file_path_button;

private:
    void ok();
    void insert_file_path();
};

class get_variables : public QDialog {
    Q_OBJECT
public:
    explicit get_variables(QWidget* parent = nullptr);

    QPlainTextEdit* TextArea1;
    QTableWidget* var_list;
    QPushButton* ok_button;
    QPushButton* cancel_button;

    // The distinct names of the template, one row each.
    QStringList v;

    // A click on a cell of var_list.
    void cell_clicked(int row, int column);

private:
    void ok();
};

} // namespace mergix
