/*
 * Turns the user's actions on the data-file controls into changes of the shared data source and
 * shows the outcome. The data button and the encoding menu collect settings() and pass them, with
 * the source and the prompter's questions, to a function that returns a data_tab_update. apply()
 * shows that update on this widget's own controls first and then hands it to on_update for the
 * rest of the designer. set_source() has to come first: without a source the button, the menu and
 * a press on the label do nothing.
 */
#include "designer/data_file_widget.h"

#include "base/file_types.h"
#include "base/prompter.h"
#include "data/data_text_input.h"
#include "designer/qt_control_names.h"
#include "ui/common/place.h"

#include <QMouseEvent>

namespace mergix {

namespace {

// A label that reports presses.
class pressable_label : public QLabel {
public:
    // A callback stands in for a signal: QLabel has none for a press, and declaring one would need
    // Q_OBJECT.
    pressable_label(const QString& text, QWidget* parent, std::function<void()> pressed)
        : QLabel(text, parent), pressed_(std::move(pressed)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Runs on a press of whichever mouse button, before QLabel handles the event.
        pressed_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> pressed_;
};

} // namespace

// Both callbacks ask current_prompter() at the moment of the question, so neither holds on to a
// prompter. A cancelled dialog gives an empty list, and value(0) turns that into an empty path
// instead of reading past the end.
data_questions prompter_data_questions() {
    return {[] {
                return current_prompter()
                    .open_files(QString(), file_type_data_file().name_filter(), false)
                    .value(0);
            },
            [](const QString& first_line) {
                return current_prompter().ask_yes_no(heading_question_text(first_line));
            }};
}

data_file_widget::data_file_widget(QWidget* parent) : QWidget(parent) {
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    auto* encoding_label = place_caption(this, QStringLiteral("Encoding"), 70, 67, 62);
    in_file_encoding = place(new QComboBox(this), 140, 67, 120, 20);
    in_file_encoding->addItems(data_encoding_names());
    in_file_encoding->setCurrentIndex(0);
    auto* field_sep_label = place_caption(this, QStringLiteral("Field Separator"), 282, 67, 105);
    field_sep = place(new QLineEdit(this), 397, 67, 50, 22);
    field_sep->setAlignment(right);
    auto* text_sep_label = place_caption(this, QStringLiteral("Text Separator"), 449, 68, 105);
    text_sep = place(new QLineEdit(this), 564, 68, 50, 22);
    text_sep->setAlignment(right);
    // Stays disabled until field_sep_TextChange() finds a quote for the field separator.
    text_sep->setEnabled(false);
    data_button = place(new QPushButton(select_data_caption, this), 140, 92, 120, 20);
    auto* group_label = place_caption(this, QStringLiteral("Group by*Field"), 282, 91, 105);
    group = place(new QLineEdit(QStringLiteral("1"), this), 397, 91, 50, 22);
    group->setAlignment(right);
    group->setToolTip(QStringLiteral("3*1"));
    datafile = place(new pressable_label(QStringLiteral("Data File"), this, [this] { datafile_MouseDown(); }),
                     70, 117, 62, 20);
    datafile->setAlignment(left);
    datafile_name = place(new QLineEdit(QStringLiteral("None"), this), 140, 117, 307, 22);
    datafile_name->setAlignment(left);
    datafile_name->setReadOnly(true);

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
    // The grouping and the separators are made but never shown: the designer reads Tab-separated files.
    for (QWidget* hidden : std::initializer_list<QWidget*>{group_label, group, field_sep_label, field_sep,
                                                           text_sep_label, text_sep}) {
        // Hidden fields still count: settings() reads them, so the grouping stays "1" until a job
        // or an update changes it.
        hidden->hide();
    }

    // Connected last, so that filling the menu and setting the first texts above starts no read.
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

// Fields the update leaves unset keep what their controls show. The new button caption matters
// beyond display, because the next press passes it back to data_button_action().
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
        // Clearing field_sep runs field_sep_TextChange(), which may write to text_sep, so text_sep
        // is cleared after it.
        field_sep->clear();
        text_sep->clear();
    }
    // Comes last, so that the receiver finds this widget's controls already up to date.
    if (on_update) {
        on_update(u);
    }
}

void data_file_widget::data_button_Action() {
    if (!source_) {
        return;
    }
    // An empty std::function throws when called, hence the test before the call; without the
    // callback the template option counts as off.
    apply(data_button_action(*source_, data_button->text(), settings(), use_as_template && use_as_template(),
                             prompter_data_questions()));
}

// currentIndexChanged also fires when code changes the index, not just on a user's choice, but not
// when the same entry is chosen again.
void data_file_widget::in_file_encoding_Change() {
    if (!source_) {
        return;
    }
    apply(encoding_changed(*source_, settings(), use_as_template && use_as_template(),
                           prompter_data_questions()));
}

// Follows each change of the field separator, typed or set by code, and replaces whatever text_sep
// held.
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
