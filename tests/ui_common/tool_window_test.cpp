// The tool window base: the unit it restores, HELP, the close check, measurement fields, the one instance.
#include "ui/common/help_window.h"
#include "ui/common/measure_widget.h"
#include "ui/common/tool_window.h"
#include "ui_common_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace mergix;
using mergix_test::ui_common_test;

namespace {

class refusing_tool : public tool_window {
public:
    using tool_window::tool_window;
    bool refuse = false;
    int closings = 0;

protected:
    bool may_close() override { return !refuse; }
    void closing() override { ++closings; }
};

} // namespace

TEST_F(ui_common_test, ToolWindowPutsBackTheUnitOnlyWhenItCloses) {
    settings.pref_unit = "cm";
    refusing_tool w(settings);
    auto* field = new measure(&w);
    w.set_measure_unit(settings.pref_unit);
    field->setText("1in");
    EXPECT_EQ(field->text(), "2.54");
    settings.pref_unit = "pt"; // the window changed it meanwhile
    w.refuse = true;
    w.reject();
    EXPECT_FALSE(w.is_closed());
    EXPECT_EQ(settings.pref_unit, "pt");
    w.refuse = false;
    w.reject();
    w.reject(); // a second close runs nothing again
    EXPECT_TRUE(w.is_closed());
    EXPECT_EQ(w.closings, 1);
    EXPECT_EQ(settings.pref_unit, "cm");
}

// HELP opens the tool's own help modally over it; closing the tool closes an open help and makes none.
TEST_F(ui_common_test, ToolWindowHelp) {
    const auto help_windows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            count += qobject_cast<help_window*>(widget) != nullptr;
        }
        return count;
    };
    {
        tool_window w(settings);
        auto* help = new QPushButton("HELP", &w);
        w.set_help(help_kind::combine, help);
        QString title;
        bool modal_over_tool = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            title = modal->windowTitle();
            modal_over_tool = modal->parentWidget() == &w && modal->isModal();
            modal->close();
        });
        help->click();
        EXPECT_EQ(title, "COMBINE - Help");
        EXPECT_TRUE(modal_over_tool);
        w.reject();
        EXPECT_EQ(help_windows(), 0);
    }
    {
        tool_window w(settings);
        w.set_help(help_kind::blank, new QPushButton("HELP", &w));
        help_instance(help_kind::blank, &w)->show();
        w.reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(help_windows(), 0);
    }
    EXPECT_TRUE(prompter->messages.isEmpty());
}

TEST_F(ui_common_test, SingleInstanceUntilTheWindowIsGone) {
    int made = 0;
    const auto make = [&] {
        ++made;
        return new tool_window(settings);
    };
    tool_window* a = single_instance<tool_window>(make);
    EXPECT_EQ(single_instance<tool_window>(make), a);
    EXPECT_TRUE(a->testAttribute(Qt::WA_DeleteOnClose));
    delete a;
    tool_window* b = single_instance<tool_window>(make);
    EXPECT_EQ(made, 2);
    delete b;
}

// Check boxes and radio buttons of a tool window take a click anywhere on their place, not only on their box
// and caption ("Cut && Stack" is placed 191 wide); a push button keeps its own style.
TEST_F(ui_common_test, ToolWindowButtonsTakeClicksOnTheirWholePlace) {
    tool_window w(settings);
    w.resize(400, 200);
    auto* page = new QWidget(&w);
    page->setGeometry(0, 0, 400, 200);
    auto* box = new QCheckBox(QStringLiteral("Cut && Stack"), page);
    box->setGeometry(10, 10, 191, 20);
    auto* radio = new QRadioButton(QStringLiteral("Left"), page);
    radio->setGeometry(10, 40, 191, 20);
    auto* push = new QPushButton(QStringLiteral("Go"), page);
    push->setGeometry(10, 70, 80, 20);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{box, radio}) {
        // Near the right end of the place, far past the caption.
        const QPoint at = b->mapTo(&w, QPoint(b->width() - 10, b->height() / 2));
        ASSERT_EQ(w.childAt(at), b);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
    }
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, box->mapTo(&w, QPoint(180, 10)));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(push->style(), QApplication::style());
    w.close();
}

// Every kind of control draws in the program's face at its size, not in the desktop's: on the other desktop
// of the window tests (MERGIX_TEST_OTHER_DESKTOP, other fonts seen through FONTCONFIG_FILE) the desktop's
// own face is really another one.
TEST(ProgramFace, EveryControlDrawsInTheProgramsFaceOnAnyDesktop) {
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("Elements"));
    auto* table = new QTableWidget(2, 2, &window);
    const QList<QWidget*> controls{tabs->tabBar(),         table->horizontalHeader(), table,
                                   new QLabel(&window),    new QPushButton(&window),  new QCheckBox(&window),
                                   new QComboBox(&window), new QLineEdit(&window)};
    for (QWidget* control : controls) {
        const QFontInfo face(control->font());
        EXPECT_EQ(face.family(), "DejaVu Sans") << control->metaObject()->className();
        EXPECT_EQ(face.pixelSize(), 12) << control->metaObject()->className();
    }
    if (qEnvironmentVariableIsSet("MERGIX_TEST_OTHER_DESKTOP")) {
        EXPECT_NE(QFontInfo(QFont(QStringLiteral("Sans Serif"))).family(), "DejaVu Sans");
    }
}
