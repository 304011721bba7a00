/*
 * Draws the preview from a view that it shares with its owner and reports input through two
 * optional callbacks. Painting reads the view's current numbers each time, while the widget's size
 * is taken once, at construction. The view is held by reference and must outlive the widget;
 * set_picture only stores the image, so the caller has to request the repaint.
 */
#include "designer/preview_canvas_widget.h"

#include "ui/common/drop_button_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace mergix {

preview_canvas_widget::preview_canvas_widget(const preview_view& view, QWidget* parent)
    : QWidget(parent), view_(view) {
    setAcceptDrops(true);
    setFixedSize(static_cast<int>(view.cmax_w), static_cast<int>(view.cmax_h));
}

void preview_canvas_widget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.eraseRect(rect());
    const QRectF sheet(0, 0, view_.img_width, view_.img_height);
    if (sheet.isEmpty()) {
        return;
    }
    painter.fillRect(sheet, Qt::white);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(sheet, picture_, QRectF(view_.p_x, view_.p_y, view_.pw_width, view_.pw_height));
    }
    painter.setPen(Qt::black);
    // A one-pixel outline is drawn one pixel past the rectangle's width and height. For a sheet
    // 200 wide, the adjustment puts the right edge at 199, inside the sheet.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
}

void preview_canvas_widget::mousePressEvent(QMouseEvent* event) {
    if (clicked) {
        const QPoint at = event->position().toPoint();
        clicked(at.x(), at.y());
    }
}

void preview_canvas_widget::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted on entry, so this test must let through
    // whatever dropEvent handles.
    if (!drop_button::local_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void preview_canvas_widget::dropEvent(QDropEvent* event) {
    const QStringList files = drop_button::local_files(event->mimeData());
    if (!files.isEmpty() && dropped) {
        event->acceptProposedAction();
        dropped(files);
    }
}

} // namespace mergix
