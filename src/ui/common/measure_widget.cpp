#include "ui/common/measure_widget.h"

#include <QFocusEvent>
#include <QTimer>

namespace mergix {

measure::measure(QWidget* parent) : measure(zero_form::keep, parent) {}

measure::measure(zero_form zero, QWidget* parent) : QLineEdit(parent), zero_(zero) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const auto converted = measure_typed_text(text, unit_)) {
            setText(*converted);
        }
    });
}

void measure::finish_editing() {
    const QString leaving = measure_leaving_text(text(), zero_);
    if (leaving != text()) {
        setText(leaving);
    }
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
    const QString width = sheet_width->text();
    sheet_width->setText(sheet_height->text());
    sheet_height->setText(width);
    const QString print = print_width->text();
    print_width->setText(print_height->text());
    print_height->setText(print);
}

} // namespace mergix
