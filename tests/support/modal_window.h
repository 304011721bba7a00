// Clicks a button that opens a modal window, closes that window as soon as it shows and gives its title.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace mergix_test {

inline QString title_of_modal_opened_by(QAbstractButton* button) {
    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    button->click();
    return title;
}

} // namespace mergix_test
