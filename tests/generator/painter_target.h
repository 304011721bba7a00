// A recording target that also paints its filled rectangles and discs into a grey picture, page points
// times `scale` pixels, y downward, on white: enough to decode a bar code from what a writer drew.
#pragma once

#include "recording_target.h"

#include <QImage>
#include <QPainter>

namespace mergix_test {

// Turns the drawing calls into pixels as they arrive: a colour call replaces the current fill, and
// a shape call paints with the fill in force at that moment, over what is already there. Each
// override then passes its unchanged arguments to recording_target and returns that status.
class painter_target : public recording_target {
public:
    painter_target(double page_width, double page_height, double scale)
        : image_(static_cast<int>(page_width * scale), static_cast<int>(page_height * scale),
                 QImage::Format_Grayscale8),
          page_height_(page_height), scale_(scale) {
        // A QImage built from a size starts with undefined pixels.
        image_.fill(Qt::white);
    }

    const QImage& image() const { return image_; }

    pdf::Status do_set_fill_color(std::span<const double> v) override {
        // Reads v[0] to v[3], so the span must hold at least four components.
        fill_ = QColor::fromCmykF(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                  static_cast<float>(v[2]), static_cast<float>(v[3]));
        return recording_target::do_set_fill_color(v);
    }
    pdf::Status do_set_fill_color_ex(std::span<const std::uint8_t> t) override {
        // The tint values are not converted: even a light tint paints black.
        fill_ = Qt::black;
        return recording_target::do_set_fill_color_ex(t);
    }
    pdf::Status do_rectangle(double x, double y, double w, double h, int mode) override {
        paint(page_box(x, y, w, h), false);
        return recording_target::do_rectangle(x, y, w, h, mode);
    }
    pdf::Status do_ellipse(double cx, double cy, double w, double h, int mode) override {
        paint(page_box(cx - w / 2, cy - h / 2, w, h), true);
        return recording_target::do_ellipse(cx, cy, w, h, mode);
    }

private:
    void paint(const pdf::Rect& r, bool round) {
        QPainter p(&image_);
        // QPainter's default pen would outline each shape and thicken the bars.
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        // On a page 100 high at scale 2, a box with top 30 starts at pixel row 140.
        const QRectF box(r.left * scale_, (page_height_ - r.top) * scale_, r.width() * scale_,
                         r.height() * scale_);
        if (round) {
            p.drawEllipse(box);
        } else {
            p.drawRect(box);
        }
    }

    QImage image_;
    double page_height_;
    double scale_;
    QColor fill_ = Qt::black;
};

} // namespace mergix_test
