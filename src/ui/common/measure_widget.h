// The measurement fields `measure` and `measure_n`: line edits for a length in the preferred unit.
//
// They select their whole text when they get the focus, convert a number typed with a unit suffix ("1in",
// "72pt") into their unit (set_unit) as soon as the suffix is complete (also when code sets such a text), and
// write a number with two decimals when the focus leaves them. `measure_n` also writes a zero as "0.00"
// ("-0.00"). Read and write them through text() and setText(); the rules are in measure_text.h.
//
// A field holds the length it was given, in the unit it was given in, beside the text that shows it rounded
// to two decimals: a unit switch (show_in_unit) shows that length in the new unit, never its rounded text
// converted, so that switching and switching back changes nothing, and held_text() is what is stored.
#pragma once

#include "base/measure_text.h"

#include <QLineEdit>
#include <optional>

namespace mergix {

class measure : public QLineEdit {
    Q_OBJECT
public:
    explicit measure(QWidget* parent = nullptr);

    // What leaving the field does to its text; called by focusOutEvent.
    void finish_editing();

    // The unit the field's numbers are in, which a typed suffix converts to (the window's preferred unit).
    // A length held before the field had a unit is taken to be in it.
    void set_unit(const QString& unit);
    const QString& unit() const { return unit_; }

    // Takes `unit` and shows the held length in it with two decimals; a field holding no length ("max", an
    // empty text) keeps its text.
    void show_in_unit(const QString& unit);

    // Holds `value` (in the field's unit) and shows it with two decimals.
    void set_length(double value);

    // The held length as a text in the field's unit: the text shown when it reads as that length, else the
    // length to twelve significant digits (the plain form); the text itself when the field holds no length.
    QString held_text() const;

    // What the field shows and holds, to be given to another field (the Switch button).
    struct shown_length {
        QString text;
        std::optional<double> value;
        QString unit;
    };
    shown_length shown() const { return {text(), held_, held_unit_}; }
    void show(const shown_length& s);

protected:
    measure(zero_form zero, QWidget* parent);
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows `text` without taking it for a new length.
    void show_text(const QString& text);
    void hold_text(const QString& text);
    double held_in_unit() const;

    zero_form zero_;
    QString unit_;
    std::optional<double> held_; // the length given, in held_unit_; none for "max", "min", an empty text
    QString held_unit_;
    bool showing_ = false;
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
