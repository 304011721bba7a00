// Every control of every tool window has a name a screen reader speaks: a text field, spin box, combo box,
// check box, radio button, slider, arrow button and table is called by the captions beside it, and a combo
// box speaks its caption and then its item, not its item alone. The names of each window are written to
// build/test-output/shell/control_names_<tool>.txt for a look after the run.
#include "base/program_settings.h"
#include "shell/tool_table.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace mergix;

namespace {

// Whether `w` is a control that a screen reader must tell from the others by its name.
bool is_control(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w) != nullptr || qobject_cast<const QHeaderView*>(w) != nullptr) {
        return false;
    }
    if (qobject_cast<const QLineEdit*>(w) != nullptr) {
        return qobject_cast<const QComboBox*>(w->parentWidget()) == nullptr &&
               qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) == nullptr;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const auto* tool = qobject_cast<const QToolButton*>(w);
        return qobject_cast<const QPushButton*>(w) == nullptr ||
               (tool != nullptr && tool->arrowType() != Qt::NoArrow) || button->text().isEmpty();
    }
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr;
}

// The controls of `window` shown now that have no name, or their value alone, each written to `list`.
QStringList mute_controls(QDialog& window, QFile& list) {
    QStringList mute;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisible() || !is_control(w)) {
            continue;
        }
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(w);
        const QString called = spoken != nullptr ? spoken->text(QAccessible::Name) : QString();
        // A table's value is its name.
        const QString value = spoken != nullptr && qobject_cast<QAbstractItemView*>(w) == nullptr
                                  ? spoken->text(QAccessible::Value)
                                  : QString();
        const QString line =
            QStringLiteral("%1 %2: \"%3\" = \"%4\"")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), called, value);
        list.write(line.toUtf8() + '\n');
        if (called.trimmed().isEmpty() || called == value) {
            mute << line;
        }
    }
    return mute;
}

} // namespace

// On every page of every tab panel of every tool window.
TEST(ToolWindows, EveryControlIsNamedForAScreenReader) {
    mergix_test::scripted_prompts prompts;
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    for (const launcher_tool& tool : tool_table()) {
        const std::string name = tool.name.toStdString();
        std::unique_ptr<QDialog> window(tool.make(settings, nullptr));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << name;
        QFile list(QString::fromStdString(mergix_test::output_path("shell/control_names_" + name + ".txt")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QStringList mute = mute_controls(*window, list);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i) && i != shown) {
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    for (const QString& m : mute_controls(*window, list)) {
                        if (!mute.contains(m)) {
                            mute << tabs->tabText(i) + QStringLiteral(": ") + m;
                        }
                    }
                }
            }
            tabs->setCurrentIndex(shown);
        }
        mergix_test::save_window_picture(*window, "shell/control_names_" + name + ".png");
        EXPECT_TRUE(mute.isEmpty()) << name << ": " << mute.size() << " controls without a name:\n  "
                                    << mute.join("\n  ").toStdString();
        window->close();
    }
}
