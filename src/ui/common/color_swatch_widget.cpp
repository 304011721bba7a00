/*
 * Keeps one colour and asks for a repaint only when a different one is set.
 */
#include "ui/common/color_swatch_widget.h"

#include <QPainter>

namespace mergix {

color_swatch::color_swatch(QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 120);
}

void color_swatch::set_color(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
    }
}

void color_swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    painter.setPen(Qt::black);
    // A 1-pixel pen draws its right and bottom lines one pixel outside the rectangle given.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace mergix
