// The small text dialogs. Each starts from the text it is given and takes the edited text into its `text`
// only on OK; CANCEL (and a close box where there is one) leaves `text` as it came. The ask_ functions show
// a dialog modally and return its `text`.
//
// - get_user_input "User Text": a multi-line text. No close box.
// - get_input "Text Input": a multi-line text whose "(" and ")" must balance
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

QString ask_user_input(const QString& text, QWidget* parent = nullptr);
QString ask_input(const QString& text, QWidget* parent = nullptr);
QString ask_variables(const QString& title, const QString& text, QWidget* parent = nullptr);

class get_user_input : public QDialog {
    Q_OBJECT
public:
    explicit get_user_input(const QString& start = {}, QWidget* parent = nullptr);

    QString text;

    QPlainTextEdit* input_string;
    QPushButton* ok_button;
    QPushButton* cancel_button;

    void reject() override; // no close box: Escape does nothing
};

class get_input : public QDialog {
    Q_OBJECT
public:
    explicit get_input(const QString& start = {}, QWidget* parent = nullptr);

    QString text;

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
    get_variables(const QString& title, const QString& start, QWidget* parent = nullptr);

    QString text; // the template, filled in after OK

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
