// Test programs run with a QApplication (offscreen platform, one screen of 1920 x 1080), so that window tests
// and logic tests can share one program per folder.
#include "base/process_start.h"
#include "base/program_face.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MERGIX_TEST_SCREENS_DIR "/screen_desktop.json");
    }
    QApplication app(argc, argv);
    mergix::keep_numbers_locale_free();            // as the program does
    mergix::keep_program_face(); // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
