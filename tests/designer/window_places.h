// Checks that a window's controls stand at the places its layout gives them: each named control is looked up
// among the window's children and its rectangle, in the window's coordinates, compared.
#pragma once

#include <QRect>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

namespace mergix_test {

struct control_place {
    const char* name;
    QRect rect; // left, top, width, height in window coordinates
};

inline QRect window_place_of(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Shows `tab` of the panel (unless it is -1) and checks each control's place in the window.
inline void expect_places(QWidget& window, QTabWidget* panel, int tab,
                          std::initializer_list<control_place> controls) {
    if (tab >= 0) {
        panel->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    for (const control_place& c : controls) {
        const auto* widget = window.findChild<QWidget*>(QLatin1String(c.name));
        if (!widget) {
            ADD_FAILURE() << "no control " << c.name;
            continue;
        }
        EXPECT_EQ(window_place_of(widget), c.rect) << c.name;
    }
}

} // namespace mergix_test
