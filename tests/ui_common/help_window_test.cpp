// The ten help windows: their frame and footer, the form of their texts, and one window of a kind at a
// time, new and at the top of its text each time HELP opens it.
#include "base/product.h"
#include "support/test_paths.h"
#include "ui/common/help_window.h"
#include "ui/common/tool_window.h"
#include "ui_common_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace mergix;
using mergix_test::ui_common_test;

namespace {

// What one help window must show. The name serves both as the expected object name and as the file
// name of the saved picture; text_top is the y position of the text box.
struct help_case {
    help_kind kind;
    const char* name;
    const char* title;
    int text_top;
    int uses;   // numbered items under "USES :"
    int how_to; // numbered items under "HOW TO"
};

const help_case help_cases[] = {
    {help_kind::page, "help_page", "PAGES - Help", 14, 3, 3},
    {help_kind::data_generator, "help_data_generator", "DATA GENERATOR - Help", 14, 3, 13},
    {help_kind::single, "help_single", "SINGLE COPY - Help", 14, 2, 13},
    {help_kind::ups, "help_ups", "MULTIPLE COPIES - Help", 20, 2, 15},
    {help_kind::blank, "help_blank", "BLANK PAGE - Help", 14, 1, 3},
    {help_kind::combine, "help_combine", "COMBINE - Help", 14, 5, 7},
    {help_kind::pdf_info, "help_pdf_info", "HELP PDF INFO - Help", 14, 2, 3},
    {help_kind::defaults, "help_defaults", "DEFAULTS - Help", 14, 1, 11},
    {help_kind::variable_data, "help_variable_data", "VARIABLE DATA - Help", 14, 2, 12},
    {help_kind::blank_pdf, "help_blank_pdf", "BLANK PDF - Help", 14, 1, 4},
};

// What is wrong with the form of a help text: the two headings, each followed by a blank line and its
// items numbered from 1, a blank line after every item, continuation lines indented under the words,
// short lines without tabs or trailing blanks, and no line end after the last item.
QStringList form_problems(const QString& text, int uses, int how_to) {
    // Problems are collected instead of stopping at the first, so one run shows them together. An
    // empty list means the text has the right form.
    QStringList problems;
    if (text.endsWith('\n')) {
        problems << "ends with a line end";
    }
    if (text.contains('\r') || text.contains('\t')) {
        problems << "holds a carriage return or a tab";
    }
    const QStringList lines = text.split('\n');
    if (lines.size() < 3 || lines[0] != "USES :" || !lines[1].isEmpty()) {
        return problems << "does not open with \"USES :\" and a blank line";
    }
    // Numbers are right-aligned in two columns, as " 1. " or "12. ", and the words begin in the
    // fifth. Continuation lines therefore need four blanks.
    static const QRegularExpression item_line(QStringLiteral("^( \\d|\\d\\d)\\. \\S"));
    QList<int> counts;
    int expected = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.size() > 87) {
            problems << where + "longer than 87 characters";
        }
        if (line.endsWith(' ')) {
            problems << where + "ends with a blank";
        }
        if (line == "USES :" || line == "HOW TO") {
            // The first line needs no blank before it. The size test stands before lines[i + 1] so
            // that a heading on the last line is reported and not read past the end.
            if ((i > 0 && !lines[i - 1].isEmpty()) || i + 1 >= lines.size() || !lines[i + 1].isEmpty()) {
                problems << where + "heading without blank lines around it";
            }
            // Each heading opens a new count and starts the numbering at 1 again.
            counts << 0;
            expected = 1;
        } else if (item_line.match(line).hasMatch()) {
            // The first three characters hold the number and its point; trimming makes " 1." into
            // "1.".
            if (line.left(3).trimmed() != QStringLiteral("%1.").arg(expected)) {
                problems << where + "item out of order";
            }
            if (!lines[i - 1].isEmpty()) {
                problems << where + "item without a blank line before it";
            }
            ++counts.last();
            // Moves on after a wrong number too, so an item is judged by its place: for 1, 3, 3
            // the second item is reported and the third passes.
            ++expected;
        } else if (!line.isEmpty() && !line.startsWith(QLatin1String("    "))) {
            problems << where + "neither a heading, an item nor an indented line";
        }
    }
    // Compares the number of headings as well as the items under each, as an extra or absent
    // heading changes the length of the list.
    if (counts != QList<int>{uses, how_to}) {
        problems
            << QStringLiteral("headings and items: %1 USES and %2 HOW TO expected").arg(uses).arg(how_to);
    }
    return problems;
}

// Counts the help windows that exist, hidden ones included, so a window closed but not yet deleted
// still shows up here.
int help_windows() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        count += qobject_cast<help_window*>(widget) != nullptr;
    }
    return count;
}

// Closing the modal window ends the event loop that the click on HELP is waiting in. Does nothing
// when no modal window is open.
void close_modal() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
    }
}

} // namespace

TEST_F(ui_common_test, TheTenHelpWindows) {
    for (const help_case& c : help_cases) {
        SCOPED_TRACE(c.name);
        help_window* w = help_instance(c.kind);
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.title);
        // Equal minimum and maximum sizes keep the window from being resized.
        EXPECT_EQ(w->minimumSize(), QSize(600, 400));
        EXPECT_EQ(w->maximumSize(), QSize(600, 400));
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

        QPlainTextEdit* text = w->TextArea1;
        EXPECT_EQ(text->geometry(), QRect(20, c.text_top, 560, 366));
        EXPECT_EQ(text->toPlainText(), help_text(c.kind));
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(text->tabChangesFocus());
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(form_problems(text->toPlainText(), c.uses, c.how_to), QStringList());

        // The label ends at 439 + 141 = 580, the same right edge as the text box, 20 + 560.
        EXPECT_EQ(w->copyright_label->geometry(), QRect(439, 380, 141, 20));
        EXPECT_EQ(w->copyright_label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(w->copyright_label->text(), copyright_text());

        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Real key presses, to show that neither letters, a tab nor Delete can change the text.
        QTest::keyClicks(text, "typed\t");
        QTest::keyClick(text, Qt::Key_Delete);
        EXPECT_EQ(text->toPlainText(), help_text(c.kind));
        EXPECT_TRUE(
            w->grab().save(QString::fromStdString(mergix_test::output_path(std::string(c.name) + ".png"))));
        close_help(c.kind);
        // Carries out pending deferred deletions at once, since no event loop runs here to do it;
        // the count after the loop expects no window to remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(help_windows(), 0);
}

// Tries the checker itself: a well-formed sample must give no problems, and each damaged copy must
// give the problem named beside it.
TEST_F(ui_common_test, FormOfAHelpTextIsChecked) {
    const QString good = "USES :\n\n 1. One use,\n    on two lines.\n\nHOW TO\n\n 1. A step.\n\n 2. Another.";
    EXPECT_EQ(form_problems(good, 1, 2), QStringList());
    const struct {
        QString text;
        QString problem;
    } bad[] = {
        {good + "\n", "ends with a line end"},
        {QString(good).replace("A step.", "A\tstep."), "holds a carriage return or a tab"},
        {QString(good).replace("on two", "on " + QString(90, 'x')), "line 4: longer than 87 characters"},
        {QString(good).replace("\n\n 2.", "\n 2."), "line 9: item without a blank line before it"},
        {QString(good).replace(" 2. Another", " 3. Another"), "line 10: item out of order"},
        {QString(good).replace("    on two", "on two"),
         "line 4: neither a heading, an item nor an indented line"},
    };
    for (const auto& b : bad) {
        EXPECT_TRUE(form_problems(b.text, 1, 2).contains(b.problem)) << b.problem.toStdString();
    }
    // The sample has two steps, so expecting three must fail though its layout is right.
    EXPECT_FALSE(form_problems(good, 1, 3).isEmpty());
}

TEST_F(ui_common_test, HelpOpensANewWindowAtTheTopEachTime) {
    tool_window tool(settings);
    auto* help = new QPushButton("HELP", &tool);
    tool.set_help(help_kind::ups, help);
    // A QPointer turns null when its window is deleted. first_shown records separately that there
    // was a window, since a null pointer alone could also mean that none opened.
    QPointer<help_window> first;
    bool first_shown = false;
    // Set before the click, which blocks while the help window is open; the timer fires inside
    // that wait.
    QTimer::singleShot(0, [&] {
        first = qobject_cast<help_window*>(QApplication::activeModalWidget());
        first_shown = first != nullptr;
        if (first) {
            EXPECT_EQ(help_instance(help_kind::ups), first);
            EXPECT_EQ(first->parentWidget(), &tool);
            QScrollBar* bar = first->TextArea1->verticalScrollBar();
            // The text must be longer than its box. Otherwise the scroll position would be 0 in
            // any case, and the check on the second window would prove nothing.
            EXPECT_GT(bar->maximum(), 0);
            // Left at the bottom on purpose, so that a position carried over to the second window
            // would be noticed.
            bar->setValue(bar->maximum());
        }
        close_modal();
    });
    help->click();
    EXPECT_TRUE(first_shown);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(help_windows(), 0);

    int shown = 0;
    QTimer::singleShot(0, [&] {
        auto* second = qobject_cast<help_window*>(QApplication::activeModalWidget());
        if (second) {
            ++shown;
            EXPECT_EQ(help_windows(), 1);
            EXPECT_EQ(second->windowTitle(), "MULTIPLE COPIES - Help");
            EXPECT_EQ(second->TextArea1->verticalScrollBar()->value(), 0);
            EXPECT_EQ(second->TextArea1->textCursor().position(), 0);
        }
        close_modal();
    });
    help->click();
    // The checks in the timer are skipped if no help window is found; this count shows that they
    // ran.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(help_windows(), 0);
    EXPECT_TRUE(prompter->messages.isEmpty());
}
