// The page tool, blank-page and blank-PDF windows driven through their own controls: places, opening state,
// interlocks, a drop or a click that runs the job to its output, the messages the user reads, the file the
// view step opens, and a picture of each window.
#include "page_tools_fixture.h"
#include "pagetools/blank_page_tool.h"
#include "pagetools/blank_page_window.h"
#include "pagetools/blank_pdf_window.h"
#include "pagetools/page_tool.h"
#include "pagetools/page_tool_window.h"
#include "pagetools/split.h"
#include "shell/tool_table.h"
#include "support/window_click.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/help_texts.h"
#include "ui/common/measure_widget.h"
#include "ui/common/page_list_widget.h"
#include "ui/common/tool_run.h"
#include "ui_common/ui_common_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <fstream>

using namespace mergix;
using namespace pagetools_test;
using mergix_test::ui_common_test;

namespace {

// Drives the three windows through their public controls and checks what comes out. Each test but
// the launcher one builds a window on the stack from the fixture's settings, shows it, and then
// clicks, types or drops files as a user would. Dialog answers are queued in the prompter before
// the action that asks for them. run_to_end covers the jobs that really start. Afterwards the
// tests read the prompter's messages, the output PDFs and, where it matters, the files the view
// step opened. The steps within a test build on the state left by the ones before, so their order
// counts.
void drop(QWidget* target, const QStringList& files) {
    // The events keep only a pointer to this stack object, so they go out with sendEvent, which
    // returns once they are handled; a posted event would outlive it.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files) {
        urls << QUrl::fromLocalFile(f);
    }
    mime.setUrls(urls);
    // The enter goes first, as in a real drag. Whether the target accepted it is not looked at:
    // the drop is delivered either way.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

// The control's box in its window's coordinates.
QRect in_window(QWidget* w) {
    // Mapping the control's own corner makes the box independent of where the window stands on the
    // screen and of how deeply the control is nested.
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The result of save() is not checked, so a picture that cannot be written fails no test.
void save_picture(QWidget& window, const std::string& name) {
    window.grab().save(q(mergix_test::output_path(name)));
}

// For the length of a test this fixture puts its own output viewer in place of the installed one,
// so that the view step adds to a list instead of opening a program.
class page_tools_window_test : public ui_common_test {
protected:
    // In the order of the calls, over all runs of one test.
    QStringList viewed;
    output_viewer previous;
    void SetUp() override {
        ui_common_test::SetUp();
        clean_test_folder();
        previous = install_output_viewer([this](const QString& f) { viewed << f; });
    }
    // The installed viewer captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { install_output_viewer(previous); }

    // Starts the window's job by `act` and waits for its end.
    static void run_to_end(tool_run* run, const std::function<void()>& act) {
        // wait() counts only signals that come after it has begun, so `act` must leave the job
        // still running: one that finished inside `act` would time out here after 20 seconds.
        QSignalSpy finished(run, &tool_run::finished);
        act();
        // A failed ASSERT leaves only this helper; the calling test goes on to its next check.
        ASSERT_TRUE(finished.wait(20000));
    }
};

} // namespace

TEST_F(page_tools_window_test, LauncherRowsOpenTheThreeWindows) {
    int found = 0;
    for (const launcher_tool& tool : tool_table()) {
        QDialog* window = nullptr;
        if (tool.name == "page" || tool.name == "blank_page" || tool.name == "blank_pdf") {
            // Ends the test before an empty maker would be called.
            ASSERT_TRUE(tool.make) << tool.name.toStdString();
            window = tool.make(settings, nullptr);
            ++found;
        }
        if (tool.name == "page") {
            EXPECT_NE(qobject_cast<page_tool_window*>(window), nullptr);
        }
        if (tool.name == "blank_page") {
            EXPECT_NE(qobject_cast<blank_page_window*>(window), nullptr);
        }
        if (tool.name == "blank_pdf") {
            EXPECT_NE(qobject_cast<blank_pdf_window*>(window), nullptr);
        }
        // The window was made without a parent, so nothing else deletes it. For the other tools
        // the pointer is null and this does nothing.
        delete window;
    }
    // The loop alone would pass if a row were missing from the table; the count catches that, and
    // a doubled row too.
    EXPECT_EQ(found, 3);
}

TEST_F(page_tools_window_test, PageToolPlacesOpeningStateAndInterlocks) {
    page_tool_window w(settings);
    // A child's isVisible() is false until its window is shown, so the visibility checks below
    // need this.
    w.show();
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "Document Pages");
    EXPECT_EQ(in_window(w.TabPanel1), QRect(50, 29, 800, 525));
    EXPECT_EQ(in_window(w.action_button), QRect(252, 372, 396, 78));
    // The bar lies within the button's box: 263 to 637 inside 252 to 648 across, and 425 to 445
    // inside 372 to 450 down.
    EXPECT_EQ(in_window(w.progress), QRect(263, 425, 374, 20));
    EXPECT_EQ(in_window(w.pdf_file), QRect(349, 340, 299, 22));
    EXPECT_EQ(in_window(w.ex_pages), QRect(252, 242, 396, 22));
    EXPECT_EQ(in_window(w.Label13), QRect(70, 268, 760, 20));
    EXPECT_EQ(in_window(w.even_odd[1]), QRect(271, 160, 92, 20));
    EXPECT_EQ(in_window(w.even_odd[6]), QRect(498, 195, 128, 20));
    EXPECT_EQ(in_window(w.inter_pages), QRect(577, 214, 39, 22));
    EXPECT_EQ(in_window(w.help_button), QRect(785, 19, 50, 20));
    EXPECT_EQ(in_window(w.copyright_label), QRect(705, 560, 141, 20));

    EXPECT_TRUE(w.even_odd[0]->isChecked());
    EXPECT_EQ(w.ex_index(), 0);
    EXPECT_TRUE(w.ex_pages->isVisible());
    EXPECT_EQ(w.Label13->text(), "e.g. 1,5-7,10");
    EXPECT_FALSE(w.progress->isVisible());
    EXPECT_FALSE(w.pdf_file->isEnabled());
    EXPECT_FALSE(w.even_odd[7]->isVisible());
    EXPECT_FALSE(w.even_odd[8]->isVisible());
    // Button text is read back raw: "&&" is Qt's way of writing one "&" that is no shortcut mark.
    EXPECT_EQ(w.even_odd[8]->text(), "Separate B&&W and Color Pages");
    // The help describes the options the window shows, and none it keeps hidden.
    const QString help = help_text(help_kind::page);
    for (QRadioButton* option : w.even_odd) {
        const QString caption = option->text().replace("&&", "&");
        // Checked both ways: a shown caption must be in the help and a hidden one must not. The
        // quotes around it keep a caption from matching as a mere part of a longer one.
        EXPECT_EQ(help.contains('"' + caption + '"', Qt::CaseInsensitive), option->isVisible())
            << caption.toStdString();
    }
    save_picture(w, "page_tool_window.png");

    w.even_odd[4]->click();
    EXPECT_TRUE(w.sec_label->isVisible());
    EXPECT_EQ(w.inter_pages->text(), "2");
    EXPECT_TRUE(w.last_page->isVisible());
    EXPECT_FALSE(w.ex_pages->isVisible());
    // The first click disables the page count field and the second gives it back.
    w.last_page->click();
    EXPECT_FALSE(w.inter_pages->isEnabled());
    w.last_page->click();
    EXPECT_TRUE(w.inter_pages->isEnabled());

    // Typed while option 4 keeps the field hidden, so that the empty text expected after the
    // switch to option 0 shows nothing left over.
    QTest::keyClicks(w.ex_pages, "7");
    w.even_odd[0]->click();
    EXPECT_TRUE(w.back->isVisible());
    EXPECT_FALSE(w.back->isChecked());
    EXPECT_FALSE(w.sec_label->isVisible());
    EXPECT_TRUE(w.ex_pages->text().isEmpty());
    // One letter stands for a whole entry: "e" becomes "O,E", and "p" then replaces that with "PL"
    // instead of adding to it.
    QTest::keyClicks(w.ex_pages, "e");
    EXPECT_EQ(w.ex_pages->text(), "O,E");
    QTest::keyClicks(w.ex_pages, "p");
    EXPECT_EQ(w.ex_pages->text(), "PL");

    w.even_odd[6]->click();
    EXPECT_TRUE(w.ex_pages->text().isEmpty());
    EXPECT_TRUE(w.Label13->text().startsWith("30 (Split into 30 page files)"));
    EXPECT_FALSE(w.back->isVisible());
}

TEST_F(page_tools_window_test, PageToolRunsEachOptionFromItsControls) {
    const std::string a = pdftest::labels_pdf("a.pdf", 4);
    const std::string b = pdftest::labels_pdf("b.pdf", 6);
    settings.view_vorozad = true;
    page_tool_window w(settings);
    w.show();

    w.even_odd[1]->click();
    run_to_end(w.run(), [&] { drop(w.action_button, {q(a), q(b)}); });
    EXPECT_EQ(prompter->messages,
              (QStringList{"a.pdf created with even pages.", "b.pdf created with even pages."}));
    EXPECT_EQ(page_labels(mergix_test::output_path("b_Even.pdf")), "2,4,6");
    // Both files are told, but only the output of the last one is opened.
    EXPECT_EQ(viewed, QStringList{q(mergix_test::output_path("b_Even.pdf"))});
    EXPECT_EQ(w.action_button->text(), "Extract PDF");

    prompter->messages.clear();
    w.even_odd[0]->click();
    // Read in its order the text gives 3,2,1,4. With `back` clicked the output is 3,4,1,2: the
    // second and fourth pages have changed places, the first and third have not.
    QTest::keyClicks(w.ex_pages, "3-1,4");
    w.back->click();
    // Queued before the click, which asks for the input files.
    prompter->open_answers.push_back({q(b)});
    run_to_end(w.run(), [&] { w.action_button->click(); });
    EXPECT_EQ(prompter->messages, QStringList{"b.pdf created with selected pages."});
    EXPECT_EQ(page_labels(mergix_test::output_path("b_Selected.pdf")), "3,4,1,2");

    prompter->messages.clear();
    w.even_odd[6]->click();
    // "S2" deals the pages out in turn to two files: of six pages, 1,3,5 go to the first and 2,4,6
    // to the second.
    QTest::keyClicks(w.ex_pages, "S2");
    run_to_end(w.run(), [&] { drop(w.action_button, {q(b)}); });
    EXPECT_EQ(prompter->messages,
              QStringList{"b.pdf split and saved as separated PDFs in a folder named 'Pages from b'"});
    const std::string folder = split_folder(q(b)).toStdString();
    EXPECT_EQ(page_labels(folder + "/b_1.pdf"), "1,3,5");
    EXPECT_EQ(page_labels(folder + "/b_2.pdf"), "2,4,6");
    save_picture(w, "page_tool_window_split.png");

    // The hidden options run as the others do.
    prompter->messages.clear();
    // click() works on a button that is not shown. The order expected below takes pages from both
    // ends towards the middle: 1,6, then 2,5, then 3,4.
    w.even_odd[7]->click();
    EXPECT_EQ(w.inter_pages->text(), "1");
    run_to_end(w.run(), [&] { drop(w.action_button, {q(b)}); });
    EXPECT_EQ(prompter->messages, QStringList{"b.pdf created with re-ordered pages."});
    EXPECT_EQ(page_labels(mergix_test::output_path("b_Calendar.pdf")), "1,6,2,5,3,4");

    prompter->messages.clear();
    w.even_odd[8]->click();
    EXPECT_TRUE(w.back->isChecked());
    run_to_end(w.run(), [&] { drop(w.action_button, {q(a)}); });
    EXPECT_EQ(prompter->messages, QStringList{"a.pdf separated into B&W and Color pages. a.pdf has no Color "
                                              "pages: a_Color.pdf was not written."});
    EXPECT_EQ(page_labels(mergix_test::output_path("a_Black.pdf")), "1,2,3,4");
    // The list still holds the files of the earlier runs, so only its last entry belongs to this
    // one.
    EXPECT_EQ(viewed.last(), q(mergix_test::output_path("a_Black.pdf")));
}

TEST_F(page_tools_window_test, BlankPageWindowInterlocksAndRun) {
    blank_page_window w(settings);
    w.show();
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "Blank Pages");
    EXPECT_EQ(in_window(w.action_button), QRect(255, 374, 396, 76));
    EXPECT_EQ(in_window(w.fblanks), QRect(407, 153, 50, 22));
    EXPECT_EQ(in_window(w.pg_after), QRect(552, 221, 175, 22));
    EXPECT_EQ(in_window(w.vpage), QRect(592, 255, 34, 22));
    EXPECT_EQ(in_window(w.mblanks), QRect(406, 289, 50, 22));
    EXPECT_EQ(w.vlabel1->text(), "pages after every");
    EXPECT_EQ(w.vlabel2->text(), "pages");
    EXPECT_FALSE(w.progress->isVisible());

    QTest::keyClicks(w.fblanks, "3");
    QTest::keyClicks(w.ablanks, "1");
    QTest::keyClicks(w.pg_after, "5");
    // This entry empties the three fields filled before it and sets the interval to 1, which also
    // turns "pages" into "page".
    QTest::keyClicks(w.vblanks, "2");
    EXPECT_TRUE(w.fblanks->text().isEmpty());
    EXPECT_TRUE(w.ablanks->text().isEmpty());
    EXPECT_TRUE(w.pg_after->text().isEmpty());
    EXPECT_EQ(w.vpage->text(), "1");
    EXPECT_EQ(w.vlabel1->text(), "pages after every");
    EXPECT_EQ(w.vlabel2->text(), "page");
    w.vpage->setText("3");
    // Typing here empties `vblanks` but leaves the interval at 3, which is why it is cleared by
    // hand before the run.
    QTest::keyClicks(w.lblanks, "4");
    EXPECT_TRUE(w.vblanks->text().isEmpty());
    EXPECT_EQ(w.vpage->text(), "3");

    w.vpage->clear();
    w.lblanks->setText("1");
    // `fblanks` and `lblanks` may be filled together: the output has one blank page, labelled "-",
    // at each end of the three.
    QTest::keyClicks(w.fblanks, "1");
    const std::string in = pdftest::labels_pdf("in.pdf", 3);
    run_to_end(w.run(), [&] { drop(w.action_button, {q(in)}); });
    EXPECT_EQ(prompter->messages, QStringList{"in_blank.pdf file created with blank pages."});
    const std::string out = mergix_test::output_path("in_blank.pdf");
    EXPECT_EQ(page_labels(out), "-,1,2,3,-");
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(w.action_button->text(), "Add Blank Pages");
    save_picture(w, "blank_page_window.png");
}

TEST_F(page_tools_window_test, BlankPdfWindowMeasuresAndCreates) {
    blank_pdf_window w(settings);
    w.show();
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "BLANK PDF");
    EXPECT_EQ(in_window(w.TabPanel1), QRect(46, 20, 800, 525));
    EXPECT_EQ(in_window(w.page_width), QRect(355, 227, 65, 22));
    EXPECT_EQ(in_window(w.action_button1), QRect(248, 126, 396, 78));
    EXPECT_EQ(in_window(w.action_button), QRect(248, 363, 396, 78));
    EXPECT_EQ(w.page_width->text(), "320.00");
    EXPECT_EQ(w.page_height->text(), "475.00");
    EXPECT_EQ(w.Label16->text(), "mm");
    EXPECT_EQ(w.page_nos->text(), "1");

    // The size measured is the crop box after rotation. 595.28 x 841.89 points are 210 x 297 mm,
    // and the quarter turn makes that 297 x 210; the media box would give about 247 x 318 before
    // turning.
    std::vector<pdftest::PageSpec> pages(1);
    pages[0].media = "[0 0 700 900]";
    pages[0].crop = "[0 0 595.28 841.89]";
    pages[0].rotate = 90;
    const std::string a4 = pdftest::pages_pdf("a4.pdf", pages);
    drop(w.action_button1, {q(a4)});
    EXPECT_EQ(w.pdf_file->text(), "a4.pdf");
    EXPECT_EQ(w.page_width->text(), "297.00");
    EXPECT_EQ(w.page_height->text(), "210.00");

    const std::string broken = mergix_test::output_path("broken.pdf");
    // The stream is a temporary, so the file is closed and complete before it is dropped.
    std::ofstream(broken) << "not a pdf";
    drop(w.action_button1, {q(broken)});
    EXPECT_EQ(prompter->messages, QStringList{"broken.pdf is not a PDF file."});
    // A refused file leaves the size measured before it.
    EXPECT_EQ(w.page_width->text(), "297.00");
    save_picture(w, "blank_pdf_window.png");

    prompter->messages.clear();
    w.page_nos->setText("2");
    const std::string out = mergix_test::output_path("Untitled.pdf");
    prompter->save_answers.push_back(q(out));
    run_to_end(w.run(), [&] { w.action_button->click(); });
    EXPECT_EQ(prompter->messages, QStringList{"PDF Untitled.pdf file created."});
    // The same size back in points: 297 mm / 25.4 x 72 = 841.89.
    EXPECT_EQ(page_sizes(out), "841.89 x 595.28,841.89 x 595.28");
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_TRUE(w.pdf_file->text().isEmpty());
    EXPECT_EQ(w.page_nos->text(), "2");

    // A name typed without ".pdf" gets it; an existing file of that name is replaced only after a Yes.
    prompter->messages.clear();
    const std::string typed = mergix_test::output_path("Sheets");
    prompter->save_answers.push_back(q(typed));
    run_to_end(w.run(), [&] { w.action_button->click(); });
    EXPECT_EQ(prompter->messages, QStringList{"PDF Sheets.pdf file created."});
    EXPECT_EQ(page_sizes(typed + ".pdf"), "841.89 x 595.28,841.89 x 595.28");
    EXPECT_FALSE(std::filesystem::exists(typed));
    const std::string before = pdftest::read_file(typed + ".pdf");
    // One page instead of two, so that a file replaced in spite of the No would differ from the
    // bytes kept above.
    w.page_nos->setText("1");
    prompter->messages.clear();
    prompter->save_answers.push_back(q(typed));
    prompter->yes_no_answers.push_back(false);
    // Clicked without run_to_end: after a No no job starts, so there would be no end to wait for.
    w.action_button->click();
    EXPECT_EQ(prompter->messages, QStringList{"Sheets.pdf already exists.\nDo you want to replace it?"});
    EXPECT_FALSE(w.run()->running());
    EXPECT_EQ(pdftest::read_file(typed + ".pdf"), before);
}

// A page side typed past what any length can be keeps its text when the field is left, and the click
// refuses it by its caption before a name is asked for; it never runs as 0 or as the "1" it begins with.
TEST_F(page_tools_window_test, BlankPdfRefusesASideOutOfRangeByName) {
    blank_pdf_window w(settings);
    w.show();
    w.activateWindow();
    // Focus moves between fields only in an active window, and the cases depend on a field being
    // left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // 1e400 is past the largest double, about 1.8e308, while 1e300 is still a number and only over
    // the limit, so too large is tried both ways.
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {w.page_width, "1e400", "Width \"1e400\" is out of range: a length is at most 1000000.00 mm."},
        {w.page_height, "1e300", "Height \"1e300\" is out of range: a length is at most 1000000.00 mm."},
        {w.page_height, "abc", "Height \"abc\" is not a number."},
        {w.page_height, "0", "Please enter a page width and height greater than 0."},
        {w.page_nos, "0", "Please enter a number of pages of at least 1."},
    };
    for (const auto& c : cases) {
        QLineEdit* field = c.field;
        field->setFocus();
        // The typed text then replaces the old value instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        mergix_test::click_in_window(field == w.page_nos ? w.page_width : w.page_nos); // leaves the field
        EXPECT_EQ(field->text(), c.typed);
        prompter->messages.clear();
        prompter->dialog_filters.clear();
        const std::string out = mergix_test::output_path("Refused.pdf");
        // An answer is ready although no dialog should open, so the checks below do not pass
        // merely for want of a name. It is dropped after the case, so that it cannot reach the
        // next one.
        prompter->save_answers.push_back(q(out));
        EXPECT_EQ(mergix_test::click_in_window(w.action_button), w.action_button);
        EXPECT_EQ(prompter->messages, QStringList{c.refusal});
        EXPECT_TRUE(prompter->dialog_filters.isEmpty()) << "no save dialog";
        EXPECT_FALSE(w.run()->running());
        EXPECT_FALSE(std::filesystem::exists(out));
        prompter->save_answers.clear();
        // A valid value goes back in, so that the next case is refused for its own field alone.
        field->setText(field == w.page_nos ? "1" : "210");
    }
}
