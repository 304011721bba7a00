// Placing controls in the windows that are built at a fixed size with fixed control positions.
//
// Positions are given in the window's coordinates. A control on a tab page is placed with the page's
// origin, the window point where the page starts, so that its numbers stay those of the window.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace mergix {

// `widget` at left, top (less `origin`) with that size; returns the widget.
template <typename W>
W* place(W* widget, int left, int top, int width, int height, QPoint origin = {}) {
    widget->setGeometry(left - origin.x(), top - origin.y(), width, height);
    return widget;
}

// Makes a check box or a radio button take a click anywhere on its place, as the windows' controls do, and
// not only on its box and caption: a check box placed 100 wide with the caption "Old" toggles where the
// user clicks it. Other buttons are left as they are.
void take_clicks_anywhere(QAbstractButton* button);

// `widget` on `parent` under the object name `name`, placed as by place(); returns the widget.
template <typename W>
W* place_named(QWidget* parent, W* widget, const char* name, int left, int top, int width, int height) {
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    return place(widget, left, top, width, height);
}

// A new label named `name` on `parent`, `width` wide and 20 high, its text aligned by `align`.
QLabel* place_named_label(QWidget* parent, const char* name, const QString& text, int left, int top,
                          int width, Qt::Alignment align);

// A new push button named `name` on `parent`, `width` wide and 20 high, that Enter in a field does not press.
QPushButton* place_named_button(QWidget* parent, const char* name, const char* text, int left, int top,
                                int width);

// A new caption label on `parent`: `width` wide and 20 high, its text right-aligned unless `align` says
// otherwise.
QLabel* place_caption(QWidget* parent, const QString& text, int left, int top, int width, QPoint origin = {},
                      Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);

// Sets `label`'s font to `points`, made smaller (down to 6 points) where the label is too narrow for its
// text.
QLabel* fit_caption_font(QLabel* label, int points);

// Sets `label`'s font to `pixels` high, made smaller (down to 6 pixels) where the label is too narrow for
// its text.
QLabel* fit_caption_pixels(QLabel* label, int pixels);

// Makes `label`'s own font smaller (down to 6 points or pixels) where the label is too narrow for its text.
QLabel* fit_caption(QLabel* label);

} // namespace mergix
