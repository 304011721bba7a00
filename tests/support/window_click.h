// A click where a user's click lands: at the centre of a control, on the widget the window finds there
// through its own hit-testing, so a panel or caption lying over the control takes the click instead.
#pragma once

#include <QTest>
#include <QWidget>

namespace mergix_test {

// Clicks the widget of `target`'s window that lies at `target`'s centre and returns it (a test compares it
// with `target`).
inline QWidget* click_in_window(QWidget* target) {
    QWidget* window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget* hit = window->childAt(at);
    if (hit == nullptr) {
        hit = window;
    }
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, at));
    return hit;
}

} // namespace mergix_test
