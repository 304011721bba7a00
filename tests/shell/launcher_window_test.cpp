/*
 * Drives the launcher window through its own buttons, unit list, check boxes, QUIT button and Edit
 * menu, with message boxes and questions going to a scripted prompter. The fixture gives each test
 * its own data folder and a tool table in which chosen tools open fake windows that log their
 * making and closing. Opening a tool blocks in a modal loop, so a test first queues a step with
 * then(), clicks the button, and the step runs inside that loop. The step must end the tool
 * window, or the click does not return. State seen in the step and after the click together show
 * what the launcher keeps in its list of open windows.
 */
#include "base/product.h"
#include "base/scripted_prompter.h"
#include "shell/main_menu_window.h"
#include "shell/qt_edit_menu.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// These three texts are compared with the prompter's messages as whole strings, so a change of
// wording or punctuation in the launcher must be made here too.
const QString not_available = QStringLiteral("This tool is not available yet.");
const QString refused_unit = QStringLiteral("Please close all open windows before changing units.");
const QString close_question =
    QStringLiteral("There are Open Windows. Do you wish to close them and logout?");

// A tool window that may refuse to close, as a tool with unsaved work does when its question is declined.
class fake_tool : public QDialog {
public:
    // With `refuses` set, close() leaves the window visible and its modal loop running. The parent
    // owns the window, so it lives no longer than the launcher that asked for it.
    fake_tool(QWidget* parent, bool refuses) : QDialog(parent), refuses_(refuses) {}

protected:
    // Only closing passes through here. reject() hides the dialog without a close event, which is
    // how a test gets rid of a window that refuses.
    void closeEvent(QCloseEvent* event) override {
        if (refuses_) {
            event->ignore();
        } else {
            // The base class turns the close into reject(), which emits finished(); the entry in
            // `closed` depends on that signal.
            QDialog::closeEvent(event);
        }
    }

private:
    bool refuses_;
};

class Launcher : public ::testing::Test {
protected:
    // The folder is named after the running test and emptied first, so preferences left by an
    // earlier run cannot alter the start-up. It is not created again here: a test that needs a
    // file in it makes the folder itself.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string data =
            mergix_test::output_path(std::string("launcher/") + info->name()) + "/mergix";
        std::filesystem::remove_all(data);
        data_dir_.set(QString::fromStdString(data));
        // Tests close their last visible window time after time; with Qt's default, that would ask
        // the shared application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // The launcher's table with fake windows for the tools named in `available`; every window made is
    // recorded, every window closed is recorded by name.
    std::vector<launcher_tool> tools(const QStringList& available, const QStringList& refusing = {}) {
        std::vector<launcher_tool> table = tool_table();
        for (launcher_tool& tool : table) {
            // A tool not named in `available` keeps the factory it has in the real table, so
            // clicking its button would open its real window.
            if (!available.contains(tool.name)) {
                continue;
            }
            // The lambdas below hold their own copy of the name, because `tool` refers to an
            // element of a table that is handed away on return.
            const QString name = tool.name;
            const bool refuses = refusing.contains(name);
            // Captures the fixture, whose lists it writes to. The launcher is a local of the test
            // body, so it and its windows are gone before the fixture is.
            tool.make = [this, name, refuses](program_settings&, QWidget* parent) {
                auto* window = new fake_tool(parent, refuses);
                made << name;
                QObject::connect(window, &QDialog::finished, [this, name] { closed << name; });
                return window;
            };
        }
        return table;
    }

    // Runs `step` once the event loop turns, that is inside the modal window that opens next.
    static void then(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

    // Handed to the launcher and read back by the tests: a unit chosen in the window shows up in
    // state.settings.
    session state;
    mergix_test::scripted_prompts prompts_;
    // Taken from prompts_, so it must stay declared after it; members are initialised in the order
    // of declaration.
    scripted_prompter* prompter_ = prompts_.get();
    mergix_test::data_dir_setting data_dir_;
    // Names of fake windows in the order they were made; a tool opened twice appears twice.
    QStringList made;
    // Names in the order the fake windows finished, whether by close() or by reject(). A refused
    // close adds nothing.
    QStringList closed;
};

} // namespace

TEST_F(Launcher, LayoutAndStartUp) {
    main_menu launcher(state, tools({}));
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("Orvane Mergix Utilities"));
    EXPECT_EQ(launcher.menu_panel()->count(), 1);
    EXPECT_EQ(launcher.menu_panel()->tabText(0), QStringLiteral("mergix Utilities"));
    EXPECT_EQ(launcher.unit_menu()->currentText(), QStringLiteral("mm"));

    const struct {
        int index;
        const char* caption;
        int height;
    } buttons[] = {
        {101, "SET DEFAULTS", 50},  {102, "PLAXON FOLD && FUSE", 50},
        {106, "COMBINE", 50},       {107, "PAGE", 50},
        {114, "ADD BLANKS", 50},    {115, "PDF INFO", 50},
        {121, "RESIZE PHOTOS", 50}, {123, "DATA GENERATOR", 50},
        {127, "VARIABLE DATA", 75}, {128, "BLANK PDF", 50},
        {129, "PLAXON", 50},        {130, "PDF VIEW", 50},
        {131, "V CARD", 50},        {132, "UNICODE - TAM", 50},
    };
    // The count closes the gap the loop leaves: a fifteenth button missing from the table above
    // would otherwise go unnoticed.
    EXPECT_EQ(launcher.findChildren<menu_button*>().size(), 14);
    for (const auto& b : buttons) {
        const menu_button* button = launcher.menu(b.index);
        // Fatal, since the next lines dereference the button.
        ASSERT_NE(button, nullptr) << b.index;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
        EXPECT_EQ(button->size(), QSize(150, b.height)) << b.index;
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // An index with no button gives null, which callers must expect.
    EXPECT_EQ(launcher.menu(103), nullptr);

    // Shown before the visibility checks below, because a child widget counts as visible only
    // while its window is shown. Without this the checks for hidden boxes would pass for the wrong
    // reason.
    launcher.show();
    ASSERT_TRUE(launcher.start_up());
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("mergix Utilities - Version : 1.0.0 - 64 Bit"));
    EXPECT_EQ(launcher.menu_panel()->tabText(0), launcher.windowTitle());
    EXPECT_EQ(launcher.copyright_label()->text(), copyright_text());
    EXPECT_EQ(launcher.unit_menu()->count(), 4);
    EXPECT_EQ(launcher.unit_menu()->itemText(3), QStringLiteral("pt"));
    EXPECT_EQ(launcher.unit_menu()->currentText(), QStringLiteral("mm"));
    EXPECT_EQ(state.settings.pref_unit, QStringLiteral("mm"));
    EXPECT_FALSE(launcher.view_vorozad_pdf()->isVisible());
    EXPECT_FALSE(launcher.ignore_bookmarks()->isVisible());
    EXPECT_TRUE(launcher.PushButton1()->font().bold());
    EXPECT_EQ(launcher.PushButton1()->text(), QStringLiteral("QUIT"));
    for (const auto& b : buttons) {
        EXPECT_TRUE(launcher.menu(b.index)->isVisible());
    }
    EXPECT_TRUE(prompter_->messages.isEmpty());
    launcher.close();
}

TEST_F(Launcher, StartUpTakesTheUnitOfPrefTxt) {
    main_menu launcher(state, tools({}));
    // SetUp removed the folder, and opening a file for writing does not create its parent.
    std::filesystem::create_directories(qgetenv("MERGIX_DATA_DIR").toStdString());
    QFile pref(QString::fromUtf8(qgetenv("MERGIX_DATA_DIR")) + QStringLiteral("/pref.txt"));
    ASSERT_TRUE(pref.open(QIODevice::WriteOnly));
    // Entries are parted by '|' and a key from its value by '~': this text gives the unit "cm" and
    // a ticked ignore_bookmarks.
    pref.write("pref_unit~cm|ignore_bookmarks~1");
    // Closing flushes the buffered text to disk, so that start_up() finds the whole of it.
    pref.close();
    ASSERT_TRUE(launcher.start_up());
    EXPECT_EQ(state.settings.pref_unit, QStringLiteral("cm"));
    EXPECT_EQ(launcher.unit_menu()->currentText(), QStringLiteral("cm"));
    EXPECT_TRUE(launcher.ignore_bookmarks()->isChecked());
}

TEST_F(Launcher, StartUpShowsWhatItCouldNotRead) {
    main_menu launcher(state, tools({}));
    const std::string data = qgetenv("MERGIX_DATA_DIR").toStdString();
    std::filesystem::create_directories(data + "/defaults.txt"); // a folder in the file's place
    // An unreadable file is reported but does not stop the start: the result is still true.
    ASSERT_TRUE(launcher.start_up());
    EXPECT_EQ(prompter_->messages, QStringList{QStringLiteral("Unable to open defaults folder")});
}

TEST_F(Launcher, ToolsNotYetAvailableSaySo) {
    std::vector<launcher_tool> table = tools({});
    for (launcher_tool& tool : table) {
        if (tool.index == 115) {
            // An empty function, which the launcher has to test for before calling. No window
            // opens, so the click returns at once and needs no queued step.
            tool.make = {}; // a tool without its window
        }
    }
    main_menu launcher(state, table);
    ASSERT_TRUE(launcher.start_up());
    launcher.menu(115)->click();
    EXPECT_EQ(prompter_->messages, QStringList{not_available});
    EXPECT_TRUE(launcher.open_windows().isEmpty());
}

TEST_F(Launcher, LandedToolsOpenTheirOwnWindows) {
    main_menu launcher(state, tool_table());
    ASSERT_TRUE(launcher.start_up());
    for (const auto& [index, name] : {
             std::pair{101, QStringLiteral("defaults")},
             std::pair{127, QStringLiteral("variable_data")},
             std::pair{123, QStringLiteral("data_generator")},
             std::pair{131, QStringLiteral("vcard")},
             std::pair{102, QStringLiteral("ups")},
         }) {
        bool seen = false;
        // Capturing the locals by reference holds because click() below does not return until the
        // step has closed the window. The name is copied under its own name because a structured
        // binding cannot be captured by reference in every language standard.
        then([&, name = name] {
            QDialog* window = launcher.open_tool(name);
            // A fatal check inside a lambda leaves only the lambda, so `seen` stays false and the
            // check after the click fails as well.
            ASSERT_NE(window, nullptr) << name.toStdString();
            seen = window->isVisible() && launcher.open_windows() == QStringList{name};
            window->close();
        });
        launcher.menu(index)->click();
        EXPECT_TRUE(seen) << name.toStdString();
        EXPECT_TRUE(launcher.open_windows().isEmpty());
        // Looks only for this one message, as these are real tool windows and not fakes.
        EXPECT_FALSE(prompter_->messages.contains(not_available));
    }
}

TEST_F(Launcher, EachToolOpensModallyAndAtMostOnce) {
    main_menu launcher(state, tools({QStringLiteral("pdf_info"), QStringLiteral("combine")}));
    ASSERT_TRUE(launcher.start_up());
    // Queued before the click: the timer can fire only once the modal loop turns, when the window
    // is already open.
    then([&] {
        EXPECT_EQ(launcher.open_windows(), QStringList{QStringLiteral("pdf_info")});
        QDialog* window = launcher.open_tool(QStringLiteral("pdf_info"));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isModal());
        EXPECT_TRUE(window->isVisible());
        launcher.menu(115)->click(); // already open: nothing happens
        EXPECT_EQ(made, QStringList{QStringLiteral("pdf_info")});
        EXPECT_EQ(launcher.open_windows(), QStringList{QStringLiteral("pdf_info")});
        window->close();
    });
    launcher.menu(115)->click();
    EXPECT_TRUE(launcher.open_windows().isEmpty());
    // A closed tool is no longer found by name, so the launcher hands out no pointer to a finished
    // window.
    EXPECT_EQ(launcher.open_tool(QStringLiteral("pdf_info")), nullptr);
    EXPECT_TRUE(prompter_->messages.isEmpty());

    // Once closed, the tool opens again, as a new window.
    then([&] {
        EXPECT_EQ(launcher.open_windows(), QStringList{QStringLiteral("pdf_info")});
        launcher.open_tool(QStringLiteral("pdf_info"))->close();
    });
    launcher.menu(115)->click();
    EXPECT_EQ(made, (QStringList{QStringLiteral("pdf_info"), QStringLiteral("pdf_info")}));

    then([&] {
        EXPECT_EQ(launcher.open_windows(), QStringList{QStringLiteral("combine")});
        launcher.open_tool(QStringLiteral("combine"))->close();
    });
    launcher.menu(106)->click();
    EXPECT_TRUE(launcher.open_windows().isEmpty());
}

TEST_F(Launcher, UnitChangesOnlyWhileNoToolIsOpen) {
    main_menu launcher(state, tools({QStringLiteral("ups")}));
    ASSERT_TRUE(launcher.start_up());
    QComboBox* units = launcher.unit_menu();

    // setCurrentIndex() emits the same change signal as a choice by the user, so the launcher's
    // own handler runs.
    units->setCurrentIndex(units->findText(QStringLiteral("in")));
    EXPECT_EQ(state.settings.pref_unit, QStringLiteral("in"));
    EXPECT_TRUE(prompter_->messages.isEmpty());

    // With a tool open, "pt" is refused: one message, the setting stays "in", and the list itself
    // goes back to "in" so that it does not show a unit that is not in force.
    then([&] {
        units->setCurrentIndex(units->findText(QStringLiteral("pt")));
        EXPECT_EQ(prompter_->messages, QStringList{refused_unit});
        EXPECT_EQ(state.settings.pref_unit, QStringLiteral("in"));
        EXPECT_EQ(units->currentText(), QStringLiteral("in"));
        launcher.open_tool(QStringLiteral("ups"))->close();
    });
    launcher.menu(102)->click();

    units->setCurrentIndex(units->findText(QStringLiteral("pt")));
    EXPECT_EQ(state.settings.pref_unit, QStringLiteral("pt"));
    // Still the one refusal from before. Neither putting the list back nor the later, accepted
    // change may add a message.
    EXPECT_EQ(prompter_->messages.size(), 1);
}

TEST_F(Launcher, ViewOptionFollowsEitherCheckBox) {
    main_menu launcher(state, tools({}));
    // The last click decides, rather than either box being ticked: the first box on gives true,
    // the second on gives true, the second off gives false, though the first was never clicked
    // off.
    launcher.ignore_bookmarks()->click();
    EXPECT_TRUE(state.settings.view_vorozad);
    launcher.view_vorozad_pdf()->click();
    EXPECT_TRUE(state.settings.view_vorozad);
    launcher.view_vorozad_pdf()->click();
    EXPECT_FALSE(state.settings.view_vorozad);
}

TEST_F(Launcher, QuitWithNoToolOpenAsksNothing) {
    main_menu launcher(state, tools({}));
    ASSERT_TRUE(launcher.start_up());
    launcher.show();
    launcher.PushButton1()->click();
    EXPECT_FALSE(launcher.isVisible());
    EXPECT_TRUE(prompter_->messages.isEmpty());
}

TEST_F(Launcher, CloseCheckClosesTheNewestToolFirst) {
    main_menu launcher(state, tools({QStringLiteral("defaults"), QStringLiteral("ups")}));
    ASSERT_TRUE(launcher.start_up());
    launcher.show();
    // A tool that opens another tool of the launcher, so that two are listed.
    then([&] {
        then([&] {
            EXPECT_EQ(launcher.open_windows(),
                      (QStringList{QStringLiteral("defaults"), QStringLiteral("ups")}));

            // No: everything stays as it is.
            prompter_->yes_no_answers = {false};
            // True here means that the launcher has to stay open, because the question was
            // answered no.
            EXPECT_TRUE(launcher.close_app());
            EXPECT_EQ(prompter_->messages, QStringList{close_question});
            EXPECT_TRUE(closed.isEmpty());
            launcher.close(); // the close box asks the same
            EXPECT_TRUE(launcher.isVisible());
            EXPECT_EQ(launcher.open_windows().size(), 2);

            // Yes on QUIT: the tools close, newest first, then the launcher.
            prompter_->yes_no_answers = {true};
            launcher.PushButton1()->click();
            // Both windows close while this step is still running inside their nested loops. The
            // loops end only after it returns, first that of "ups" and then that of "defaults".
            EXPECT_EQ(closed, (QStringList{QStringLiteral("ups"), QStringLiteral("defaults")}));
            EXPECT_TRUE(launcher.open_windows().isEmpty());
            EXPECT_FALSE(launcher.isVisible());
        });
        launcher.menu(102)->click();
    });
    // Starts the chain: this click opens "defaults", whose step clicks 102 and opens "ups", whose
    // step does the checks.
    launcher.menu(101)->click();
    // One question each for close_app(), the close box and QUIT; two open tools still make a
    // single question.
    EXPECT_EQ(prompter_->messages, (QStringList{close_question, close_question, close_question}));
    EXPECT_TRUE(launcher.open_windows().isEmpty());
}

TEST_F(Launcher, AToolThatStaysOpenKeepsTheLauncherOpen) {
    main_menu launcher(state, tools({QStringLiteral("variable_data")}, {QStringLiteral("variable_data")}));
    ASSERT_TRUE(launcher.start_up());
    launcher.show();
    then([&] {
        prompter_->yes_no_answers = {true};
        // The question is answered yes, but the fake ignores its close event, so the launcher must
        // give up its own closing and keep the tool listed.
        launcher.PushButton1()->click();
        EXPECT_TRUE(launcher.isVisible());
        EXPECT_EQ(launcher.open_windows(), QStringList{QStringLiteral("variable_data")});
        // Ends the modal loop without a close event; close() would be refused again and the click
        // below would never return.
        launcher.open_tool(QStringLiteral("variable_data"))->reject();
    });
    launcher.menu(127)->click();
    EXPECT_TRUE(launcher.open_windows().isEmpty());
    EXPECT_TRUE(launcher.isVisible());
    launcher.PushButton1()->click();
    EXPECT_FALSE(launcher.isVisible());
}

// Escape, as the keyboard sends it, closes no tool window and leaves its lists and fields as they were; the
// close box still closes it.
TEST_F(Launcher, EscapeLeavesEveryToolWindowOpenWithItsLists) {
    main_menu launcher(state, tool_table());
    ASSERT_TRUE(launcher.start_up());
    // What the user has put into the window: every field's text and every list's cells.
    const auto contents = [](QWidget* window) {
        QStringList all;
        for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
            all << field->text();
        }
        for (const QTableWidget* list : window->findChildren<QTableWidget*>()) {
            // The row count goes in as well, so an added or lost empty row shows. A list of one
            // row and two columns gives "1", "kept.pdf" and an empty text.
            all << QString::number(list->rowCount());
            for (int row = 0; row < list->rowCount(); ++row) {
                for (int column = 0; column < list->columnCount(); ++column) {
                    // A cell that was never filled has no item and is recorded as empty text.
                    all << (list->item(row, column) ? list->item(row, column)->text() : QString());
                }
            }
        }
        return all;
    };
    for (const launcher_tool& tool : tool_table()) {
        if (!tool.make) {
            continue;
        }
        SCOPED_TRACE(tool.name.toStdString());
        bool checked = false;
        then([&] {
            // Turns null if Escape gets the window deleted, so the check below can fail cleanly
            // instead of reading a dead object.
            const QPointer<QDialog> window = launcher.open_tool(tool.name);
            ASSERT_NE(window, nullptr);
            for (QTableWidget* list : window->findChildren<QTableWidget*>()) {
                // A list without columns has no cell to put the item in.
                if (list->columnCount() > 0) {
                    // The row must exist before setItem(), which then takes ownership of the item.
                    list->setRowCount(list->rowCount() + 1);
                    list->setItem(list->rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("kept.pdf")));
                }
            }
            const QStringList before = contents(window);
            // Sent to the native window rather than to a widget, so Qt routes the key to the focus
            // widget and through shortcuts as it does for real typing.
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            // Carries out pending deleteLater() calls now, so that a window Escape had only marked
            // for deletion is already gone when the pointer is tested.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(contents(window), before);
            window->grab().save(QString::fromStdString(
                mergix_test::output_path("escape_" + tool.name.toStdString() + ".png")));
            prompter_->yes_no_answers = {true}; // "Quit without saving changes ?" where a tool asks it
            window->windowHandle()->close();
            checked = !window->isVisible();
            if (window->isVisible()) {
                window->hide(); // ends its modal loop all the same
            }
        });
        launcher.menu(tool.index)->click();
        // A tool that asked nothing leaves its answer unused; it must not serve the next tool in
        // the loop.
        prompter_->yes_no_answers.clear();
        EXPECT_TRUE(checked);
        EXPECT_TRUE(launcher.open_windows().isEmpty());
    }
}

TEST_F(Launcher, EditMenu) {
    main_menu launcher(state, tools({}));
    edit_menu* edit = launcher.EditMenu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title(), QStringLiteral("&Edit"));
    QStringList entries;
    for (QAction* action : edit->actions()) {
        // Builds one text of name, caption and shortcut, such as "EditCut=Cu&t=Ctrl+X". A
        // separator shows "-" and an entry without a shortcut ends in "=". Comparing the whole
        // list checks the order too.
        entries << action->objectName() + QLatin1Char('=') +
                       (action->isSeparator() ? QStringLiteral("-") : action->text()) + QLatin1Char('=') +
                       action->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(entries, (QStringList{
                           QStringLiteral("EditUndo=&Undo=Ctrl+Z"),
                           QStringLiteral("UntitledMenu1=-="),
                           QStringLiteral("EditCut=Cu&t=Ctrl+X"),
                           QStringLiteral("EditCopy=&Copy=Ctrl+C"),
                           QStringLiteral("EditPaste=&Paste=Ctrl+V"),
                           QStringLiteral("EditClear=&Delete="),
                           QStringLiteral("UntitledMenu0=-="),
                           QStringLiteral("EditSelectAll=Select &All=Ctrl+A"),
                       }));

    // The launcher holds no text control: with its focus every command is disabled.
    launcher.show();
    launcher.activateWindow();
    edit->update_items();
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditClear", "EditSelectAll"}) {
        EXPECT_FALSE(edit->item(QString::fromLatin1(name))->isEnabled()) << name;
    }

    // On a focused text field the commands act on it. Choosing an item opens the menu first, which
    // brings the items up to date.
    auto choose = [edit](const char* name) {
        // Without the update an item could still be disabled from an earlier state, and trigger()
        // does nothing on a disabled action.
        edit->update_items();
        edit->item(QString::fromLatin1(name))->trigger();
    };
    QLineEdit field;
    field.setText(QStringLiteral("Job 42"));
    field.show();
    field.activateWindow();
    field.setFocus();
    // The commands act on the focused widget, and a field has the application's focus only once
    // its window is active. Both checks are fatal because the rest would have nothing to act on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    ASSERT_EQ(QApplication::focusWidget(), &field);
    edit->update_items();
    EXPECT_TRUE(edit->item(QStringLiteral("EditSelectAll"))->isEnabled());
    // setText() leaves nothing selected, so there is text to select but none to copy.
    EXPECT_FALSE(edit->item(QStringLiteral("EditCopy"))->isEnabled());
    choose("EditSelectAll");
    EXPECT_EQ(field.selectedText(), QStringLiteral("Job 42"));
    edit->update_items();
    EXPECT_TRUE(edit->item(QStringLiteral("EditCut"))->isEnabled());
    choose("EditCut");
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Job 42"));
    choose("EditPaste");
    choose("EditPaste");
    EXPECT_EQ(field.text(), QStringLiteral("Job 42Job 42"));
    // Takes back the second paste only, leaving one "Job 42".
    choose("EditUndo");
    EXPECT_EQ(field.text(), QStringLiteral("Job 42"));
    // Four characters from the start are "Job " with its space, so "42" is left.
    field.setSelection(0, 4);
    choose("EditClear");
    EXPECT_EQ(field.text(), QStringLiteral("42"));

    // A read-only field with all its text selected may be copied from but not changed, so the
    // selection alone must not enable Cut.
    field.setReadOnly(true);
    field.selectAll();
    edit->update_items();
    EXPECT_TRUE(edit->item(QStringLiteral("EditCopy"))->isEnabled());
    EXPECT_FALSE(edit->item(QStringLiteral("EditCut"))->isEnabled());
    EXPECT_FALSE(edit->item(QStringLiteral("EditPaste"))->isEnabled());
    launcher.close();
}
