#include "designer/data_file_widget.h"

#include "base/file_types.h"
#include "base/prompter.h"
#include "data/data_text_input.h"
#include "designer/qt_control_names.h"

#include <QGridLayout>
#include <QMouseEvent>

namespace mergix {

namespace {

// A label that reports presses.
class pressable_label : public QLabel {
public:
    pressable_label(const QString& text, QWidget* parent, std::function<void()> pressed)
        : QLabel(text, parent), pressed_(std::move(pressed)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> pressed_;
};

} // namespace

data_questions prompter_data_questions() {
    return {[] {
                return current_prompter()
                    .open_files(QString(), file_type_data_text().name_filter(), false)
                    .value(0);
            },
            [](const QString& first_line) {
                return current_prompter().ask_yes_no(heading_question_text(first_line));
            }};
}

data_file_widget::data_file_widget(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    data_button = new QPushButton(select_data_caption, this);
    in_file_encoding = new QComboBox(this);
    in_file_encoding->addItems(data_encoding_names());
    in_file_encoding->setCurrentIndex(0);
    group = new QLineEdit(QStringLiteral("1"), this);
    group->setToolTip(QStringLiteral("3*1"));
    field_sep = new QLineEdit(this);
    text_sep = new QLineEdit(this);
    text_sep->setEnabled(false);
    datafile = new pressable_label(QStringLiteral("Data File"), this, [this] { datafile_MouseDown(); });
    datafile_name = new QLineEdit(QStringLiteral("None"), this);
    datafile_name->setReadOnly(true);

    auto* encoding_label = new QLabel(QStringLiteral("Encoding"), this);
    auto* group_label = new QLabel(QStringLiteral("Group by*Field"), this);
    auto* field_sep_label = new QLabel(QStringLiteral("Field Separator"), this);
    auto* text_sep_label = new QLabel(QStringLiteral("Text Separator"), this);
    // The designer's names: a field named after a job setting is bound to it.
    name_controls({{data_button, "data_button"},
                   {in_file_encoding, "in_file_encoding"},
                   {group, "group"},
                   {field_sep, "field_sep"},
                   {text_sep, "text_sep"},
                   {datafile, "datafile"},
                   {datafile_name, "datafile_name"},
                   {encoding_label, "encoding_label"},
                   {group_label, "Label41"},
                   {field_sep_label, "Label56"},
                   {text_sep_label, "Label62"}});
    grid->addWidget(data_button, 0, 0, 1, 2);
    grid->addWidget(encoding_label, 1, 0);
    grid->addWidget(in_file_encoding, 1, 1);
    grid->addWidget(group_label, 2, 0);
    grid->addWidget(group, 2, 1);
    grid->addWidget(field_sep_label, 3, 0);
    grid->addWidget(field_sep, 3, 1);
    grid->addWidget(text_sep_label, 4, 0);
    grid->addWidget(text_sep, 4, 1);
    grid->addWidget(datafile, 5, 0);
    grid->addWidget(datafile_name, 5, 1);
    for (QWidget* hidden : std::initializer_list<QWidget*>{group_label, group, field_sep_label, field_sep,
                                                           text_sep_label, text_sep}) {
        hidden->hide();
    }

    connect(data_button, &QPushButton::clicked, this, &data_file_widget::data_button_Action);
    connect(in_file_encoding, &QComboBox::currentIndexChanged, this,
            &data_file_widget::in_file_encoding_Change);
    connect(field_sep, &QLineEdit::textChanged, this, &data_file_widget::field_sep_TextChange);
}

void data_file_widget::set_source(data_source* source) {
    source_ = source;
}

data_read_settings data_file_widget::settings() const {
    data_read_settings s;
    s.encoding = in_file_encoding->currentText();
    s.field_sep = field_sep->text();
    s.text_sep = text_sep->text();
    s.group = group->text();
    return s;
}

void data_file_widget::apply(const data_tab_update& u) {
    if (!u.message.isEmpty()) {
        current_prompter().message(u.message);
    }
    if (u.datafile_name) {
        datafile_name->setText(*u.datafile_name);
    }
    if (u.button_caption) {
        data_button->setText(*u.button_caption);
    }
    if (u.group) {
        group->setText(*u.group);
    }
    if (u.clear_separators) {
        field_sep->clear();
        text_sep->clear();
    }
    if (on_update) {
        on_update(u);
    }
}

void data_file_widget::data_button_Action() {
    if (!source_) {
        return;
    }
    apply(data_button_action(*source_, data_button->text(), settings(), use_as_template && use_as_template(),
                             prompter_data_questions()));
}

void data_file_widget::in_file_encoding_Change() {
    if (!source_) {
        return;
    }
    apply(encoding_changed(*source_, settings(), use_as_template && use_as_template(),
                           prompter_data_questions()));
}

void data_file_widget::field_sep_TextChange() {
    const QString quote = text_sep_for(field_sep->text());
    text_sep->setText(quote);
    text_sep->setEnabled(!quote.isEmpty());
}

void data_file_widget::datafile_MouseDown() {
    if (!source_) {
        return;
    }
    const QString message = data_file_path_message(*source_);
    if (!message.isEmpty()) {
        current_prompter().message(message);
    }
}

} // namespace mergix
