// The colour pop-up menus: `color_picker` (imposition and defaults windows) and `color_picker_light`
// (the designer's style panel, without "Gradient" and "Random").
//
// A menu fills its rows when it is made: "None", the named colours, "Custom", ("Gradient"), the colours of
// spot.txt (the file given when the menu is made, read then and again by fill()), ("Random"), with row 0
// selected; see color_menu.h. A window reads the chosen colour as a colour string through color_value and
// selects a row by its shown name through set_color. Choosing a row emits QComboBox::currentIndexChanged.
#pragma once

#include "base/color_menu.h"

#include <QComboBox>
#include <QStringList>

namespace mergix {

class color_picker_base : public QComboBox {
    Q_OBJECT
public:
    // The row names and colour strings, index-aligned with the rows.
    QStringList cname;
    QStringList cvalue;

    // Reads spot.txt again and rebuilds the rows; row 0 is selected. Emits no change signal.
    void fill();

    // The colour the "Custom" row stands for: the CMYK entry starts from it and it keeps what the entry
    // handed back last.
    QString custom_color;

    // The colour string of row `index`. A row named "Custom" shows the CMYK entry dialog (starting from
    // custom_color) and returns what it hands back: the colour after OK, empty after
    // Cancel. An index outside the rows gives an empty text.
    QString color_value(int index);

    // Selects the first row named `name` (letter case ignored); no row when none is.
    void set_color(const QString& name);

protected:
    color_picker_base(color_menu_kind kind, const QString& spot_file, QWidget* parent);

private:
    color_menu_kind kind_;
    QString spot_file_;
};

class color_picker : public color_picker_base {
    Q_OBJECT
public:
    explicit color_picker(const QString& spot_file, QWidget* parent = nullptr);
};

class color_picker_light : public color_picker_base {
    Q_OBJECT
public:
    explicit color_picker_light(const QString& spot_file, QWidget* parent = nullptr);
};

} // namespace mergix
