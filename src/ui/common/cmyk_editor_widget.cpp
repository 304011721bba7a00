/*
 * Keeps four ink fields, their sliders and a colour swatch in step. The field texts are the values
 * that count: percents and the swatch read them in each entry mode, and the sliders hold a
 * whole-number copy. A change on either side arrives by signal in field_changed or slider_moved,
 * where the entry mode decides whether it is passed on, which stops the two from answering each
 * other endlessly.
 */
#include "ui/common/cmyk_editor_widget.h"

#include "base/number_text.h"
#include "base/prompter.h"
#include "ui/common/color_swatch_widget.h"
#include "ui/common/place.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// The position a slider takes for the text of its field: the number cut to its whole part, within 0 to 100.
int ink_slider_value(const QLineEdit* field) {
    // Cut to the slider's range before the conversion, so a huge number cannot overflow the int.
    return static_cast<int>(std::clamp(std::trunc(read_number_with_exponent(field->text())), 0.0, 100.0));
}

} // namespace

cmyk_editor::cmyk_editor(QWidget* parent) : QWidget(parent) {
    // One row of 32 points an ink: caption, field, slider; the swatch to the right of all four.
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black"};
    std::array<QLineEdit*, 4> f{};
    std::array<QSlider*, 4> s{};
    for (int i = 0; i < 4; ++i) {
        const int top = 32 * i;
        place_caption(this, QString::fromLatin1(names[i]), 0, top, 59);
        f[i] = place(new QLineEdit(QStringLiteral("0"), this), i == 3 ? 71 : 69, top, 50, 22);
        f[i]->setAlignment(Qt::AlignRight);
        s[i] = place(new QSlider(Qt::Horizontal, this), 131, top + 2, 100, 23);
        s[i]->setRange(0, 100);
        s[i]->setSingleStep(1);
        s[i]->setPageStep(20);
        s[i]->setTracking(true);
    }
    // fields() and sliders() read these members, so they must be set before anything can call a
    // handler.
    cyan = f[0];
    magenta = f[1];
    yellow = f[2];
    black = f[3];
    cyan_slider = s[0];
    magenta_slider = s[1];
    yellow_slider = s[2];
    black_slider = s[3];
    color_box = place(new color_swatch(this), 243, 0, 120, 120);
    setFixedSize(363, 121);

    // Connected last, so the setup above runs no handler. The index is captured by value because
    // the loop variable is gone when a signal comes.
    for (int i = 0; i < 4; ++i) {
        connect(f[i], &QLineEdit::textChanged, this, [this, i] { field_changed(i); });
        connect(s[i], &QSlider::valueChanged, this, [this, i] { slider_moved(i); });
    }
}

void cmyk_editor::set_entry(ink_entry entry) {
    entry_ = entry;
    for (QLineEdit* f : fields()) {
        f->setEnabled(entry != ink_entry::sliders);
    }
    for (QSlider* s : sliders()) {
        s->setEnabled(entry != ink_entry::fields);
    }
}

void cmyk_editor::set_all(const QString& text) {
    for (QLineEdit* f : fields()) {
        f->setText(text);
    }
}

cmyk_percents cmyk_editor::percents() const {
    cmyk_percents p{};
    const auto f = fields();
    for (int i = 0; i < 4; ++i) {
        // The number is taken uncut, decimals and values past 100 included; accept_cmyk does the
        // range check.
        p[i] = read_number_with_exponent(f[i]->text());
    }
    return p;
}

void cmyk_editor::show_color() {
    color_box->set_color(cmyk_preview(percents()));
}

void cmyk_editor::field_changed(int ink) {
    // In this mode the text was written by slider_moved or by a caller, and it must not move a
    // slider.
    if (entry_ == ink_entry::sliders) {
        return;
    }
    // setValue calls slider_moved before it returns if the position changes. Typing 35.9 moves the
    // slider to 35; slider_moved then finds that the field already stands for 35 and leaves the
    // text alone.
    sliders()[ink]->setValue(ink_slider_value(fields()[ink]));
    show_color();
}

void cmyk_editor::slider_moved(int ink) {
    QLineEdit* field = fields()[ink];
    const int value = sliders()[ink]->value();
    switch (entry_) {
    case ink_entry::fields:
        return;
    case ink_entry::sliders:
        field->setText(QString::number(value));
        // Needed here because field_changed returns early in this mode and does not repaint the
        // swatch.
        show_color();
        return;
    case ink_entry::fields_and_sliders:
        // Dragging from 35 to 36 beside "35.9" writes "36". That runs field_changed, which
        // repaints the swatch and sets the slider to the value it already has, so no further
        // signal follows.
        if (ink_slider_value(field) != value) {
            field->setText(QString::number(value));
        }
        return;
    }
}

QString swatch_note() {
    return QStringLiteral("Displayed color is only indicative not accurate");
}

bool accept_cmyk(const cmyk_percents& percents) {
    if (!cmyk_in_range(percents)) {
        current_prompter().message(cmyk_range_message());
        return false;
    }
    // Reached only with inks in range; when no question is needed, the answer is true without a
    // prompt.
    return !needs_black_question(percents) || current_prompter().ask_yes_no(black_question());
}

} // namespace mergix
