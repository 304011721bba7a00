// A colour preview: a filled square with a 1-pixel black border.
#pragma once

#include <QColor>
#include <QWidget>

namespace mergix {

class color_swatch : public QWidget {
    Q_OBJECT
public:
    explicit color_swatch(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void set_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::white;
};

} // namespace mergix
