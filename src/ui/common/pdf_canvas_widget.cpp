/*
 * Paints the part of a page picture that the shared view selects, passes requests to the renderer
 * and hands its answers back as signals. The renderer's picture is taken over when it reports one,
 * and painting reads only that and the view's numbers, so a change to the view needs a repaint to
 * be seen. A helper checks the page and resolution fields before requesting, and thin frames serve
 * as lines over a view.
 */
#include "ui/common/pdf_canvas_widget.h"

#include "base/number_text.h"
#include "ui/common/drop_button_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace mergix {

// The view is held by reference: its owner must keep it alive as long as the canvas, which reads
// its geometry at every paint.
pdf_canvas_widget::pdf_canvas_widget(const preview_view& view, QWidget* parent)
    : QWidget(parent), view_(view), renderer_(new picture_renderer(this)) {
    setAcceptDrops(true);
    setFixedSize(static_cast<int>(view.cmax_w), static_cast<int>(view.cmax_h));
    connect(renderer_, &picture_renderer::picture_ready, this, [this] {
        picture_ = renderer_->picture();
        emit picture_ready();
    });
    // A part changes neither the page nor the zoom, so it only repaints. Emitting picture_ready
    // here would make pdf_page_view fit the view anew and put the scroll bars back to their start.
    connect(renderer_, &picture_renderer::part_ready, this, [this] {
        picture_ = renderer_->picture();
        update();
    });
    connect(renderer_, &picture_renderer::render_failed, this, &pdf_canvas_widget::render_failed);
    connect(renderer_, &picture_renderer::render_refused, this, &pdf_canvas_widget::render_refused);
    connect(renderer_, &picture_renderer::document_opened, this, &pdf_canvas_widget::document_opened);
    connect(renderer_, &picture_renderer::open_failed, this, &pdf_canvas_widget::open_failed);
}

result<void> request_field_page(pdf_canvas_widget& canvas, QLineEdit& page_field, QLineEdit& res_field,
                                page_step step, int count, const QRectF& part) {
    // The resolution is checked before the page moves, so a refused one leaves the page field as
    // it was.
    const result<double> res = typed_resolution(res_field.text());
    if (!res) {
        const double shown = canvas.picture_resolution();
        res_field.setText(plain_qtext(shown > 0 ? shown : preview_resolution(res_field.text())));
        return failure(res.message());
    }
    const page_move move = move_page(step, page_field.text(), count);
    if (move.field != page_field.text()) {
        page_field.setText(move.field);
        page_field.repaint();
    }
    canvas.request_page(move.page, res.value(), part);
    return {};
}

void pdf_canvas_widget::open_document(const QString& path) {
    renderer_->open_document(path);
}

void pdf_canvas_widget::clear_picture() {
    picture_ = {};
    update();
}

void pdf_canvas_widget::close_document() {
    renderer_->close_document();
}

void pdf_canvas_widget::request_page(int page, double res, const QRectF& part) {
    renderer_->request(page, res, part);
}

void pdf_canvas_widget::request_part(const QRectF& part) {
    renderer_->request_part(part);
}

QColor pdf_canvas_widget::color_at(const QPointF& at) const {
    const std::optional<QPoint> pixel = picture_.pixel_at(at);
    return pixel ? picture_.image.pixelColor(*pixel) : QColor();
}

void pdf_canvas_widget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.eraseRect(rect());
    const QRectF sheet(0, 0, view_.img_width, view_.img_height);
    if (sheet.isEmpty()) {
        return;
    }
    painter.fillRect(sheet, Qt::white);
    // The part of the page shown that the picture holds, from the picture's pixels over it: the whole page,
    // or on a page drawn a part at a time the part drawn last.
    const QRectF shown(view_.p_x, view_.p_y, view_.pw_width, view_.pw_height);
    // Both rectangles are in fractions of the page. Say the picture covers x from 0.25 to 0.75 in
    // 1000 pixels and the view shows 0.5 to 1 on an 800-pixel sheet: 0.5 to 0.75 is held, taken
    // from image pixels 500 to 1000 and drawn on canvas pixels 0 to 400. The rest stays white
    // until a fitting part arrives.
    const QRectF held = shown.intersected(picture_.covers);
    if (!picture_.image.isNull() && !held.isEmpty() && !shown.isEmpty()) {
        const double to_image_x = picture_.image.width() / picture_.covers.width();
        const double to_image_y = picture_.image.height() / picture_.covers.height();
        const double to_canvas_x = sheet.width() / shown.width(),
                     to_canvas_y = sheet.height() / shown.height();
        const QRectF source((held.x() - picture_.covers.x()) * to_image_x,
                            (held.y() - picture_.covers.y()) * to_image_y, held.width() * to_image_x,
                            held.height() * to_image_y);
        const QRectF target((held.x() - shown.x()) * to_canvas_x, (held.y() - shown.y()) * to_canvas_y,
                            held.width() * to_canvas_x, held.height() * to_canvas_y);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture_.image, source);
    }
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so it is
    // shrunk to keep them on the sheet.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
}

void pdf_canvas_widget::mousePressEvent(QMouseEvent* event) {
    if (clicked) {
        const QPoint at = event->position().toPoint();
        clicked(at.x(), at.y());
    }
    event->ignore();
}

void pdf_canvas_widget::dragEnterEvent(QDragEnterEvent* event) {
    if (!drop_button::local_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void pdf_canvas_widget::dropEvent(QDropEvent* event) {
    const QStringList files = drop_button::local_files(event->mimeData());
    if (!files.isEmpty() && dropped) {
        event->acceptProposedAction();
        dropped(files);
    }
}

preview_line::preview_line(int index, QWidget* parent) : QFrame(parent), index_(index) {
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("color: black; background: black;"));
    hide();
}

void preview_line::set_points(int x1, int y1, int x2, int y2) {
    // The ends may come in either order. A vertical line from (10, 120) to (10, 20) becomes x 10,
    // y 20, 1 wide and 100 high; without the minimum it would have no width.
    setGeometry(std::min(x1, x2), std::min(y1, y2), std::max(1, std::abs(x2 - x1)),
                std::max(1, std::abs(y2 - y1)));
    show();
}

void place_frame(const std::array<preview_line*, 4>& frame, const QRect& canvas) {
    // right() and bottom() of a QRect are its last pixels inside: for a canvas at x 10, 200 wide,
    // the right line stands at 209.
    frame[0]->set_points(canvas.left(), canvas.top(), canvas.left(), canvas.bottom());
    frame[1]->set_points(canvas.left(), canvas.bottom(), canvas.right(), canvas.bottom());
    frame[2]->set_points(canvas.right(), canvas.top(), canvas.right(), canvas.bottom());
    frame[3]->set_points(canvas.left(), canvas.top(), canvas.right(), canvas.top());
}

} // namespace mergix
