// The measurement fields `measure` and `measure_n`: line edits for a length in the preferred unit.
//
// They select their whole text when they get the focus, convert a number typed with a unit suffix ("1in",
// "72pt") into their unit (set_unit) as soon as the suffix is complete (also when code sets such a text), and
// write a number with two decimals when the focus leaves them. `measure_n` also writes a zero as "0.00"
// ("-0.00"). Read and write them through text() and setText(); the rules are in measure_text.h.
#pragma once

#include "base/measure_text.h"

#include <QLineEdit>

namespace mergix {

class measure : public QLineEdit {
    Q_OBJECT
public:
    explicit measure(QWidget* parent = nullptr);

    // What leaving the field does to its text; called by focusOutEvent.
    void finish_editing();

    // The unit the field's numbers are in, which a typed suffix converts to (the window's preferred unit).
    void set_unit(const QString& unit) { unit_ = unit; }
    const QString& unit() const { return unit_; }

protected:
    measure(zero_form zero, QWidget* parent);
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    zero_form zero_;
    QString unit_;
};

class measure_n : public measure {
    Q_OBJECT
public:
    explicit measure_n(QWidget* parent = nullptr);
};

// The "Switch" button of the sheet size fields: the sheet and the print area both turn a quarter, width and
// height changing places.
void switch_sizes(measure* sheet_width, measure* sheet_height, measure* print_width, measure* print_height);

} // namespace mergix
