// The canvas of a PDF page view (the designer's template preview, the PDF viewer): paints the shown part of
// the page picture stretched over the canvas, on a white sheet with a black outline, and hands clicks and
// dropped files on.
//
// Its pictures come from a renderer on a thread of its own: request_page returns at once, the window goes on
// answering while the page renders, and picture_ready says when the newest request's picture is in place.
// Until then the canvas keeps the picture it has.
#pragma once

#include "print/page_view.h"
#include "print/picture_renderer.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

namespace mergix {

class pdf_canvas_widget : public QWidget {
    Q_OBJECT
public:
    explicit pdf_canvas_widget(const preview_view& view, QWidget* parent = nullptr);

    // Opens the file whose pages the canvas shows, behind the window; document_opened or open_failed
    // follows. The picture shown stays until a new one arrives.
    void open_document(const QString& path);
    // Lets the file go; the picture stays, and a page still rendering does not arrive.
    void close_document();
    // Shows no page.
    void clear_picture();
    // Asks for page `page` at `res` dpi; of a page too large to be drawn whole, the part `part` (fractions
    // of the page) is drawn.
    void request_page(int page, double res, const QRectF& part = QRectF(0, 0, 1, 1));
    // Asks for the part `part` of the page shown, drawn a part at a time; it takes the picture's place
    // when it arrives, without a picture_ready.
    void request_part(const QRectF& part);
    // True while a requested page has not arrived.
    bool rendering() const { return renderer_->busy(); }

    const QImage& picture() const { return picture_.image; }
    const page_picture& shown_picture() const { return picture_; }
    // The colour of the page pixel `at` (pixels of the page at its picture's resolution); invalid where the
    // picture holds no pixel of it.
    QColor color_at(const QPointF& at) const;
    // The page shown and the resolution it was rendered at (0 for none).
    int picture_page() const { return picture_.page; }
    double picture_resolution() const { return picture_.res; }

    // A press at canvas point (x, y). The press goes on to the window too, which may track a drag from it.
    std::function<void(int x, int y)> clicked;
    std::function<void(const QStringList& files)> dropped;

signals:
    // The file asked for is open, with `pages` pages; `repairs` tells what reading it mended, empty for a
    // sound file.
    void document_opened(int pages, const QString& repairs);
    // The file asked for cannot be read; the file open before stays open.
    void open_failed(const QString& message);
    // The newest requested page is the picture now.
    void picture_ready();
    // The newest requested page could not be rendered; the picture is what it was.
    void render_failed(const QString& message);
    // The newest requested page cannot be shown at the resolution asked, or a part of the page shown could
    // not be drawn: the picture shown stays on show.
    void render_refused(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const preview_view& view_;
    picture_renderer* renderer_;
    page_picture picture_;
};

// Asks `canvas` for page `step` of a document of `count` pages at the resolution `res_field` holds. A page
// number outside the document is kept inside it, and the page field then says what is shown. A resolution
// outside the preview's range asks for no page: the field goes back to the resolution of the picture shown
// and the refusal, which names the range, is the result.
result<void> request_field_page(pdf_canvas_widget& canvas, QLineEdit& page_field, QLineEdit& res_field,
                                page_step step, int count, const QRectF& part = QRectF(0, 0, 1, 1));

// One of the four lines of a line array over a page view (its frame, a dragged box), told apart by its
// index; placed in its parent's coordinates.
class preview_line : public QFrame {
public:
    preview_line(int index, QWidget* parent);
    int index() const { return index_; }
    // Places the line from (x1, y1) to (x2, y2), one pixel thick, and shows it.
    void set_points(int x1, int y1, int x2, int y2);

private:
    int index_;
};

// Places the four frame lines on the edges of `canvas` (left, bottom, right, top) and shows them.
void place_frame(const std::array<preview_line*, 4>& frame, const QRect& canvas);

} // namespace mergix
