/*
 * Three modal dialogs that work on a text, each run by a function that returns the dialog's `text`
 * member. That member starts as the text passed in and is replaced only on an accepted OK, so a
 * cancelled dialog returns its input and the caller cannot tell this from an OK without changes.
 * The variables dialog lists the names found in a template, borrows the text input dialog for
 * entering a value, and fills the template when OK is pressed.
 */
#include "ui/common/text_input_dialog.h"

#include "base/file_types.h"
#include "base/input_text.h"
#include "base/prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace mergix {

namespace {

// The stretch keeps the two groups at opposite ends; with an empty left group the buttons stand at
// the right. The row has no parent until the caller adds it to a layout, which then owns it.
QHBoxLayout* button_row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left) {
        row->addWidget(w);
    }
    row->addStretch();
    for (QWidget* w : right) {
        row->addWidget(w);
    }
    return row;
}

} // namespace

QString ask_user_input(const QString& text, QWidget* parent) {
    get_user_input dialog(text, parent);
    dialog.exec();
    return dialog.text;
}

QString ask_input(const QString& text, QWidget* parent) {
    get_input dialog(text, parent);
    dialog.exec();
    return dialog.text;
}

QString ask_variables(const QString& title, const QString& text, QWidget* parent) {
    get_variables dialog(title, text, parent);
    dialog.exec();
    return dialog.text;
}

get_user_input::get_user_input(const QString& start, QWidget* parent) : QDialog(parent), text(start) {
    setWindowTitle(QStringLiteral("User Text"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(394, 164);
    input_string = new QPlainTextEdit(this);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setDefault(true);
    cancel_button = new QPushButton(QStringLiteral("CANCEL"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input_string);
    layout->addLayout(button_row({}, {cancel_button, ok_button}));
    // Tab goes from OK to the text and then to CANCEL, which differs from the order the controls
    // were created in.
    setTabOrder(ok_button, input_string);
    setTabOrder(input_string, cancel_button);

    input_string->setPlainText(text);
    connect(ok_button, &QPushButton::clicked, this, [this] {
        text = input_string->toPlainText();
        done(Accepted);
    });
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
}

// QDialog calls reject() for Escape and for a window close, so the empty body keeps the dialog
// open on both. CANCEL calls done(Rejected) directly for this reason; connected to reject() it
// would do nothing.
void get_user_input::reject() {}

get_input::get_input(const QString& start, QWidget* parent) : QDialog(parent), text(start) {
    setWindowTitle(QStringLiteral("Text Input"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(490, 226);
    TextArea1 = new QPlainTextEdit(this);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    // Push buttons in a dialog are auto-default unless told otherwise. With this off on all three,
    // Enter does not press one of them.
    ok_button->setAutoDefault(false);
    cancel_button = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel_button->setAutoDefault(false);
    brackets = new QCheckBox(QStringLiteral("Validate Brackets"), this);
    brackets->setChecked(true);
    file_path_button = new QPushButton(QStringLiteral("File Path"), this);
    file_path_button->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextArea1);
    layout->addLayout(button_row({brackets, file_path_button}, {cancel_button, ok_button}));

    TextArea1->setPlainText(text);
    connect(ok_button, &QPushButton::clicked, this, &get_input::ok);
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(file_path_button, &QPushButton::clicked, this, &get_input::insert_file_path);
}

// With the box ticked, unbalanced brackets stop the OK: the message is shown, the dialog stays
// open with what was typed, and `text` keeps its old value. Unticking the box lets the text
// through unchecked.
void get_input::ok() {
    const QString typed = TextArea1->toPlainText();
    if (brackets->isChecked() && !brackets_balanced(typed)) {
        current_prompter().message(brackets_message());
        return;
    }
    text = typed;
    done(Accepted);
}

void get_input::insert_file_path() {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("File Path"), file_type_pdf().name_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    // The selection is read before setPlainText, which resets the cursor and the undo history. It
    // is passed on as start and length: a selection from 4 to 9 gives 4 and 5, and a bare cursor
    // gives length 0.
    const QTextCursor cursor = TextArea1->textCursor();
    TextArea1->setPlainText(replace_selection(TextArea1->toPlainText(), cursor.selectionStart(),
                                              cursor.selectionEnd() - cursor.selectionStart(),
                                              QDir::toNativeSeparators(files.first())));
}

get_variables::get_variables(const QString& title, const QString& start, QWidget* parent)
    : QDialog(parent), text(start) {
    setWindowFlags(Qt::Window);
    resize(600, 294);
    TextArea1 = new QPlainTextEdit(this);
    TextArea1->setReadOnly(true);
    var_list = new QTableWidget(0, 2, this);
    var_list->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    var_list->horizontalHeader()->setStretchLastSection(true);
    var_list->setColumnWidth(0, 80);
    var_list->verticalHeader()->hide();
    var_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Clicks and keys do not open a cell editor by themselves; cell_clicked decides what a click
    // does.
    var_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setAutoDefault(false);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextArea1);
    layout->addWidget(var_list);
    layout->addLayout(button_row({}, {cancel_button, ok_button}));

    setWindowTitle(title);
    TextArea1->setPlainText(text);
    // Row i of the table stands for v[i], and ok() pairs names and values by that position.
    // Sorting or removing rows would give values to the wrong names.
    v = template_variables(text);
    for (const QString& name : v) {
        const int row = var_list->rowCount();
        var_list->insertRow(row);
        auto* key = new QTableWidgetItem(name);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        var_list->setItem(row, 0, key);
        // Each row gets a value item even while it is empty, because ok() reads it without a null
        // check.
        var_list->setItem(row, 1, new QTableWidgetItem(QString()));
    }
    connect(var_list, &QTableWidget::cellClicked, this, &get_variables::cell_clicked);
    connect(ok_button, &QPushButton::clicked, this, &get_variables::ok);
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
}

// A click on a value edits it in place, while a click on a key opens the larger text dialog with
// the current value. Cancelling that dialog returns the value it was given, so the cell stays the
// same.
void get_variables::cell_clicked(int row, int column) {
    QTableWidgetItem* value = var_list->item(row, 1);
    if (!value) {
        return;
    }
    if (column != 0) {
        var_list->editItem(value);
        return;
    }
    value->setText(ask_input(value->text(), this));
}

// The values are collected from the top row down to match v: with the names A and B, the second
// row's text goes to B. A row left untouched passes an empty string; nothing here insists on a
// value.
void get_variables::ok() {
    QStringList values;
    for (int row = 0; row < var_list->rowCount(); ++row) {
        values << var_list->item(row, 1)->text();
    }
    // The template in `text` is overwritten by the filled result, so this must run once per
    // dialog; done() follows at once.
    text = fill_template(text, v, values);
    done(Accepted);
}

} // namespace mergix
