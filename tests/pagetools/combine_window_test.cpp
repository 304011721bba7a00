// The combine window as a user drives it: files dropped on the list and chosen in the dialog, the current
// row and its buttons, the option boxes and their refusals, and every operation run through its own
// controls to an output that is read back; a picture of the window is saved.
#include "combine_fixtures.h"
#include "pagetools/combine_window.h"
#include "support/test_scopes.h"
#include "ui/common/measure_widget.h"
#include "ui/common/page_list_widget.h"
#include "ui/common/tool_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace combine_test;
using mergix::combine_window;

// Builds a fresh window for each test, with dialogs answered by a scripted prompter and finished
// outputs caught by a recording viewer. A test queues the answers it expects to need, puts files
// on the list through drop or the file dialog, sets the controls, and calls run_action, which
// returns the run's last message. Results are then checked through the window's public widgets,
// its crow value, the prompter's messages and the PDFs written. Files must be listed before
// options are chosen, because most option boxes refuse a list that is too short.
class combine_window_test : public ::testing::Test {
protected:
    mergix_test::scripted_prompts prompts;
    // Borrowed from prompts, which is declared first and so is already built when this initializer
    // runs.
    mergix::scripted_prompter* prompter = prompts.get();
    // Declared before the window, so it outlives it. One test changes a preference here after the
    // window is built and expects the next run to follow it.
    mergix::program_settings settings;
    std::unique_ptr<combine_window> window;
    QStringList viewed;
    mergix::output_viewer previous_viewer;

    void SetUp() override {
        settings.pref_unit = "mm";
        // The viewer is replaced before the window exists, and the old one is kept for TearDown.
        // Any file the window opens is only noted in viewed, so no real viewer starts during the
        // tests.
        previous_viewer = mergix::install_output_viewer([this](const QString& f) { viewed << f; });
        window = std::make_unique<combine_window>(settings);
        window->show();
    }
    void TearDown() override {
        // The window goes first, while the recording viewer is still installed; that viewer
        // captures this fixture and must not stay installed after the test ends.
        window.reset();
        mergix::install_output_viewer(previous_viewer);
    }

    // Drops `files` on the list as the desktop would.
    void drop(const QStringList& paths) {
        // Both events only point at this object, which is enough because sendEvent returns after
        // the event has been handled.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        mime.setUrls(urls);
        // Item views take drag and mouse events on their viewport, not on the outer frame.
        QWidget* target = window->file_list->viewport();
        // The enter event has to come first: Qt passes a drop on to the widget that accepted the
        // drag, so a drop alone would reach nothing.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

    // Reads column 0 from top to bottom, so a comparison with the result checks the order as well
    // as the content.
    QStringList names() const {
        QStringList out;
        for (int row = 0; row < window->file_list->rowCount(); ++row) {
            out << window->file_list->item(row, 0)->text();
        }
        return out;
    }

    // As the user's click: the button's own click, which toggles a check box wherever it is pressed.
    void click(QAbstractButton* button) { button->click(); }

    // Presses the action button and waits for the run's message; returns it.
    QString run_action() {
        // Counted before the click, so a message that arrives while the click is still being
        // handled is also seen as new.
        const qsizetype before = prompter->messages.size();
        click(window->action_button);
        // Waits for a new message and for the button to be enabled again, up to 20 seconds. The
        // message alone would not do, since the next step could then click a button that is still
        // disabled.
        const bool done = QTest::qWaitFor(
            [&] { return prompter->messages.size() > before && window->action_button->isEnabled(); }, 20000);
        EXPECT_TRUE(done);
        // On a timeout the result is an empty string, so an older message is not mistaken for this
        // run's and back() is not called on a list that may be empty.
        return done ? prompter->messages.back() : QString();
    }

    void save_picture(const char* name) {
        const QString path = q(mergix_test::output_path(name));
        EXPECT_TRUE(window->grab().save(path));
    }
};

TEST_F(combine_window_test, OpensWithItsLayout) {
    EXPECT_EQ(window->windowTitle(), "Combine PDF");
    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_EQ(window->TabPanel1->count(), 1);
    EXPECT_EQ(window->TabPanel1->tabText(0), "COMBINE PDF");
    EXPECT_EQ(window->file_list->horizontalHeaderItem(0)->text(), "Files to combine");
    EXPECT_EQ(window->file_list->width(), 500);
    EXPECT_EQ(window->file_list->columnWidth(0), 482);
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    // This field belongs to add_blank and stays disabled until that box is ticked.
    EXPECT_FALSE(window->multiples->isEnabled());
    EXPECT_EQ(window->scale_factor->text(), "100");
    EXPECT_EQ(window->top_bottom->currentText(), "as Foreground");
    EXPECT_EQ(window->align->currentText(), "Left Bottom");
    EXPECT_EQ(window->align->count(), 9);
    EXPECT_FALSE(window->progress->isVisible());
    EXPECT_EQ(window->action_button->text(), "Combine PDF");
    EXPECT_EQ(window->progress->parentWidget(), window->action_button);
    // In a dialog, a default or auto-default button is pressed by Enter, so with both flags off,
    // Enter typed in a field cannot start a run or change the list.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
    }
    // Every control lies inside the window and the tab page.
    for (QWidget* w : window->TabPanel1->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are compared, because geometry() is relative to the parent and a
        // deeper widget's rectangle would be in other coordinates.
        EXPECT_TRUE(window->TabPanel1->widget(0)->rect().contains(w->geometry()))
            << w->metaObject()->className();
    }
    save_picture("combine_window.png");
}

// Follows crow, the row the buttons act on, through each way of changing the list. Adding through
// the dialog leaves it at 0 here, while a drop moves it to the last row.
TEST_F(combine_window_test, TheCurrentRowFollowsDropsClicksAndMoves) {
    const auto a = q(labelled("a.pdf", "A", 1));
    const auto b = q(labelled("b.pdf", "B", 1));
    const auto c = q(labelled("c.pdf", "C", 1));
    const auto d = q(labelled("d.pdf", "D", 1));
    const auto e = q(labelled("e.pdf", "E", 1));
    // The answer must be queued before the click, since the scripted dialog takes it while the
    // click is being handled.
    prompter->open_answers.push_back({a, b, c});
    click(window->PushButton4);
    EXPECT_EQ(prompter->dialog_filters.size(), 1);
    EXPECT_EQ(window->crow, 0);
    drop({d, e, q(mergix_test::output_path("notes.txt"))}); // only PDFs are taken
    EXPECT_EQ(names(), QStringList({"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"}));
    EXPECT_EQ(window->crow, 4);
    click(window->PushButton1); // "-" removes e.pdf and leaves crow past the end
    EXPECT_EQ(names(), QStringList({"a.pdf", "b.pdf", "c.pdf", "d.pdf"}));
    // crow is 4 while the rows left are 0 to 3, so both "-" and "^" find no row to act on and the
    // four names stay.
    click(window->PushButton1);
    click(window->PushButton2);
    EXPECT_EQ(names().size(), 4);
    // A real mouse click at the middle of the cell, in viewport coordinates, so crow is set by the
    // window's own click handling.
    QTest::mouseClick(window->file_list->viewport(), Qt::LeftButton, {},
                      window->file_list->visualItemRect(window->file_list->item(2, 0)).center());
    EXPECT_EQ(window->crow, 2);
    click(window->PushButton2); // "^": c up
    EXPECT_EQ(names(), QStringList({"a.pdf", "c.pdf", "b.pdf", "d.pdf"}));
    EXPECT_EQ(window->crow, 1);
    EXPECT_EQ(window->file_list->currentRow(), 1);
    // From a, c, b, d the first press gives a, b, c, d and the second a, b, d, c; crow goes with
    // the moved file from 1 to 3.
    click(window->PushButton3); // "v": c down again
    click(window->PushButton3);
    EXPECT_EQ(names(), QStringList({"a.pdf", "b.pdf", "d.pdf", "c.pdf"}));
    click(window->PushButton3); // last row: nothing
    EXPECT_EQ(window->crow, 3);
    window->name_sort->setChecked(true);
    EXPECT_EQ(names(), QStringList({"a.pdf", "b.pdf", "d.pdf", "c.pdf"})); // no sort until files are added
    // Adding a file is what triggers the sort, and it covers the whole list: the second a.pdf
    // lands beside the first, duplicates are kept, and crow is the last of five rows.
    drop({a});
    EXPECT_EQ(names(), QStringList({"a.pdf", "a.pdf", "b.pdf", "c.pdf", "d.pdf"}));
    EXPECT_EQ(window->crow, 4);
    // "C" empties the list and clears the insert choice, not the side boxes.
    drop({b});
    click(window->left_side);
    EXPECT_TRUE(window->left_side->isChecked());
    click(window->PushButton5);
    EXPECT_EQ(window->file_list->rowCount(), 0);
    EXPECT_TRUE(window->left_side->isChecked());
}

TEST_F(combine_window_test, OptionBoxesRefuseTooFewFilesAndExcludeEachOther) {
    const auto a = q(labelled("a.pdf", "A", 1));
    // The list is empty here, so even add_blank, which needs just one file, is refused and
    // unticked again.
    click(window->add_blank);
    EXPECT_EQ(prompter->messages.back(), "Atleast one file should be selected.");
    EXPECT_FALSE(window->add_blank->isChecked());
    EXPECT_FALSE(window->multiples->isEnabled());
    click(window->last_pdf);
    EXPECT_EQ(prompter->messages.back(), "Atlease two files should be selected.");
    drop({a});
    struct row {
        QCheckBox* box;
        QString message;
    };
    // With one file listed, each of these boxes must give its own message, compared letter for
    // letter, and end up unticked.
    for (const row& r : std::vector<row>{{window->odd_even, "Atleast two files should be selected."},
                                         {window->top_side, "Atleast two files should be selected."},
                                         {window->join_ver, "Atleast two files should be selected."},
                                         {window->place, "At least two files should be selected."},
                                         {window->last_insert, "Two files should be selected."}}) {
        click(r.box);
        EXPECT_EQ(prompter->messages.back(), r.message);
        EXPECT_FALSE(r.box->isChecked());
    }
    EXPECT_FALSE(window->plx->isEnabled());
    // One file is enough here; ticking enables the field, fills in 2 and moves the focus there.
    click(window->add_blank);
    EXPECT_TRUE(window->add_blank->isChecked());
    EXPECT_EQ(window->multiples->text(), "2");
    EXPECT_EQ(window->focusWidget(), window->multiples);
    drop({a});
    EXPECT_TRUE(window->add_blank->isChecked()); // an addition keeps add_blank
    // Set to something other than 0 first, so the 0 expected below can only come from the reset
    // that ticking place does.
    window->plx->setText("15");
    click(window->place);
    EXPECT_FALSE(window->add_blank->isChecked());
    EXPECT_FALSE(window->multiples->isEnabled());
    EXPECT_EQ(window->plx->text(), "0");
    EXPECT_EQ(window->ply->text(), "0");
    EXPECT_EQ(window->scale_factor->text(), "100");
    EXPECT_EQ(window->focusWidget(), window->plx);
    click(window->last_insert);
    EXPECT_TRUE(window->last_insert->isChecked());
    EXPECT_FALSE(window->place->isChecked());
    EXPECT_FALSE(window->scale_factor->isEnabled());
    EXPECT_TRUE(window->after->isEnabled());
    // While last_pdf is ticked any other box but add_blank is taken, whatever the count.
    click(window->last_pdf);
    EXPECT_TRUE(window->last_pdf->isChecked());
    // The last drop left crow at 1, where one "-" would put it past the end. From row 0 two
    // presses empty the list, since the second file moves up into row 0.
    QTest::mouseClick(window->file_list->viewport(), Qt::LeftButton, {},
                      window->file_list->visualItemRect(window->file_list->item(0, 0)).center());
    click(window->PushButton1);
    click(window->PushButton1);
    EXPECT_EQ(window->file_list->rowCount(), 0);
    const qsizetype told = prompter->messages.size();
    // Exactly one message is added: add_blank still insists on a file and leaves last_pdf ticked,
    // whereas join_ver below is accepted silently on an empty list and unticks last_pdf.
    click(window->add_blank);
    EXPECT_EQ(prompter->messages.size(), told + 1);
    EXPECT_TRUE(window->last_pdf->isChecked());
    click(window->join_ver);
    EXPECT_EQ(prompter->messages.size(), told + 1);
    EXPECT_TRUE(window->join_ver->isChecked());
    EXPECT_FALSE(window->last_pdf->isChecked());
}

// One window performs all the operations in turn, so each step also shows that the one before left
// nothing behind. A label such as T3 means page 3 of T.pdf, and "_" a page without text.
TEST_F(combine_window_test, RunsEveryOperationThroughItsControls) {
    const auto t = labelled("T.pdf", "T", 4, "[0 0 300 400]");
    const auto s = labelled("S.pdf", "S", 2, "[0 0 300 400]");
    const auto j = labelled("J.pdf", "J", 1, "[0 0 100 400]");
    const QString qt = q(t), qs = q(s), qj = q(j);
    struct step {
        // Called after the files are dropped, because the boxes check the number of files when
        // clicked.
        std::function<void()> choose;
        QStringList files;
        std::string output;
        QString message;
        std::string labels; // of the output, page by page
        QList<int> marked = {}; // the rows set in bold while the run went on
    };
    const std::vector<step> steps = {
        {[] {}, {qt, qs}, "T_Combined.pdf", "2 PDFs combined in T_Combined.pdf", "T1 T2 T3 T4 S1 S2", {0, 1}},
        {[&] {
             click(window->add_blank);
             // Each file is padded to a multiple of 3: T goes from 4 pages to 6 with two blanks, S
             // from 2 to 3 with one.
             window->multiples->setText("3");
         },
         {qt, qs},
         "T_Combined.pdf",
         "2 PDFs combined in T_Combined.pdf",
         "T1 T2 T3 T4 _ _ S1 S2 _",
         {0, 1}},
        {[&] {
             // Answers the question whether the shorter file repeats. S has 2 pages against T's 4,
             // so S1 and S2 come round again beside T3 and T4.
             prompter->yes_no_answers.push_back(true);
             click(window->odd_even);
         },
         {qs, qt},
         "S_Combined.pdf",
         "Interleaved PDF named S_Combined.pdf created.",
         "S1 T1 S2 T2 S1 T3 S2 T4"},
        {[&] { click(window->last_pdf); },
         {qt, qs},
         "T_Combined.pdf",
         "1 combined PDFs created.",
         "T1 T2 T3 T4 S1 S2",
         {0}},
        {[&] {
             click(window->last_insert);
             // Typed as keys, so the field's own input handling takes part, which setText would
             // bypass. The 1 puts S after page 1 of T.
             QTest::keyClicks(window->after, "1");
         },
         {qt, qs},
         "T_Inserted.pdf",
         "Inserted PDF named T_Inserted.pdf created.",
         "T1 S1 S2 T2 T3 T4"},
        {[&] {
             click(window->last_replace);
             // Pages 2 and 3 of T give way to the two pages of S, leaving T1 and T4 around them.
             QTest::keyClicks(window->replace_page, "2-3");
         },
         {qt, qs},
         "T_Replaced.pdf",
         "Replaced PDF named T_Replaced.pdf created.",
         "T1 S1 S2 T4"},
        {[&] { click(window->right_side); },
         {qt, qj},
         "T_Join_right.pdf",
         "Joined PDF named T_Join_right.pdf created.",
         "T1 J1 T2 J1 T3 J1 T4 J1",
         {0}},
        {[&] { click(window->join_ver); },
         {qt, qs},
         "T_Join_Ver.pdf",
         "Joined PDF named T_Join_Ver.pdf created.",
         "T1 S1 T2 S2 T3 T4"},
        {[&] {
             click(window->place);
             // Must follow the click on place, which sets this field back to 0. With pages set to
             // 2, J1 appears on the second page of T only.
             window->plx->setText("30");
             window->pages->setText("2");
         },
         {qt, qj},
         "T_Placed.pdf",
         "Placed PDF named T_Placed.pdf created.",
         "T1 T2 J1 T3 T4",
         {0}},
    };
    // The rows in bold whenever a row's look changes; a mark, once set, stays until the list is emptied.
    QList<int> marked;
    // Setting an item's font sends dataChanged, so the marks are caught during the run; by the
    // time run_action returns, the list is already empty and they could not be read from it.
    QObject::connect(window->file_list->model(), &QAbstractItemModel::dataChanged, window.get(), [&] {
        QList<int> bold;
        for (int row = 0; row < window->file_list->rowCount(); ++row) {
            if (window->file_list->item(row, 0)->font().bold()) {
                bold << row;
            }
        }
        EXPECT_TRUE(bold.size() >= marked.size());
        marked = bold;
    });
    for (const step& st : steps) {
        SCOPED_TRACE(st.output);
        // Several steps write T_Combined.pdf, so an output left by an earlier step could otherwise
        // pass for this one's.
        std::filesystem::remove(mergix_test::output_path(st.output));
        // Cleared before the drop: new rows are not bold, and against the previous step's marks
        // the size check above would fail.
        marked.clear();
        // With sorting on, S.pdf and T.pdf would swap places in some steps, and the first file
        // gives the output its name.
        window->name_sort->setChecked(false);
        drop(st.files);
        st.choose();
        EXPECT_EQ(run_action(), st.message);
        EXPECT_EQ(marked, st.marked);
        const auto out = mergix_test::output_path(st.output);
        std::vector<std::string> got;
        for (int p = 1; p <= pages_of(out); ++p) {
            got.push_back(pdftest::page_text(out, p));
        }
        std::string joined;
        for (const auto& g : got) {
            // A blank page is written as "_" so that it keeps its place in the sequence and its
            // absence would show.
            joined += (joined.empty() ? "" : " ") + (g.empty() ? std::string("_") : g);
        }
        EXPECT_EQ(joined, st.labels);
        EXPECT_TRUE(pdftest::qpdf_clean(out));
        // After every run the list is empty and the choice reset, but for add_blank and place.
        EXPECT_EQ(window->file_list->rowCount(), 0);
        for (QCheckBox* box : {window->odd_even, window->last_pdf, window->last_insert, window->last_replace,
                               window->right_side, window->join_ver}) {
            EXPECT_FALSE(box->isChecked());
        }
        // These two boxes survive a run, so they are unticked by hand to keep them out of the next
        // step.
        window->add_blank->setChecked(false);
        window->place->setChecked(false);
    }
    EXPECT_TRUE(viewed.isEmpty()); // the view preference is off
    save_picture("combine_window_after_runs.png");
}

TEST_F(combine_window_test, AFailedRunSaysWhyAndOpensNothing) {
    // Changed after the window was built, so the run has to look at the preference when it
    // finishes, not at a value from construction.
    settings.view_vorozad = true;
    const auto a = q(labelled("a.pdf", "A", 2));
    const auto gone = q(mergix_test::output_path("gone.pdf"));
    std::filesystem::remove(mergix_test::output_path("a_Combined.pdf"));
    // The list accepts a path with no file behind it; the failure comes from the run, which must
    // then leave no partial output.
    drop({a, gone});
    EXPECT_EQ(run_action(), "Unable to combine PDFs: PDF gone.pdf not found");
    EXPECT_FALSE(std::filesystem::exists(mergix_test::output_path("a_Combined.pdf")));
    EXPECT_TRUE(viewed.isEmpty());
    drop({a});
    // The count of 1 also shows that the failed run emptied the list, as a.pdf would otherwise be
    // there twice.
    EXPECT_EQ(run_action(), "1 PDFs combined in a_Combined.pdf");
    // Exactly one entry: the successful run opened its output and the failed one added nothing.
    EXPECT_EQ(viewed, QStringList{q(mergix_test::output_path("a_Combined.pdf"))});
    // Empty list: the plain combine has nothing to name.
    EXPECT_EQ(run_action(), "Unable to combine PDFs");
}

} // namespace
