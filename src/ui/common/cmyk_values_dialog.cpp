#include "ui/common/cmyk_values_dialog.h"

#include "base/number_text.h"
#include "base/prompter.h"
#include "ui/common/color_swatch_widget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mergix {

QString ask_cmyk_values(const QString& start, const QColor& picked, QWidget* parent) {
    cmyk_values dialog(start, picked, parent);
    dialog.exec();
    return dialog.colour();
}

QSlider* new_ink_slider(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    return slider;
}

int ink_slider_value(const QLineEdit* field) {
    // Cut to the slider's range before the conversion, so a huge number cannot overflow the int.
    return static_cast<int>(std::clamp(std::trunc(read_number(field->text())), 0.0, 100.0));
}

cmyk_percents typed_percents(const std::array<QLineEdit*, 4>& fields) {
    cmyk_percents p{};
    for (int i = 0; i < 4; ++i) {
        p[i] = read_number(fields[i]->text());
    }
    return p;
}

bool accept_cmyk(const cmyk_percents& percents) {
    if (!cmyk_in_range(percents)) {
        current_prompter().message(cmyk_range_message());
        return false;
    }
    return !needs_black_question(percents) || current_prompter().ask_yes_no(black_question());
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

    auto* grid = new QGridLayout;
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black"};
    std::array<QLineEdit*, 4> f{};
    std::array<QSlider*, 4> s{};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(names[i]), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f[i] = new QLineEdit(QStringLiteral("0"), this);
        f[i]->setAlignment(Qt::AlignRight);
        s[i] = new_ink_slider(this);
        grid->addWidget(label, i, 0);
        grid->addWidget(f[i], i, 1);
        grid->addWidget(s[i], i, 2);
    }
    cyan = f[0];
    magenta = f[1];
    yellow = f[2];
    black = f[3];
    cyan_slider = s[0];
    magenta_slider = s[1];
    yellow_slider = s[2];
    black_slider = s[3];
    color_box = new color_swatch(this);
    grid->addWidget(color_box, 0, 3, 4, 1);

    auto* note = new QLabel(QStringLiteral("Displayed color is only indicative not accurate"), this);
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
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(bottom);

    for (int i = 0; i < 4; ++i) {
        connect(f[i], &QLineEdit::textChanged, this, [this, i] { field_changed(i); });
        connect(s[i], &QSlider::valueChanged, this, [this, i] { slider_moved(i); });
    }
    connect(enter_values, &QCheckBox::clicked, this, &cmyk_values::set_mode);
    connect(copy_button, &QPushButton::clicked, this, &cmyk_values::copy_picked);
    connect(ok_button, &QPushButton::clicked, this, &cmyk_values::accept_colour);
    connect(cancel_button, &QPushButton::clicked, this, &cmyk_values::cancel);

    // Opening: text entry mode, then the incoming colour.
    enter_values->setChecked(true);
    set_mode();
    if (colour_.isEmpty()) {
        colour_ = QStringLiteral("0 0 0 1");
    }
    const cmyk_percents p = cmyk_percents_of(colour_);
    for (int i = 0; i < 4; ++i) {
        f[i]->setText(plain_qtext_digits(p[i], 7));
        s[i]->setValue(ink_slider_value(f[i]));
    }
    show_color();
}

void cmyk_values::reject() {}

void cmyk_values::field_changed(int ink) {
    if (!enter_values->isChecked()) {
        return;
    }
    sliders()[ink]->setValue(ink_slider_value(fields()[ink]));
    show_color();
}

void cmyk_values::slider_moved(int ink) {
    if (enter_values->isChecked()) {
        return;
    }
    fields()[ink]->setText(QString::number(sliders()[ink]->value()));
    show_color();
}

void cmyk_values::set_mode() {
    const bool typing = enter_values->isChecked();
    for (QLineEdit* f : fields()) {
        f->setEnabled(typing);
    }
    for (QSlider* s : sliders()) {
        s->setEnabled(!typing);
    }
}

void cmyk_values::show_color() {
    color_box->set_color(cmyk_preview(typed_percents(fields())));
}

void cmyk_values::copy_picked() {
    const std::array<int, 4> inks = cmyk_of_picked(picked_);
    const auto f = fields();
    for (int i = 0; i < 4; ++i) {
        f[i]->setText(QString::number(inks[i]));
    }
}

void cmyk_values::accept_colour() {
    const cmyk_percents p = typed_percents(fields());
    if (!accept_cmyk(p)) {
        return;
    }
    colour_ = cmyk_text(p);
    done(Accepted);
}

void cmyk_values::cancel() {
    colour_.clear();
    done(Rejected);
}

} // namespace mergix
