// The tab page of the page tools' windows: its controls keep the window places they were given wherever
// the tab panel puts the page.
#pragma once

#include <QLabel>
#include <QRect>
#include <QWidget>
#include <utility>
#include <vector>

namespace mergix {

class fixed_tab_page : public QWidget {
public:
    using QWidget::QWidget;

    // `widget`, a child of the page, at left, top (window coordinates) with that size.
    template <typename W>
    W* put(W* widget, int left, int top, int width, int height) {
        places_.emplace_back(widget, QRect(left, top, width, height));
        apply(places_.back());
        return widget;
    }

    // A new caption label, 20 high, right-aligned unless told otherwise.
    QLabel* caption(const QString& text, int left, int top, int width,
                    Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);

    // `label` with its text `size` high, counted in the units of the places, or smaller where the text
    // would not fit the label's width otherwise.
    static QLabel* sized(QLabel* label, int size);

protected:
    bool event(QEvent* event) override;

private:
    void apply(const std::pair<QWidget*, QRect>& place);

    std::vector<std::pair<QWidget*, QRect>> places_;
};

} // namespace mergix
