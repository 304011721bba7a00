/*
 * Holds controls at fixed window coordinates: the places stay stored as given, and whenever the
 * page is moved, resized, shown or reparented, each is converted to page coordinates again.
 */
#include "pagetools/page_tool_tab_widget.h"

#include "ui/common/place.h"

#include <QEvent>

namespace mergix {

QLabel* fixed_tab_page::caption(const QString& text, int left, int top, int width, Qt::Alignment align) {
    auto* label = put(new QLabel(text, this), left, top, width, 20);
    label->setAlignment(align);
    return label;
}

QLabel* fixed_tab_page::sized(QLabel* label, int size) {
    return fit_caption_pixels(label, size);
}

void fixed_tab_page::apply(const std::pair<QWidget*, QRect>& place) {
    // With the page's corner at (54, 60) in the window, a place at (252, 372) becomes (198, 312).
    place.first->setGeometry(place.second.translated(-mapTo(window(), QPoint(0, 0))));
}

bool fixed_tab_page::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        for (const auto& place : places_) {
            apply(place);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace mergix
