// The canvas of the template preview: paints the shown part of the page picture stretched over the canvas,
// on a white sheet with a black outline, and hands clicks and dropped files on.
#pragma once

#include "designer/preview_model.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace mergix {

class preview_canvas_widget : public QWidget {
public:
    preview_canvas_widget(const preview_view& view, QWidget* parent = nullptr);

    void set_picture(const QImage& picture) { picture_ = picture; }
    const QImage& picture() const { return picture_; }

    std::function<void(int x, int y)> clicked;
    std::function<void(const QStringList& files)> dropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const preview_view& view_;
    QImage picture_;
};

} // namespace mergix
