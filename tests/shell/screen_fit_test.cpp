// Windows on a screen of twice the scale: moved there they take their size at that scale, and where they are
// larger than the screen every button can still be reached. The tests run in a second test program on two
// offscreen screens side by side, 1920 x 1080 at a scale of 1 and 1920 x 1080 at a scale of 2 (960 x 540).
#include "base/program_settings.h"
#include "shell/main_menu_window.h"
#include "shell/tool_table.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace mergix;

namespace {

bool on_two_screens() {
    return QGuiApplication::screens().size() == 2;
}

// Runs this test again in a test program of its own on the two screens; true once it has (the caller is
// done).
bool ran_on_two_screens() {
    if (on_two_screens()) {
        return false;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" MERGIX_TEST_SCREENS_DIR "/screen_two_scales.json");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    EXPECT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    return true;
}

QScreen* screen_named(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    return nullptr;
}

// Moves `window` onto `screen` as a window system does: the window is on the new screen first, then at its
// place there, with the pixel size it had.
void move_to(QWidget& window, QScreen* screen) {
    window.windowHandle()->setScreen(screen);
    QApplication::processEvents();
    window.move(screen->availableGeometry().topLeft() + QPoint(20, 20));
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// The window's size, minimum and maximum.
struct sizes {
    QSize size, minimum, maximum;
    bool operator==(const sizes&) const = default;
};
sizes sizes_of(const QWidget& w) {
    return {w.size(), w.minimumSize(), w.maximumSize()};
}
std::ostream& operator<<(std::ostream& out, const sizes& s) {
    return out << s.size.width() << "x" << s.size.height() << " min " << s.minimum.width() << "x"
               << s.minimum.height() << " max " << s.maximum.width() << "x" << s.maximum.height();
}

// True when a click at the centre of `button` reaches it through the window's hit-testing.
bool takes_click(QWidget& window, QAbstractButton* button) {
    const QPoint centre = button->mapTo(&window, button->rect().center());
    return QRect(QPoint(0, 0), window.size()).contains(centre) && window.childAt(centre) == button;
}

} // namespace

// The launcher moved to the screen of twice the scale keeps its size there, minimum and maximum too, so QUIT
// stays where it was; moved back it is as it was.
TEST(ScreenFit, TheLauncherMovedToTwiceTheScaleKeepsItsSizeAndQuit) {
    if (ran_on_two_screens()) {
        return;
    }
    mergix_test::scripted_prompts prompts;
    mergix_test::data_dir_setting data_dir;
    data_dir.set(QString::fromStdString(mergix_test::output_path("data")));
    session state;
    main_menu launcher(state);
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    move_to(launcher, screen_named("plain"));
    const sizes built = sizes_of(launcher);
    QPushButton* quit = nullptr;
    for (QPushButton* b : launcher.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("QUIT")) {
            quit = b;
        }
    }
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(takes_click(launcher, quit));

    move_to(launcher, screen_named("double"));
    EXPECT_EQ(launcher.devicePixelRatioF(), 2.0);
    EXPECT_GE(launcher.width(), built.size.width());
    EXPECT_LE(launcher.height(), 540);
    EXPECT_EQ(launcher.minimumSize(), launcher.size());
    EXPECT_EQ(launcher.maximumSize(), launcher.size());
    EXPECT_TRUE(takes_click(launcher, quit));
    mergix_test::save_window_picture(launcher, "launcher_at_scale_2.png");

    move_to(launcher, screen_named("plain"));
    EXPECT_EQ(sizes_of(launcher), built);
    EXPECT_TRUE(takes_click(launcher, quit));
}

// Every tool window moved to the screen of twice the scale fits its free area, 960 x 540, with its minimum
// and maximum; a click on its scroll bar brings its lowest controls into sight and every button takes the
// click at its centre there. Moved back, the window is its built size with every control at its place.
TEST(ScreenFit, EveryToolWindowAtTwiceTheScaleReachesEveryButton) {
    if (ran_on_two_screens()) {
        return;
    }
    mergix_test::scripted_prompts prompts;
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    QScreen* plain = screen_named("plain");
    QScreen* twice = screen_named("double");
    ASSERT_EQ(twice->availableGeometry().size(), QSize(960, 540));
    for (const launcher_tool& tool : tool_table()) {
        const std::string name = tool.name.toStdString();
        std::unique_ptr<QDialog> window(tool.make(settings, nullptr));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << name;
        move_to(*window, plain);
        const sizes built = sizes_of(*window);
        QList<QRect> places;
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        for (const QAbstractButton* b : buttons) {
            places << QRect(b->mapTo(window.get(), QPoint(0, 0)), b->size());
        }

        move_to(*window, twice);
        EXPECT_EQ(window->devicePixelRatioF(), 2.0) << name;
        EXPECT_TRUE(QRect(QPoint(0, 0), twice->availableGeometry().size()).contains(window->rect()))
            << name << ": " << sizes_of(*window);
        if (built.minimum == built.maximum) {
            EXPECT_EQ(window->minimumSize(), window->size()) << name;
            EXPECT_EQ(window->maximumSize(), window->size()) << name;
        } else {
            EXPECT_EQ(window->minimumSize(), built.minimum) << name;
            EXPECT_EQ(window->maximumSize(), built.maximum) << name;
        }
        // The buttons in sight at first, then those in sight once a click low on the scroll bar, through the
        // window, has paged down to the end: every one takes the click at its centre.
        const auto click_every_button_between = [&](int top, int bottom) {
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                if (buttons[i]->isVisible() && places[i].top() >= top && places[i].bottom() < bottom) {
                    EXPECT_TRUE(takes_click(*window, buttons[i]))
                        << name << ": " << buttons[i]->text().toStdString();
                }
            }
        };
        auto* down = window->findChild<QScrollBar*>(QStringLiteral("screen_fit_down"));
        if (window->height() < built.size.height()) {
            ASSERT_TRUE(down != nullptr && down->isVisible()) << name;
            click_every_button_between(0, window->height());
            const QPoint low = down->mapTo(window.get(), QPoint(down->width() / 2, down->height() - 30));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, low);
            QApplication::processEvents();
            EXPECT_EQ(down->value(), down->maximum()) << name;
            EXPECT_EQ(down->maximum(), built.size.height() - down->height()) << name;
            mergix_test::save_window_picture(*window, "tool_at_scale_2_" + name + ".png");
            click_every_button_between(down->maximum(), built.size.height());
        } else {
            EXPECT_EQ(window->size(), built.size) << name;
            click_every_button_between(0, built.size.height());
        }

        move_to(*window, plain);
        EXPECT_EQ(sizes_of(*window), built) << name;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isVisible()) {
                EXPECT_EQ(QRect(buttons[i]->mapTo(window.get(), QPoint(0, 0)), buttons[i]->size()), places[i])
                    << name << ": " << buttons[i]->text().toStdString();
            }
        }
        window->close();
    }
}

namespace {

// Runs this test again in a test program of its own on an X server of 800 x 600 with a window manager that
// frames its windows with a title bar (Xvfb and openbox); true once it has (the caller is done).
bool ran_under_a_window_manager() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return false;
    }
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    EXPECT_TRUE(server.waitForStarted()) << "Xvfb (setup installs it)";
    QString display;
    while (display.isEmpty() && server.waitForReadyRead(10000)) {
        display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    }
    EXPECT_FALSE(display.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QLatin1Char(':') + display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.start(QStringLiteral("openbox"), {});
    EXPECT_TRUE(manager.waitForStarted()) << "openbox (setup installs it)";
    QTest::qWait(500); // the manager takes the screen
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    EXPECT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    manager.kill();
    manager.waitForFinished();
    server.kill();
    server.waitForFinished();
    return true;
}

} // namespace

// On an 800 x 600 screen, under a window manager whose title bar frames each window, every tool window and
// the launcher fit the screen with their frame: the whole window, its scroll bars with it, is on the screen,
// where the mouse reaches it.
TEST(ScreenFit, OnASmallScreenWithATitleBarEveryWindowIsWholeWithItsFrame) {
    if (ran_under_a_window_manager()) {
        return;
    }
    mergix_test::scripted_prompts prompts;
    mergix_test::data_dir_setting data_dir;
    data_dir.set(QString::fromStdString(mergix_test::output_path("data")));
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    session state;
    std::vector<std::pair<std::string, std::function<QWidget*()>>> windows{
        {"launcher", [&state] { return new main_menu(state); }}};
    for (const launcher_tool& tool : tool_table()) {
        windows.emplace_back(tool.name.toStdString(),
                             [&settings, make = tool.make] { return make(settings, nullptr); });
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [name, make] : windows) {
        const std::unique_ptr<QWidget> window(make());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << name;
        // The manager frames the window once it has shown; the window fits again then. The frame is the one
        // the window system knows (the widget's own may still be the nothing it read before the manager
        // came). Within a time a busy machine (the whole suite beside it) still gives the manager.
        const auto frame = [&window] { return window->windowHandle()->frameGeometry(); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame().height() > window->height() + 10; }, 30000)) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(frame()); }, 30000))
            << name << ": frame " << frame().width() << "x" << frame().height() << "+" << frame().x() << "+"
            << frame().y();
        for (const char* bar : {"screen_fit_down", "screen_fit_across"}) {
            const auto* scroll = window->findChild<QScrollBar*>(QLatin1String(bar));
            if (scroll != nullptr && scroll->isVisible()) {
                EXPECT_TRUE(screen.contains(QRect(scroll->mapToGlobal(QPoint(0, 0)), scroll->size())))
                    << name << ": " << bar;
            }
        }
        mergix_test::save_window_picture(*window, "framed_800x600_" + name + ".png");
        window->close();
    }
}
