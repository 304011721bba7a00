#include "ui/common/measure_widget.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

#include <QFocusEvent>
#include <QTimer>

namespace mergix {

measure::measure(QWidget* parent) : measure(zero_form::keep, parent) {}

measure::measure(zero_form zero, QWidget* parent) : QLineEdit(parent), zero_(zero) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_) {
            return;
        }
        if (const auto converted = measure_typed_text(text, unit_)) {
            // Held as typed, in the unit typed: "0.04in" stays 0.04 inches whatever it shows.
            const QString number = text.left(text.size() - 2).trimmed();
            held_unit_ = text.right(2).toLower();
            held_ = read_number_with_exponent(number);
            if (converted->isEmpty()) {
                held_.reset();
            }
            show_text(*converted);
            return;
        }
        hold_text(text);
    });
}

void measure::hold_text(const QString& text) {
    if (text.trimmed().isEmpty() || same_text(text, QStringLiteral("max")) ||
        same_text(text, QStringLiteral("min"))) {
        held_.reset();
    } else {
        held_ = read_number_with_exponent(text);
    }
    held_unit_ = unit_;
}

double measure::held_in_unit() const {
    return held_unit_.isEmpty() ? *held_ : convert_length(*held_, held_unit_, unit_);
}

void measure::show_text(const QString& text) {
    showing_ = true;
    setText(text);
    showing_ = false;
}

void measure::finish_editing() {
    // The text is written with two decimals; the field goes on holding the length as typed.
    const QString leaving = measure_leaving_text(text(), zero_);
    if (leaving != text()) {
        show_text(leaving);
    }
}

void measure::set_unit(const QString& unit) {
    if (held_unit_.isEmpty()) {
        held_unit_ = unit;
    }
    unit_ = unit;
}

void measure::show_in_unit(const QString& unit) {
    unit_ = unit;
    if (held_) {
        show_text(fixed_qtext(held_in_unit(), 2));
    }
}

void measure::set_length(double value) {
    show_text(fixed_qtext(value, 2));
    held_ = value;
    held_unit_ = unit_;
}

QString measure::held_text() const {
    if (!held_) {
        return text();
    }
    // Twelve significant digits: far finer than any length printed, and free of the last digit a
    // conversion there and back leaves (1 mm is not written 0.9999999999999999).
    constexpr int digits = 12;
    const QString value = plain_qtext_digits(held_in_unit(), digits);
    if (plain_qtext_digits(read_number_with_exponent(text()), digits) == value) {
        return text();
    }
    return value;
}

void measure::show(const shown_length& s) {
    show_text(s.text);
    held_ = s.value;
    held_unit_ = s.unit;
}

void measure::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The mouse press that gave the focus would clear a selection made now.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void measure::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    finish_editing();
}

measure_n::measure_n(QWidget* parent) : measure(zero_form::write, parent) {}

void switch_sizes(measure* sheet_width, measure* sheet_height, measure* print_width, measure* print_height) {
    const measure::shown_length width = sheet_width->shown();
    sheet_width->show(sheet_height->shown());
    sheet_height->show(width);
    const measure::shown_length print = print_width->shown();
    print_width->show(print_height->shown());
    print_height->show(print);
}

} // namespace mergix
