// Placing controls in the windows that are built at a fixed size with fixed control positions.
//
// Positions are given in the window's coordinates. A control on a tab page is placed with the page's
// origin, the window point where the page starts, so that its numbers stay those of the window.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace mergix {

// `widget` at left, top (less `origin`) with that size; returns the widget.
template <typename W>
W* place(W* widget, int left, int top, int width, int height, QPoint origin = {}) {
    widget->setGeometry(left - origin.x(), top - origin.y(), width, height);
    return widget;
}

// A new caption label on `parent`: `width` wide and 20 high, its text right-aligned unless `align` says
// otherwise.
QLabel* place_caption(QWidget* parent, const QString& text, int left, int top, int width, QPoint origin = {},
                      Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);

} // namespace mergix
