#include "ui/common/place.h"

#include <QFontMetrics>
#include <QPushButton>

namespace mergix {

QLabel* place_caption(QWidget* parent, const QString& text, int left, int top, int width, QPoint origin,
                      Qt::Alignment align) {
    auto* label = place(new QLabel(text, parent), left, top, width, 20, origin);
    label->setAlignment(align);
    return label;
}

QLabel* place_named_label(QWidget* parent, const char* name, const QString& text, int left, int top,
                          int width, Qt::Alignment align) {
    auto* label = place_named(parent, new QLabel(text), name, left, top, width, 20);
    label->setAlignment(align);
    return label;
}

QPushButton* place_named_button(QWidget* parent, const char* name, const char* text, int left, int top,
                                int width) {
    auto* button = place_named(parent, new QPushButton(QLatin1String(text)), name, left, top, width, 20);
    button->setAutoDefault(false);
    return button;
}

QLabel* fit_caption(QLabel* label) {
    QFont f = label->font();
    const bool pixels = f.pointSize() < 0;
    int size = pixels ? f.pixelSize() : f.pointSize();
    while (size > 6 && QFontMetrics(f).horizontalAdvance(label->text()) > label->width()) {
        --size;
        if (pixels) {
            f.setPixelSize(size);
        } else {
            f.setPointSize(size);
        }
    }
    label->setFont(f);
    return label;
}

QLabel* fit_caption_font(QLabel* label, int points) {
    QFont f = label->font();
    f.setPointSize(points);
    label->setFont(f);
    return fit_caption(label);
}

QLabel* fit_caption_pixels(QLabel* label, int pixels) {
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
    return fit_caption(label);
}

} // namespace mergix
