// The page view that the designer's template preview and the PDF viewer share: a PDF opened behind the
// window, its pages chosen with the page buttons and the page field and rendered at the resolution the
// resolution field holds, each picture laid out on the page canvas (the canvas fitted to the page's
// proportions, the scroll bars and the frame lines along its edges), zoomed with the slider and scrolled
// with the bars.
//
// The windows place the controls; the view binds them. After a page change the scroll bars take the range
// that the zoom shown gives on the new picture, centred, so that the part shown always lies on the page.
// A page that cannot be rendered leaves no picture of another page on show; one that cannot be shown at the
// resolution asked leaves the page shown on show, and the page and resolution fields go back to it. A page
// too large to be drawn whole at the resolution asked is drawn in the part the canvas shows, again as the
// view zooms or scrolls.
#pragma once

#include "print/page_view.h"
#include "ui/common/pdf_canvas_widget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <array>

namespace mergix {

class pdf_page_view : public QObject {
    Q_OBJECT
public:
    struct controls {
        pdf_canvas_widget* canvas = nullptr;
        QScrollBar* hor = nullptr;
        QScrollBar* ver = nullptr;
        QSlider* zoom = nullptr;
        QCheckBox* live = nullptr;
        QLineEdit* page_field = nullptr;
        QLineEdit* view_res = nullptr;
        // first, previous, next, last, go
        std::array<QPushButton*, 5> nav{};
        // On the canvas's edges, in its parent's coordinates: left, bottom, right, top.
        std::array<preview_line*, 4> frame{};
    };
    // What a new page does to the zoom: the viewer shows it whole, the designer's preview at the zoom shown.
    enum class page_zoom { whole, kept };

    pdf_page_view(preview_view& view, const controls& c, page_zoom zoom, QObject* parent);

    // Opens `path` behind the window in place of the file shown; the page buttons wait meanwhile. Then
    // `opened` follows and page 1 is asked for, or `open_failed`, and the file shown before stays. A file
    // read as repaired is told once, between the two: "The file report.pdf was damaged and has been
    // repaired."
    void open(const QString& path);
    // Lets the file go and switches the page buttons off; the picture stays.
    void close();
    bool is_open() const { return pages_ > 0; }
    int page_count() const { return pages_; }
    // The file open, or being opened.
    const QString& path() const { return path_; }
    // A page button: moves the page field and asks for the page it names (not while a file is opened).
    void show_page(page_step step);
    void enable_nav(bool on);

signals:
    void opened(int pages);
    // The file open counts other pages than it was opened with (a long file read whole once a page past its
    // first is shown): the page shown, and the page field, are of the new count.
    void recounted(int pages);
    void open_failed(const QString& message);
    // A page picture is laid out and shown.
    void picture_shown();
    // The page asked for could not be rendered: no page is shown.
    void render_failed(const QString& message);

private:
    void show_picture();
    void show_no_picture(const QString& message);
    // The page asked for cannot be shown at the resolution asked: the page shown stays, and the fields go
    // back to it.
    void keep_picture(const QString& message);
    // The canvas repainted for the view, and on a page drawn a part at a time the part it now shows asked
    // for when the picture does not hold it.
    void show_part();
    // The canvas fitted to the picture, the bars along its edges and the frame on them.
    void scale_pic();
    // The bars' ranges for the zoom shown, at 0.
    void set_scroll_ranges();

    preview_view& view_;
    controls c_;
    page_zoom zoom_;
    QString path_;
    int pages_ = 0;
    bool opening_ = false;
};

// The page view's controls of a window that names them as the designer's preview and the viewer do, with
// its frame lines.
template <typename Window>
pdf_page_view::controls named_page_view_controls(const Window& w, const std::array<preview_line*, 4>& frame) {
    return {.canvas = w.pdf_canvas,
            .hor = w.hor,
            .ver = w.ver,
            .zoom = w.zoom,
            .live = w.live,
            .page_field = w.page_field,
            .view_res = w.view_res,
            .nav = {w.first_button, w.Prev_button, w.next_button, w.last_button, w.go_button},
            .frame = frame};
}

} // namespace mergix
