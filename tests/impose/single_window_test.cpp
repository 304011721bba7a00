// The single-copy window: its controls at their places, the values it opens with, the interlocks between
// its options, the sheet presets, and a user's run from the action button to a re-read output.
#include "impose/single_fixtures.h"
#include "impose/single_window.h"
#include "support/test_scopes.h"
#include "support/window_click.h"
#include "ui/common/cmyk_values_dialog.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/text_input_dialog.h"
#include "ui/common/tool_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using mergix::single_copy;

// Each test gets a fresh fixture, so changes to settings and the prompter's queues never carry
// over. A test that needs another unit or presets sets them before it constructs the window.
class single_window_test : public ::testing::Test {
protected:
    mergix::program_settings settings;
    mergix_test::scripted_prompts prompts;
    // Initialised from prompts, so it has to be declared after it. Tests queue file choices in
    // open_answers and read what the user would have been told in messages.
    mergix::scripted_prompter* prompter = prompts.get();
    void SetUp() override {
        // The fixed texts in the tests, such as "2.00" or "475.00", hold only with millimetres as
        // the preferred unit.
        settings.pref_unit = QStringLiteral("mm");
        settings.default_font = QStringLiteral("DejaVu Sans");
    }
    void save_picture(QWidget& w, const std::string& name) {
        EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path(name))));
    }
};

// Maps the widget's own corner to its top-level window, so controls nested at different depths are
// compared in one coordinate system, whatever parent they have.
QRect window_rect(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

TEST_F(single_window_test, controls_stand_at_their_places) {
    single_copy w(settings);
    w.show();
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "Voroza Single Copy");
    EXPECT_EQ(window_rect(w.TabPanel1), QRect(46, 23, 800, 525));
    EXPECT_EQ(w.TabPanel1->tabText(0), "VOROZA SINGLE COPY");
    // The button lies over the top edge of the tab panel: it spans y 19 to 39 while the panel
    // starts at y 23.
    EXPECT_EQ(window_rect(w.help_button), QRect(785, 19, 50, 20));
    // Rectangles are x, y, width, height from the window's corner. The progress bar is meant to
    // lie inside the action button: its 497 to 517 falls within 444 to 522, and its 259 to 633
    // within 248 to 644.
    const struct {
        QWidget* control;
        QRect place;
    } places[] = {
        {w.sh_wd, {164, 145, 65, 22}},
        {w.prt_ht, {265, 176, 65, 22}},
        {w.rows, {584, 121, 60, 22}},
        {w.columns, {684, 121, 60, 22}},
        {w.xg, {585, 201, 60, 22}},
        {w.centre_page, {486, 272, 169, 20}},
        {w.cut_color_picker, {164, 271, 97, 20}},
        {w.opa_dia, {155, 422, 40, 22}},
        {w.job_desc, {487, 299, 315, 22}},
        {w.repeat, {302, 345, 113, 20}},
        {w.top_down, {656, 418, 100, 20}},
        {w.pdf_file, {345, 417, 299, 22}},
        {w.action_button, {248, 444, 396, 78}},
        {w.progress, {259, 497, 374, 20}},
        {w.layout, {723, 500, 109, 22}},
        {w.unit_label(13), {222, 210, 31, 20}},
    };
    for (const auto& p : places) {
        // The class name is shared by several controls, so a failure is told apart by the expected
        // rectangle printed with it.
        EXPECT_EQ(window_rect(p.control), p.place) << p.control->metaObject()->className();
    }
    // In Qt a doubled ampersand shows as one; a single one would turn the next character into a
    // keyboard shortcut.
    EXPECT_EQ(w.cut_stack->text(), "Cut && Stack");
    save_picture(w, "single_copy_window.png");
}

TEST_F(single_window_test, opens_with_its_starting_values) {
    // The inch texts are the millimetre values divided by 25.4 and rounded to two decimals: 320 /
    // 25.4 = 12.598 gives "12.60", and 12.5 / 25.4 = 0.492 gives "0.49".
    for (const char* unit : {"mm", "in"}) {
        settings.pref_unit = QString::fromLatin1(unit);
        single_copy w(settings);
        const bool mm = settings.pref_unit == "mm";
        EXPECT_EQ(w.sh_wd->text(), mm ? "320.00" : "12.60");
        EXPECT_EQ(w.prt_ht->text(), mm ? "450.00" : "17.72");
        EXPECT_EQ(w.bleed_length->text(), mm ? "1.00" : "0.04");
        EXPECT_EQ(w.opa_dia->text(), mm ? "4.00" : "0.16");
        EXPECT_EQ(w.t_margin->text(), mm ? "12.50" : "0.49");
        EXPECT_EQ(w.w_margin->text(), mm ? "2.00" : "0.08");
        EXPECT_EQ(w.cut_mark_color, "0 0 0 1");
        EXPECT_EQ(w.set_names->currentText(), "Custom");
        EXPECT_TRUE(w.duplex->isChecked());
        EXPECT_TRUE(w.cut_stack->isChecked());
        EXPECT_TRUE(w.auto_rotate->isChecked());
        EXPECT_EQ(w.auto_rotate->text(), "Auto Rotate");
        EXPECT_TRUE(w.progress->isHidden());
        for (int i : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
            if (i != 11) {
                // A fatal check, because the next line dereferences the label; indexes with no
                // label return null, as the checks after the loop show.
                ASSERT_NE(w.unit_label(i), nullptr) << i;
                EXPECT_EQ(w.unit_label(i)->text(), settings.pref_unit);
            }
        }
        EXPECT_EQ(w.unit_label(2), nullptr);
        EXPECT_EQ(w.unit_label(3), nullptr);
        EXPECT_EQ(w.unit_label(14), nullptr);
    }
}

TEST_F(single_window_test, sheet_presets_fill_the_fields_in_the_preferred_unit) {
    settings.pref_unit = QStringLiteral("cm");
    settings.sheet_presets.names = {QStringLiteral("Big"), QStringLiteral("Gone")};
    // One block per name, in the same order. Entries are name:key:value separated by carriage
    // returns. The block's own pref_unit gives the unit of its numbers, so 320 mm shows as "32.00"
    // in a window set to cm. When a key is repeated the last one counts: sh_ht is 450 and then
    // 470, and the field shows "47.00".
    settings.sheet_presets.blocks = {
        QStringLiteral("Big:type:sheet\rBig:pref_unit:mm\rBig:sh_wd:320\rBig:sh_ht:450\rBig:sh_ht:470\r"
                       "Big:cut_mark_color:Red\rBig:left_margin:10"),
        QStringLiteral("Gone:type:sheet\rGone:cut_mark_color:S-Removed")};
    single_copy w(settings);
    // With presets present the window opens on the first of them, not on "Custom". Entry 0 comes
    // before the presets, so "Big" is 1 and "Gone" is 2.
    EXPECT_EQ(w.set_names->currentText(), "Big");
    EXPECT_EQ(w.sh_wd->text(), "32.00");
    EXPECT_EQ(w.sh_ht->text(), "47.00");
    EXPECT_EQ(w.left_margin->text(), "1.00");
    EXPECT_EQ(w.cut_mark_color, "0 1 1 0");
    // A colour the picker lacks falls back to black.
    w.set_names->setCurrentIndex(2);
    EXPECT_EQ(w.cut_color_picker->currentText(), "Black");
    EXPECT_EQ(w.cut_mark_color, "0 0 0 1");
    w.set_names->setCurrentIndex(0);
    // Neither "Gone" nor entry 0 supplies a sheet width, so the one from "Big" stays, while the
    // left margin it set has been emptied by now.
    EXPECT_EQ(w.sh_wd->text(), "32.00");
    EXPECT_TRUE(w.left_margin->text().isEmpty());
}

TEST_F(single_window_test, interlocks_keep_the_options_consistent) {
    single_copy w(settings);
    // Grid and rotation.
    QTest::keyClicks(w.rows, "3");
    // One check box serves two meanings: "Auto Rotate" while no grid is given, plain "Rotate" once
    // there is one. Typing into either grid field clears it, even after the user has checked it
    // again by hand.
    EXPECT_FALSE(w.auto_rotate->isChecked());
    EXPECT_EQ(w.auto_rotate->text(), "Rotate");
    w.auto_rotate->setChecked(true);
    QTest::keyClicks(w.columns, "2");
    EXPECT_FALSE(w.auto_rotate->isChecked());
    w.rows->clear();
    w.columns->clear();
    EXPECT_TRUE(w.auto_rotate->isChecked());
    EXPECT_EQ(w.auto_rotate->text(), "Auto Rotate");

    // Centring and equal margins exclude each other; the four fields end enabled after a straight change.
    w.xg->setText("5");
    // Filled first so that the click on centring has texts to clear.
    w.left_margin->setText("10");
    // click() rather than setChecked(), since it also emits clicked, as a user's click does.
    w.centre_page->click();
    EXPECT_TRUE(w.xg->text().isEmpty());
    EXPECT_TRUE(w.left_margin->text().isEmpty());
    EXPECT_FALSE(w.xg->isEnabled());
    EXPECT_TRUE(w.inner->isChecked());
    EXPECT_TRUE(w.sheet_centre->isChecked());
    // Switching straight from one option to the other both releases and locks the fields; the
    // released state has to win. inner and sheet_centre follow centring, not equal margins.
    w.equal_margins->click();
    EXPECT_FALSE(w.centre_page->isChecked());
    EXPECT_TRUE(w.xg->isEnabled());
    EXPECT_FALSE(w.inner->isChecked());
    EXPECT_FALSE(w.sheet_centre->isChecked());
    w.centre_page->click();
    EXPECT_FALSE(w.equal_margins->isChecked());
    EXPECT_TRUE(w.xg->isEnabled());
    EXPECT_TRUE(w.inner->isChecked());
    EXPECT_TRUE(w.sheet_centre->isChecked());
    w.centre_page->click();

    // Cut marks and the manual layout.
    w.cut_marks->click();
    // Cut marks and a manual layout both lock inner, but with opposite values: cut marks force it
    // off, any layout text forces it on. Clearing the layout takes back both the check and the
    // lock.
    EXPECT_FALSE(w.inner->isChecked());
    EXPECT_FALSE(w.inner->isEnabled());
    w.cut_marks->click();
    EXPECT_TRUE(w.inner->isEnabled());
    QTest::keyClicks(w.layout, "x");
    EXPECT_TRUE(w.inner->isChecked());
    EXPECT_FALSE(w.inner->isEnabled());
    w.layout->clear();
    EXPECT_FALSE(w.inner->isChecked());
    EXPECT_TRUE(w.inner->isEnabled());

    // Duplex, flip back and cut and stack.
    w.duplex->click();
    // Duplex starts checked, so two clicks bring it back on and the following clicks start from a
    // known state.
    w.duplex->click();
    w.flip_back->click();
    w.cut_stack->click();
    w.duplex->click();
    EXPECT_FALSE(w.flip_back->isChecked());
    EXPECT_FALSE(w.flip_back->isEnabled());
    EXPECT_FALSE(w.cut_stack->isChecked());
    w.duplex->click();
    EXPECT_TRUE(w.flip_back->isEnabled());
    // Turning duplex on checks cut and stack anew; it does not bring back the unchecked state the
    // user had chosen. Flip back only becomes available again.
    EXPECT_TRUE(w.cut_stack->isChecked());

    // OPA and L marks.
    w.lmark->click();
    EXPECT_EQ(w.opalabel4->text(), "Mark Length");
    EXPECT_FALSE(w.w_margin->isEnabled());
    // The two mark kinds exclude each other and share one caption. Going back to OPA also has to
    // refill and unlock the margin that L marks do not use.
    w.opa->click();
    EXPECT_FALSE(w.lmark->isChecked());
    EXPECT_EQ(w.opalabel4->text(), "OPA Dia");
    EXPECT_EQ(w.w_margin->text(), "2.00");
    EXPECT_TRUE(w.w_margin->isEnabled());

    // The scale caption and the Switch.
    w.percent->click();
    EXPECT_EQ(w.unit_label(10)->text(), "%");
    w.percent->click();
    EXPECT_EQ(w.unit_label(10)->text(), "mm");
    // Swaps width and height of both the sheet and the print area: 320 x 475 becomes 475 x 320. A
    // second click restores them.
    w.BevelButton1->click();
    EXPECT_EQ(w.sh_wd->text(), "475.00");
    EXPECT_EQ(w.sh_ht->text(), "320.00");
    EXPECT_EQ(w.prt_wd->text(), "450.00");
    w.BevelButton1->click();
    EXPECT_EQ(w.sh_wd->text(), "320.00");

    // Colours reach the run; a cancelled custom colour keeps the one the marks had.
    w.cut_color_picker->set_color("Red");
    EXPECT_EQ(w.cut_mark_color, "0 1 1 0");
    // Choosing "Custom" opens a dialog that holds up set_color until it closes, so the timer must
    // already be running: it fires in the dialog's event loop and presses Cancel from there.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<mergix::cmyk_values*>(top);
            if (dialog && dialog->isVisible()) {
                dialog->cancel_button->click();
            }
        }
    });
    cancel.start(20);
    w.cut_color_picker->set_color("Custom");
    cancel.stop();
    EXPECT_EQ(w.cut_mark_color, "0 1 1 0");
}

TEST_F(single_window_test, a_user_run_from_the_action_button_writes_the_sheets) {
    const std::string folder = single_test::fresh_folder("user_run");
    const std::string in = folder + "/flyer.pdf";
    single_test::make_labelled(in, single_test::same_pages(4));
    single_copy w(settings);
    w.show();
    QTest::keyClicks(w.rows, "2");
    QTest::keyClicks(w.columns, "2");
    w.job_desc->setText("[filename] [pagefb]");
    w.repeat->setCurrentIndex(1); // "Repeat On"
    // The size check comes first.
    w.prt_ht->clear();
    // No file answer is queued yet, so the exact message list also shows that the run stops before
    // a file is chosen.
    QTest::mouseClick(w.action_button, Qt::LeftButton);
    EXPECT_EQ(prompter->messages, QStringList{"Please specify Sheet size and Print area"});
    w.prt_ht->setText("450");
    // Emptied so that the comparison after the run sees that run's message alone.
    prompter->messages.clear();

    prompter->open_answers.push_back({QString::fromStdString(in)});
    // Found as a child object of the window. The spy is attached before the click so that no
    // finished signal can be missed.
    QSignalSpy done(w.findChild<mergix::tool_run*>(), &mergix::tool_run::finished);
    QTest::mouseClick(w.action_button, Qt::LeftButton);
    // wait() spins the event loop and counts only a signal that arrives while it waits. A failure
    // ends the test here, because the rest reads the output file.
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(prompter->messages, QStringList{"Vorozad PDF flyer_single.pdf created."});
    EXPECT_EQ(w.action_button->text(), "Voroza Single Copy");
    EXPECT_TRUE(w.pdf_file->text().isEmpty());
    save_picture(w, "single_copy_after_run.png");

    const std::string out = folder + "/flyer_single.pdf";
    ASSERT_TRUE(single_test::qpdf_clean(out));
    const auto facts = single_test::facts_of(out);
    // Duplex and cut and stack over the whole run: 8 cells, 4 pages repeated, one sheet's front and back.
    ASSERT_EQ(facts.pages, 2);
    // The sheet is 320 x 475 mm in points: 320 * 72 / 25.4 = 907.09 and 475 * 72 / 25.4 = 1346.46.
    EXPECT_NEAR(facts.sizes[0].first, 907.09, 0.01);
    EXPECT_NEAR(facts.sizes[0].second, 1346.46, 0.01);
    // Words are joined with spaces because the job line is found as several separate words; its
    // tokens have become "flyer.pdf" and "1 Front".
    std::string front;
    for (const auto& word : single_test::words_of(out, 1, facts.sizes[0].second)) {
        front += word.text + " ";
    }
    EXPECT_NE(front.find("flyer.pdf 1 Front"), std::string::npos) << front;
    EXPECT_NE(front.find("P1"), std::string::npos) << front;
}

// A length typed past what a sheet can be, or one that is no number, keeps its text when the field is
// left and refuses the run by the field's caption before anything is written.
TEST_F(single_window_test, a_length_that_cannot_run_is_refused_by_name) {
    const std::string folder = single_test::fresh_folder("length_refused");
    const std::string in = folder + "/flyer.pdf";
    single_test::make_labelled(in, single_test::same_pages(4));
    single_copy w(settings);
    w.show();
    w.activateWindow();
    // Leaving a field depends on focus events, which Qt delivers only to an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(w.rows, "2");
    QTest::keyClicks(w.columns, "2");
    w.cut_marks->setChecked(true);
    struct length_case {
        mergix::measure* field;
        const char* typed;
        const char* refusal;
    };
    // The cases fail in different ways: 1e400 overflows a double, 1e300 fits but exceeds the
    // limit, and abc is no number. 2e6 is readable, so the field rewrites it as "2000000.00" on
    // leaving and the refusal quotes that text.
    const length_case cases[] = {
        {w.left_margin, "1e400", "Margin Left \"1e400\" is out of range: a length is at most 1000000.00 mm."},
        {w.bottom_margin, "1e300",
         "Margin Bottom \"1e300\" is out of range: a length is at most 1000000.00 mm."},
        {w.bleed, "2e6", "Bleed \"2000000.00\" is out of range: a length is at most 1000000.00 mm."},
        {w.bleed_length, "1e400mm",
         "Cut Mark length \"1e400mm\" is out of range: a length is at most 1000000.00 mm."},
        {w.sh_wd, "1e400", "Sheet width \"1e400\" is out of range: a length is at most 1000000.00 mm."},
        {w.left_margin, "abc", "Margin Left \"abc\" is not a number."},
    };
    for (const length_case& c : cases) {
        const QString before = c.field->text();
        c.field->setFocus();
        // Selecting everything makes the typed text replace the old value instead of adding to it.
        c.field->selectAll();
        QTest::keyClicks(c.field, c.typed);
        mergix_test::click_in_window(w.rows); // leaves the field
        const QString shown = c.field->text();
        EXPECT_TRUE(shown == c.typed || shown == "2000000.00") << shown.toStdString();
        prompter->messages.clear();
        // A valid file is on offer each time, so the refusal cannot be put down to no file having
        // been chosen.
        prompter->open_answers.push_back({QString::fromStdString(in)});
        EXPECT_EQ(mergix_test::click_in_window(w.action_button), w.action_button);
        EXPECT_EQ(prompter->messages, QStringList{c.refusal});
        // Only the input is in the folder, so the refused run has left no output, not even a
        // partial one.
        EXPECT_EQ(single_test::listing(folder), std::vector<std::string>{"flyer.pdf"});
        // Without this the next case would still be refused for this field, and its own message
        // would not be the only one tested.
        c.field->setText(before);
    }
    save_picture(w, "single_copy_length_refused.png");
}

// A run in which no file is vorozad says so at its end: a batch after each file's own message, a single
// file with its message alone.
TEST_F(single_window_test, a_run_that_voroza_no_file_says_so_at_its_end) {
    const std::string folder = single_test::fresh_folder("none_vorozad");
    QStringList broken;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        QFile f(QString::fromStdString(folder + "/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Has a PDF header but no objects behind it, so the file can be picked but not read. Each
        // QFile closes at the end of its pass, which puts the bytes on disk before the run opens
        // them.
        f.write("%PDF-1.4\nnot really\n");
        broken << f.fileName();
    }
    single_copy w(settings);
    w.show();
    QTest::keyClicks(w.rows, "2");
    QTest::keyClicks(w.columns, "2");
    QSignalSpy done(w.findChild<mergix::tool_run*>(), &mergix::tool_run::finished);
    prompter->open_answers.push_back(broken);
    EXPECT_EQ(mergix_test::click_in_window(w.action_button), w.action_button);
    ASSERT_TRUE(done.wait(20000));
    // A fatal check, since the lines below index into the list.
    ASSERT_EQ(prompter->messages.size(), 3) << prompter->messages.join(" | ").toStdString();
    EXPECT_TRUE(prompter->messages[0].contains("first.pdf")) << prompter->messages[0].toStdString();
    EXPECT_TRUE(prompter->messages[1].contains("second.pdf")) << prompter->messages[1].toStdString();
    EXPECT_EQ(prompter->messages[2], "None of the 2 files was vorozad.");

    prompter->messages.clear();
    prompter->open_answers.push_back({broken[0]});
    mergix_test::click_in_window(w.action_button);
    // The same spy serves the second run, because each wait() looks for a new signal.
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(prompter->messages.size(), 1) << prompter->messages.join(" | ").toStdString();
    EXPECT_TRUE(prompter->messages[0].contains("first.pdf")) << prompter->messages[0].toStdString();
    EXPECT_EQ(w.action_button->text(), "Voroza Single Copy");
    EXPECT_EQ(single_test::listing(folder), (std::vector<std::string>{"first.pdf", "second.pdf"}));
}

// Runs `act` on the first visible dialog of type D, once the event loop shows it.
template <typename D>
void on_dialog(QTimer& timer, std::function<void(D*)> act) {
    // act is copied into the connection and so outlives this call, but timer is captured by
    // reference and must live until the dialog has been handled.
    QObject::connect(&timer, &QTimer::timeout, [&timer, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(top); dialog && dialog->isVisible()) {
                // Stopped before act runs, so that a later tick cannot act on a dialog a second
                // time.
                timer.stop();
                act(dialog);
                return;
            }
        }
    });
    // Call this before the step that opens the dialog: a modal dialog blocks that step, and only a
    // timer already running can reach it.
    timer.start(20);
}

TEST_F(single_window_test, the_job_caption_edits_the_description_in_its_dialog) {
    single_copy w(settings);
    w.job_desc->setText("Job [page]");
    QTimer ok_timer;
    on_dialog<mergix::get_input>(ok_timer, [](mergix::get_input* d) {
        EXPECT_EQ(d->TextArea1->toPlainText(), "Job [page]");
        d->TextArea1->setPlainText("Job [pageof]");
        d->ok_button->click();
    });
    // Returns only once the dialog has closed, so the description can be checked right away.
    QTest::mouseClick(w.Label40, Qt::LeftButton);
    EXPECT_EQ(w.job_desc->text(), "Job [pageof]");
    // A second timer, because the first one stays connected to the action that presses OK.
    QTimer cancel_timer;
    on_dialog<mergix::get_input>(cancel_timer, [](mergix::get_input* d) {
        d->TextArea1->setPlainText("lost");
        d->cancel_button->click();
    });
    QTest::mouseClick(w.Label40, Qt::LeftButton);
    EXPECT_EQ(w.job_desc->text(), "Job [pageof]");
}

TEST_F(single_window_test, the_action_button_shows_green_for_pdf_files_and_red_for_others) {
    single_copy w(settings);
    // The style is read between enter and leave, as leaving resets it. Both events are sent
    // synchronously, so mime outlives their use.
    const auto drag = [&](const QString& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.action_button, &enter);
        const QString style = w.action_button->styleSheet();
        QDragLeaveEvent leave;
        QApplication::sendEvent(w.action_button, &leave);
        return style;
    };
    // The upper-case extension shows that the check ignores case.
    EXPECT_EQ(drag("/tmp/report.PDF"), "color: rgb(0, 255, 0);");
    EXPECT_EQ(drag("/tmp/notes.txt"), "color: rgb(255, 0, 0);");
    EXPECT_TRUE(w.action_button->styleSheet().isEmpty());
}

} // namespace
