#include "ui/common/text_input_dialog.h"

#include "base/globals.h"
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

void show_get_user_input(QWidget* parent) {
    get_user_input dialog(parent);
    dialog.exec();
}

void show_get_input(QWidget* parent) {
    get_input dialog(parent);
    dialog.exec();
}

void show_get_variables(QWidget* parent) {
    get_variables dialog(parent);
    dialog.exec();
}

get_user_input::get_user_input(QWidget* parent) : QDialog(parent) {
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
    setTabOrder(ok_button, input_string);
    setTabOrder(input_string, cancel_button);

    input_string->setPlainText(globals().dialog_text.get_user_input);
    connect(ok_button, &QPushButton::clicked, this, [this] {
        globals().dialog_text.get_user_input = input_string->toPlainText();
        done(Accepted);
    });
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void get_user_input::reject() {}

get_input::get_input(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Text Input"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(490, 226);
    TextArea1 = new QPlainTextEdit(this);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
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

    TextArea1->setPlainText(globals().dialog_text.get_input);
    connect(ok_button, &QPushButton::clicked, this, &get_input::ok);
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(file_path_button, &QPushButton::clicked, this, &get_input::insert_file_path);
}

void get_input::ok() {
    const QString text = TextArea1->toPlainText();
    if (brackets->isChecked() && !brackets_balanced(text)) {
        current_prompter().message(brackets_message());
        return;
    }
    globals().dialog_text.get_input = text;
    done(Accepted);
}

void get_input::insert_file_path() {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("File Path"), QStringLiteral("PDF (*.pdf)"), false);
    if (files.isEmpty()) {
        return;
    }
    const QTextCursor cursor = TextArea1->textCursor();
    TextArea1->setPlainText(replace_selection(TextArea1->toPlainText(), cursor.selectionStart(),
                                              cursor.selectionEnd() - cursor.selectionStart(),
                                              QDir::toNativeSeparators(files.first())));
}

get_variables::get_variables(QWidget* parent) : QDialog(parent) {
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
    var_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setAutoDefault(false);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextArea1);
    layout->addWidget(var_list);
    layout->addLayout(button_row({}, {cancel_button, ok_button}));

    const dialog_texts& hand_over = globals().dialog_text;
    setWindowTitle(hand_over.get_variables_title);
    TextArea1->setPlainText(hand_over.get_variables);
    v = template_variables(hand_over.get_variables);
    for (const QString& name : v) {
        const int row = var_list->rowCount();
        var_list->insertRow(row);
        auto* key = new QTableWidgetItem(name);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        var_list->setItem(row, 0, key);
        var_list->setItem(row, 1, new QTableWidgetItem(QString()));
    }
    connect(var_list, &QTableWidget::cellClicked, this, &get_variables::cell_clicked);
    connect(ok_button, &QPushButton::clicked, this, &get_variables::ok);
    connect(cancel_button, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void get_variables::cell_clicked(int row, int column) {
    QTableWidgetItem* value = var_list->item(row, 1);
    if (!value) {
        return;
    }
    if (column != 0) {
        var_list->editItem(value);
        return;
    }
    globals().dialog_text.get_input = value->text();
    show_get_input(this);
    value->setText(globals().dialog_text.get_input);
}

void get_variables::ok() {
    QStringList values;
    for (int row = 0; row < var_list->rowCount(); ++row) {
        values << var_list->item(row, 1)->text();
    }
    QString& text = globals().dialog_text.get_variables;
    text = fill_template(text, v, values);
    done(Accepted);
}

} // namespace mergix
