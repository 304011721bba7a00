/*
 * Runs the modal entry of one CMYK colour around a cmyk_editor. The start string is turned into
 * percentages for the fields, and OK turns the fields back into a string once accept_cmyk agrees.
 * The outcome travels in colour_, where empty stands for Cancel, so callers read colour() instead
 * of the dialog's result code.
 */
#include "ui/common/cmyk_values_dialog.h"

#include "base/number_text.h"
#include "base/prompter.h"
#include "ui/common/cmyk_editor_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mergix {

QString ask_cmyk_values(const QString& start, const QColor& picked, QWidget* parent) {
    cmyk_values dialog(start, picked, parent);
    dialog.exec();
    return dialog.colour();
}

cmyk_values::cmyk_values(const QString& start, const QColor& picked, QWidget* parent)
    : QDialog(parent), colour_(start), picked_(picked) {
    setWindowTitle(QStringLiteral("CMYK Color Values"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(394, 258);

    enter_values = new QCheckBox(QStringLiteral("Enter Values"), this);
    copy_button = new QPushButton(QStringLiteral("COPY"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(enter_values);
    top->addWidget(copy_button);
    top->addStretch();

    ink_editor = new cmyk_editor(this);

    auto* note = new QLabel(swatch_note(), this);
    note->setAlignment(Qt::AlignCenter);

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    ok_button = new QPushButton(QStringLiteral("OK"), this);
    ok_button->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cancel_button);
    bottom->addWidget(ok_button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ink_editor);
    layout->addWidget(note);
    layout->addLayout(bottom);

    // clicked comes from the user alone; setChecked in code does not emit it, which is why the
    // constructor calls set_mode itself.
    connect(enter_values, &QCheckBox::clicked, this, &cmyk_values::set_mode);
    connect(copy_button, &QPushButton::clicked, this, &cmyk_values::copy_picked);
    connect(ok_button, &QPushButton::clicked, this, &cmyk_values::accept_colour);
    connect(cancel_button, &QPushButton::clicked, this, &cmyk_values::cancel);

    // Opening: text entry mode, then the incoming colour.
    enter_values->setChecked(true);
    set_mode();
    if (colour_.isEmpty()) {
        // Stored in colour_ itself, so colour() gives black, not an empty text that would look
        // like Cancel, while the dialog is open.
        colour_ = QStringLiteral("0 0 0 1");
    }
    const cmyk_percents p = cmyk_percents_of(colour_);
    const auto f = ink_editor->fields();
    for (int i = 0; i < 4; ++i) {
        f[i]->setText(plain_qtext_digits(p[i], 7));
    }
    // A field whose text stays the same emits no textChanged. With four inks that read "0", as the
    // fields already do, nothing else would paint the swatch.
    ink_editor->show_color();
}

// Escape and a close request both end in QDialog::reject, so the empty body makes them do nothing.
// For the same reason cancel must call done directly.
void cmyk_values::reject() {}

void cmyk_values::set_mode() {
    ink_editor->set_entry(enter_values->isChecked() ? ink_entry::fields : ink_entry::sliders);
}

void cmyk_values::copy_picked() {
    const std::array<int, 4> inks = cmyk_of_picked(picked_);
    const auto f = ink_editor->fields();
    for (int i = 0; i < 4; ++i) {
        // While the fields take the inks, each changed text also moves its slider and repaints the
        // swatch through the editor's textChanged handler.
        f[i]->setText(QString::number(inks[i]));
    }
}

void cmyk_values::accept_colour() {
    const cmyk_percents p = ink_editor->percents();
    // On refusal the dialog stays open with the entries as typed and colour_ unchanged.
    if (!accept_cmyk(p)) {
        return;
    }
    // Set before done, which ends exec and lets ask_cmyk_values read the colour.
    colour_ = cmyk_text(p);
    done(Accepted);
}

void cmyk_values::cancel() {
    colour_.clear();
    done(Rejected);
}

} // namespace mergix
