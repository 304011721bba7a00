// Every button of every tool window takes a mouse click at its centre: the window's own hit-testing finds
// the button there (no tab panel, label or other control lies over it), and HELP clicked there through the
// window opens the tool's help.
#include "base/program_settings.h"
#include "base/user_folders.h"
#include "shell/tool_table.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace mergix;

namespace {

// The help title each tool's HELP opens; empty for the tools that have no help.
QString help_title(const QString& tool) {
    static const QHash<QString, QString> titles = {
        {QStringLiteral("ups"), QStringLiteral("MULTIPLE COPIES - Help")},
        {QStringLiteral("pdf_info"), QStringLiteral("HELP PDF INFO - Help")},
        {QStringLiteral("blank_page"), QStringLiteral("BLANK PAGE - Help")},
        {QStringLiteral("combine"), QStringLiteral("COMBINE - Help")},
        {QStringLiteral("defaults"), QStringLiteral("DEFAULTS - Help")},
        {QStringLiteral("data_generator"), QStringLiteral("DATA GENERATOR - Help")},
        {QStringLiteral("variable_data"), QStringLiteral("VARIABLE DATA - Help")},
        {QStringLiteral("blank_pdf"), QStringLiteral("BLANK PDF - Help")},
        {QStringLiteral("single_copy"), QStringLiteral("SINGLE COPY - Help")},
        {QStringLiteral("pdf_view"), QStringLiteral("VARIABLE DATA - Help")},
        {QStringLiteral("page"), QStringLiteral("PAGES - Help")},
    };
    return titles.value(tool);
}

QString describe(const QWidget* w) {
    if (!w) {
        return QStringLiteral("nothing");
    }
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        text += QStringLiteral(" ") + w->objectName();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
        text += QStringLiteral(" \"") + b->text() + QStringLiteral("\"");
    }
    return text;
}

// The buttons shown now that the window does not hand a click to, at their centre or halfway from it to a
// corner, as "button (covered by widget)".
QStringList covered_buttons(QWidget& window) {
    QStringList covered;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != &window) {
            continue;
        }
        const QPoint centre = button->rect().center();
        const int dx = button->width() / 4;
        const int dy = button->height() / 4;
        for (const QPoint at : {centre, centre + QPoint(-dx, -dy), centre + QPoint(dx, -dy),
                                centre + QPoint(-dx, dy), centre + QPoint(dx, dy)}) {
            QWidget* hit = window.childAt(button->mapTo(&window, at));
            if (hit != button && !button->isAncestorOf(hit)) {
                covered << describe(button) + QStringLiteral(" (covered by ") + describe(hit) +
                               QStringLiteral(")");
                break;
            }
        }
    }
    return covered;
}

// The buttons of every page of every tab panel of `window` that a click at their centre does not reach.
QStringList covered_on_every_page(QWidget& window) {
    QStringList covered = covered_buttons(window);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || i == shown) {
                continue;
            }
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& c : covered_buttons(window)) {
                if (!covered.contains(c)) {
                    covered << tabs->tabText(i) + QStringLiteral(": ") + c;
                }
            }
        }
        tabs->setCurrentIndex(shown);
    }
    return covered;
}

// Clicks the window at the centre of `button` as the mouse does, through the window's own hit-testing,
// and gives the title of the modal window that opens (closing it again).
QString click_opens_modal(QWidget& window, QAbstractButton* button) {
    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    const QPoint centre = button->mapTo(&window, button->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    return title;
}

} // namespace

TEST(ToolWindows, EveryButtonTakesTheClickAtItsCentreAndHelpOpensTheHelp) {
    mergix_test::scripted_prompts prompts;
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    int help_buttons = 0;
    for (const launcher_tool& tool : tool_table()) {
        ASSERT_TRUE(tool.make) << tool.name.toStdString();
        std::unique_ptr<QDialog> window(tool.make(settings, nullptr));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << tool.name.toStdString();
        mergix_test::save_window_picture(*window, "shell/tool_buttons_" + tool.name.toStdString() + ".png");

        const QStringList covered = covered_on_every_page(*window);
        EXPECT_TRUE(covered.isEmpty()) << tool.name.toStdString() << ": " << covered.join("; ").toStdString();

        QPushButton* help = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("HELP") && b->isVisible()) {
                help = b;
            }
        }
        const QString title = help_title(tool.name);
        EXPECT_EQ(help != nullptr, !title.isEmpty()) << tool.name.toStdString();
        if (help) {
            ++help_buttons;
            EXPECT_EQ(click_opens_modal(*window, help), title) << tool.name.toStdString();
        }
        window->close();
    }
    EXPECT_EQ(help_buttons, 11);
}

// The open and folder dialogs that the tools' Parts start in the Desktop folder, with their titles.
TEST(ToolWindows, OpenAndFolderDialogsStartInTheDesktopFolder) {
    struct dialog_case {
        const char* tool;
        const char* button;
        const char* caption;
        const char* accept;
    };
    const dialog_case cases[] = {
        {"ups", "Voroza Pages", "Select PDF files to be modified", ""},
        {"single_copy", "Voroza Single Copy", "Select PDF files to be vorozad for Single Copy", ""},
        {"combine", "Select files to combine", "Select PDF files to combine", ""},
        {"page", "Extract PDF", "Select PDF files to insert blank pages", ""},
        {"blank_page", "Add Blank Pages", "Select PDF files to insert blank pages", ""},
        {"pdf_view", "Select PDF", "Select the PDF to view", ""},
        {"variable_data", "Variable Data", "Select Template PDF file", ""},
        {"data_generator", "LIST FOLDER", "Folder Selection", "Selec Folder"},
    };
    mergix_test::scripted_prompts prompts;
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    const std::vector<launcher_tool> tools = tool_table();
    for (const dialog_case& c : cases) {
        const auto tool = std::find_if(tools.begin(), tools.end(),
                                       [&](const launcher_tool& t) { return t.name == c.tool; });
        ASSERT_NE(tool, tools.end()) << c.tool;
        std::unique_ptr<QDialog> window(tool->make(settings, nullptr));
        window->show();
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->text() == QLatin1String(c.button)) {
                button = b;
            }
        }
        ASSERT_NE(button, nullptr) << c.tool;
        prompts.get()->dialogs.clear();
        button->click(); // every dialog answers Cancel
        ASSERT_FALSE(prompts.get()->dialogs.empty()) << c.tool;
        const auto& seen = prompts.get()->dialogs.front();
        EXPECT_EQ(seen.caption, c.caption) << c.tool;
        EXPECT_EQ(seen.accept, c.accept) << c.tool;
        EXPECT_EQ(seen.start, desktop_folder()) << c.tool;
        window->close();
    }
}
