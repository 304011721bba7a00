// Pictures of windows under test, saved beside the test's other output for a look after the run.
#pragma once

#include "support/test_paths.h"

#include <QApplication>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace mergix_test {

// Saves a picture of `w` as output_path(name), once the events still waiting have painted it.
inline void save_window_picture(QWidget& w, const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString(output_path(name))));
}

} // namespace mergix_test
