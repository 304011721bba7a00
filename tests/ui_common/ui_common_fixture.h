// Shared set-up of the shared-controls tests: fresh settings, a scripted prompter, files in a temporary
// folder, and a way to answer a modal dialog that a call opens.
#pragma once

#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace mergix_test {

class ui_common_test : public ::testing::Test {
protected:
    QTemporaryDir dir;
    mergix::program_settings settings;
    scripted_prompts prompts;
    mergix::scripted_prompter* prompter = prompts.get();

    void SetUp() override {
        settings.pref_unit = QStringLiteral("mm");
        settings.spot_file = dir.filePath(QStringLiteral("spot.txt"));
    }

    void write_spot(const QByteArray& bytes) const {
        QFile f(settings.spot_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs `act` on the modal dialog of type D once the event loop shows it.
    template <typename D>
    static void when_shown(std::function<void(D*)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
    }
};

} // namespace mergix_test
