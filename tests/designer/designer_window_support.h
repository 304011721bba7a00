// What the designer window tests share: the settings a test window opens with, files written under the
// test's output, and driving the cells of the window's tables.
#pragma once

#include "base/program_settings.h"
#include "support/test_paths.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace mergix_test {

// Three fonts with Helvetica the default, the four styles, millimetres, and the test's own colour list (the
// tests of a program may run side by side).
inline mergix::program_settings designer_test_settings() {
    mergix::program_settings s;
    s.font_names = {"Arial", "Helvetica", "Courier"};
    s.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
    s.default_font = "Helvetica";
    s.pref_unit = "mm";
    s.spot_file = QString::fromStdString(output_path("spot.txt"));
    return s;
}

// A file of the given bytes under the test's output.
inline QString data_file(const char* name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(output_path(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

inline void click_cell(QTableWidget* table, int row, int column) {
    const QRect rect = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// True while a cell of the table is open for typing.
inline bool editor_open(QTableWidget* table) {
    for (const QWidget* editor : table->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            return true;
        }
    }
    return false;
}

} // namespace mergix_test
