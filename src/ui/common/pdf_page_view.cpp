/*
 * Joins the page canvas to its navigation buttons, zoom slider and scroll bars. Opening a file
 * disables navigation until the canvas answers; success then clicks the first button, which
 * requests a page. When that picture arrives the view is fitted to it, and the canvas, bars and
 * frame are laid out around it. Zooming and scrolling afterwards change only the view, asking for
 * a new part when the picture held does not serve it.
 */
#include "ui/common/pdf_page_view.h"

#include "base/number_text.h"
#include "base/prompter.h"

#include <QSignalBlocker>

namespace mergix {

pdf_page_view::pdf_page_view(preview_view& view, const controls& c, page_zoom zoom, QObject* parent)
    : QObject(parent), view_(view), c_(c), zoom_(zoom) {
    connect(c_.canvas, &pdf_canvas_widget::document_opened, this, [this](int pages, const QString& repairs) {
        opening_ = false;
        pages_ = pages;
        // Until its first page arrives the new file shows no page, and nothing of the file before.
        c_.canvas->clear_picture();
        view_.fit(0, 0);
        enable_nav(true);
        emit opened(pages);
        // Told once, as the file opens; its pages then show without a word of it.
        if (!repairs.isEmpty()) {
            current_prompter().message(repairs);
        }
        // click() does nothing on a disabled button and show_page refuses while opening_ is set,
        // so both had to be settled above first.
        c_.nav[0]->click();
    });
    connect(c_.canvas, &pdf_canvas_widget::open_failed, this, [this](const QString& message) {
        opening_ = false;
        enable_nav(is_open());
        emit open_failed(message);
    });
    connect(c_.canvas, &pdf_canvas_widget::picture_ready, this, &pdf_page_view::show_picture);
    connect(c_.canvas, &pdf_canvas_widget::render_failed, this, &pdf_page_view::show_no_picture);
    connect(c_.canvas, &pdf_canvas_widget::render_refused, this, &pdf_page_view::keep_picture);
    // The order must match that of c_.nav: the button at index 0 goes to the first page, the one
    // at index 4 to the page typed.
    const page_step steps[] = {page_step::first, page_step::previous, page_step::next, page_step::last,
                               page_step::go};
    for (std::size_t i = 0; i < c_.nav.size(); ++i) {
        connect(c_.nav[i], &QPushButton::clicked, this, [this, step = steps[i]] { show_page(step); });
    }
    connect(c_.page_field, &QLineEdit::returnPressed, c_.nav[4], &QPushButton::click);
    connect(c_.zoom, &QSlider::valueChanged, this, [this](int value) {
        if (!view_.has_picture()) {
            return;
        }
        view_.set_zoom(value);
        set_scroll_ranges();
        show_part();
    });
    connect(c_.live, &QCheckBox::toggled, c_.zoom, &QSlider::setTracking);
    for (QScrollBar* bar : {c_.hor, c_.ver}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (view_.has_picture()) {
                view_.scroll(c_.hor->value(), c_.ver->value());
                show_part();
            }
        });
    }
}

void pdf_page_view::open(const QString& path) {
    path_ = path;
    opening_ = true;
    enable_nav(false);
    c_.canvas->open_document(path);
}

void pdf_page_view::close() {
    pages_ = 0;
    opening_ = false;
    c_.canvas->close_document();
    enable_nav(false);
}

void pdf_page_view::show_page(page_step step) {
    // A page asked for now would take the place of the file being opened.
    if (is_open() && !opening_) {
        // A page drawn a part at a time is drawn in the part it will show.
        const QRectF part = centred_part(zoom_ == page_zoom::whole ? 1 : view_.z_value);
        // With page_zoom::whole the part is worked out for zoom 1 whatever the slider has set,
        // because show_picture puts z_value back to 1 when the page arrives.
        if (auto asked = request_field_page(*c_.canvas, *c_.page_field, *c_.view_res, step, pages_, part);
            !asked) {
            current_prompter().message(asked.message());
        }
    }
}

void pdf_page_view::enable_nav(bool on) {
    for (QWidget* control : c_.nav) {
        control->setEnabled(on);
    }
    c_.page_field->setEnabled(on);
}

void pdf_page_view::show_picture() {
    const page_picture& picture = c_.canvas->shown_picture();
    // The count can differ from the one given at opening: with 10 pages known and a picture
    // reporting 8, pages_ becomes 8 and listeners are told. A count of 0 is ignored.
    if (picture.pages > 0 && picture.pages != pages_) {
        pages_ = picture.pages;
        c_.page_field->setText(QString::number(picture.page));
        emit recounted(pages_);
    }
    if (zoom_ == page_zoom::whole) {
        view_.z_value = 1;
    }
    // The fit comes first: scale_pic takes the canvas size from the view, and so do the scroll
    // ranges.
    view_.fit(picture.full.width(), picture.full.height());
    scale_pic();
    set_scroll_ranges();
    emit picture_shown();
    c_.canvas->repaint();
}

void pdf_page_view::show_no_picture(const QString& message) {
    c_.canvas->clear_picture();
    view_.fit(0, 0);
    for (preview_line* line : c_.frame) {
        line->hide();
    }
    set_scroll_ranges();
    emit render_failed(message);
}

void pdf_page_view::keep_picture(const QString& message) {
    // The fields say what is shown.
    const page_picture& shown = c_.canvas->shown_picture();
    if (shown.page > 0) {
        c_.view_res->setText(plain_qtext(shown.res));
        c_.page_field->setText(QString::number(shown.page));
    }
    current_prompter().message(message);
}

void pdf_page_view::show_part() {
    // The update below does not wait for the part: the canvas paints what its picture already
    // holds of it in the meantime.
    if (!picture_shows_view(c_.canvas->shown_picture(), view_)) {
        c_.canvas->request_part(view_.shown_part());
    }
    c_.canvas->update();
}

void pdf_page_view::scale_pic() {
    const QSize canvas = view_.canvas_size();
    c_.canvas->setFixedSize(canvas);
    // Read after the resize, as the bars and frame are placed around it: a 400 by 300 canvas at
    // (10, 10) puts the horizontal bar at y 315 and the vertical one at x 415.
    const QRect at = c_.canvas->geometry();
    c_.hor->setGeometry(c_.hor->x(), at.top() + canvas.height() + 5, canvas.width(), c_.hor->height());
    c_.ver->setGeometry(at.left() + canvas.width() + 5, c_.ver->y(), c_.ver->width(), canvas.height());
    place_frame(c_.frame, at);
    for (preview_line* line : c_.frame) {
        line->raise();
    }
}

void pdf_page_view::set_scroll_ranges() {
    const QSize range = view_.has_picture() ? view_.scroll_range() : QSize();
    for (auto [bar, m] : {std::pair{c_.hor, range.width()}, std::pair{c_.ver, range.height()}}) {
        // Unblocked, resetting the first bar would scroll the view with the second bar's old value
        // and might request a part; the view is scrolled once, after the loop.
        const QSignalBlocker block(bar);
        bar->setRange(-m, m);
        bar->setValue(0);
    }
    view_.scroll(0, 0);
}

} // namespace mergix
