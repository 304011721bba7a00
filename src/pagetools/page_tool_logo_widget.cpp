/*
 * Builds a label, owned by its parent, that shows the logo scaled in proportion: a 200 x 100
 * picture becomes 50 x 25.
 */
#include "pagetools/page_tool_logo_widget.h"

#include "base/logo_pictures.h"

#include <QLabel>
#include <QPixmap>

namespace mergix {

QLabel* tool_logo(QWidget* parent) {
    auto* label = new QLabel(parent);
    if (const QImage* logo = logo_picture()) {
        label->setPixmap(
            QPixmap::fromImage(*logo).scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

} // namespace mergix
