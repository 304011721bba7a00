#include "ui/common/place.h"

namespace mergix {

QLabel* place_caption(QWidget* parent, const QString& text, int left, int top, int width, QPoint origin,
                      Qt::Alignment align) {
    auto* label = place(new QLabel(text, parent), left, top, width, 20, origin);
    label->setAlignment(align);
    return label;
}

} // namespace mergix
