/*
 * Drives the data generator window and the visiting card window the way a user does, then checks
 * the files they write, the messages they show and the state of their controls. A test builds a
 * window from the fixture's settings, queues answers for the dialogs in the scripted prompter,
 * presses buttons and compares the result byte for byte. Answers must be queued before the click
 * that needs them, because the dialogs take them from there. Questions and plain messages land in
 * one list in the order they were shown, so a test can also check what was asked. Long runs go on
 * while the event loop turns, which is why many steps wait for a condition after a click.
 */
#include "base/program_settings.h"
#include "datatools/data_generator_window.h"
#include "datatools/vcard_window.h"
#include "datatools_fixture.h"
#include "support/hang_limit.h"
#include "support/small_disk.h"
#include "support/test_scopes.h"
#include "ui/common/tool_run.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <sys/mount.h>

using namespace mergix;
using datatools_test::crlf;
using datatools_test::fresh_folder;
using datatools_test::read_file;
using datatools_test::write_file;

namespace {

// Gives each test its own prompter and settings. The windows keep working on a fixture member, so
// a window is a local of the test body and is gone before the fixture is.
class DataToolWindows : public ::testing::Test {
protected:
    // Must stay above prompter: members are initialised in declaration order, and prompter takes
    // its pointer from this object.
    mergix_test::scripted_prompts prompts;
    scripted_prompter* prompter = prompts.get();
    program_settings settings;

    void SetUp() override { settings.pref_unit = QStringLiteral("mm"); }

    // Presses `b` and waits for the job it started.
    template <class W>
    void press(W& w, QPushButton* b) {
        // The click only starts the job, and the wait turns the event loop until running() is
        // false, for at most 20 seconds. On a timeout the ASSERT leaves this helper only, so the
        // calling test goes on to its next check.
        b->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 20000));
        // Delivers events still queued when running() turned false, so that the caller sees the
        // messages and controls in their final state.
        QCoreApplication::processEvents();
    }

    // Sends real key events, so the handlers of the field run once for each character and not once
    // for the whole text. The old text is cleared first, which also triggers them.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // A click on the cell: the list selects it and reports it.
    static void click_cell(QTableWidget* list, int row, int column) {
        // Emits the signal by hand in place of a mouse event, so the result does not depend on
        // where the cell lies on the screen. The current cell is set first because a handler may
        // look at the selection.
        list->scrollToItem(list->item(row, column));
        list->setCurrentCell(row, column);
        emit list->cellClicked(row, column);
    }

    static void save_picture(QWidget& w, const char* name) {
        // grab() renders the widget even if it was not shown. A picture that cannot be written
        // fails the test.
        EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path(name))));
    }
};

// `lines` as a UTF-16 file with its byte-order mark.
QByteArray utf16_file(const QStringList& lines, QStringConverter::Encoding order) {
    // encode() returns a lazy object that refers to this encoder and to the joined text. The
    // QByteArray return type forces the conversion while both still exist; returning auto would
    // leave it dangling. No line break follows the last line.
    QStringEncoder encoder(order, QStringConverter::Flag::WriteBom);
    return encoder.encode(lines.join(QStringLiteral("\r\n")));
}

} // namespace

TEST_F(DataToolWindows, DataGeneratorOpensAtItsSizeWithItsControls) {
    data_generator w(settings);
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "Data Generator");
    EXPECT_EQ(w.TabPanel1->tabText(0), "DATA GENERATOR");
    EXPECT_EQ(w.start_num->text(), "1");
    EXPECT_EQ(w.num_count->text(), "1");
    EXPECT_EQ(w.no_digits->text(), "");
    EXPECT_TRUE(w.skip_after->isEnabled());
    for (QLineEdit* f : {w.setcount, w.per_file, w.cards_page, w.Pages_set}) {
        EXPECT_EQ(f->text(), "1");
    }
    w.show();
    QCoreApplication::processEvents();
    // The controls stay inside the tab page and never overlap.
    QList<QWidget*> controls = w.TabPanel1->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Direct children share the page as parent, so their geometries are in the page's coordinates
    // and can be compared with its rect() and with each other.
    for (QWidget* a : controls) {
        EXPECT_TRUE(w.TabPanel1->widget(0)->rect().contains(a->geometry()))
            << a->metaObject()->className() << " " << a->y() << " " << a->x();
        for (QWidget* b : controls) {
            // The two lines are left out of the overlap check, since they may touch other
            // controls, but they must still lie inside the page.
            if (a != b && a != w.Line1 && a != w.Line2 && b != w.Line1 && b != w.Line2) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << b->metaObject()->className();
            }
        }
    }
    save_picture(w, "data_generator.png");
}

TEST_F(DataToolWindows, NumberOptionsKeepEachOtherConsistent) {
    data_generator w(settings);
    w.show();
    // The digit count follows the length of the typed text, not its value: "0005" gives 4, and "
    // 7" gives 2 because the space counts too.
    type(w.start_num, "0005");
    EXPECT_EQ(w.no_digits->text(), "4");
    type(w.start_num, " 7");
    EXPECT_EQ(w.no_digits->text(), "2");
    w.start_num->clear();
    EXPECT_EQ(w.no_digits->text(), "");

    type(w.start_num, "12");
    // Switching to random numbers empties the start number but keeps the digit count at 2, unlike
    // the clearing by hand above, which emptied both.
    w.random_numbers->click();
    EXPECT_EQ(w.start_num->text(), "");
    EXPECT_EQ(w.no_digits->text(), "2");
    EXPECT_EQ(w.skip->text(), "0");
    EXPECT_FALSE(w.skip->isEnabled());
    EXPECT_FALSE(w.skip_after->isEnabled());
    // The two random options exclude each other. The second click switches the last one off, which
    // gives the skip field back and leaves the unique option hidden.
    w.random_alpha->click();
    EXPECT_FALSE(w.random_numbers->isChecked());
    w.random_alpha->click();
    EXPECT_TRUE(w.skip->isEnabled());
    EXPECT_TRUE(w.unique->isHidden());

    // A number to skip fills in skip_after and locks out random numbers. Text that is no number,
    // such as "ab", counts as no skip and reverses both.
    type(w.skip, "12");
    EXPECT_EQ(w.skip_after->text(), "1");
    EXPECT_FALSE(w.random_numbers->isEnabled());
    type(w.skip, "ab");
    EXPECT_TRUE(w.random_numbers->isEnabled());
    EXPECT_FALSE(w.skip_after->isEnabled());

    type(w.num_count, "50");
    // The three targets exclude each other and each sets the count field its own way: a new column
    // locks it, adding to data empties it, and adding rows brings back an enabled "1".
    w.add_column->click();
    EXPECT_FALSE(w.num_count->isEnabled());
    w.add_to_data->click();
    EXPECT_FALSE(w.add_column->isChecked());
    EXPECT_EQ(w.num_count->text(), "");
    w.add_rows->click();
    EXPECT_FALSE(w.add_to_data->isChecked());
    EXPECT_EQ(w.num_count->text(), "1");
    EXPECT_TRUE(w.num_count->isEnabled());

    // A single space already counts as an entry here, so only a truly empty field frees
    // repeat_each.
    type(w.repeat_after, " ");
    EXPECT_FALSE(w.repeat_each->isEnabled());
    w.repeat_after->clear();
    EXPECT_TRUE(w.repeat_each->isEnabled());

    w.calendar->click();
    EXPECT_EQ(w.Label40->text(), "Start Dt.");
    EXPECT_EQ(w.Label41->text(), "End Dt.");
    w.calendar->click();
    EXPECT_EQ(w.Label40->text(), "Prefix");

    // "-" before any click removes the first row; after a click, that row.
    w.PushButton2->click();
    for (const char* v : {"A", "B", "C"}) {
        w.PushButton1->click();
        w.scratch_list->item(w.scratch_list->rowCount() - 1, 0)->setText(v);
    }
    // With A, B and C in the list, this removes A and B moves up to index 0. The next press leaves
    // one row.
    w.PushButton2->click();
    EXPECT_EQ(w.scratch_list->item(0, 0)->text(), "B");
    EXPECT_EQ(w.scratch_row, 1);
    w.PushButton2->click();
    EXPECT_EQ(w.scratch_list->rowCount(), 1);
}

TEST_F(DataToolWindows, DataGeneratorButtonsWriteTheirFiles) {
    const QString folder = fresh_folder();
    data_generator w(settings);

    // The start number has to be typed before the digit count, because typing it sets the count to
    // its own length, here 1, and would overwrite the 3.
    type(w.start_num, "7");
    type(w.no_digits, "3");
    type(w.num_count, "3");
    type(w.num_prefix, "A");
    type(w.field_name, "Code");
    const QString data = QDir(folder).filePath("data.txt");
    prompter->save_answers = {data};
    press(w, w.PushButton5);
    // Start 7 padded to 3 digits with prefix "A" gives A007, and the count of 3 ends at A009. The
    // field name becomes the first line.
    EXPECT_EQ(read_file(data), crlf({"Code", "A007", "A008", "A009"}));
    EXPECT_EQ(prompter->messages.last(), "Data file data.txt created.");

    w.PushButton1->click();
    w.scratch_list->item(0, 0)->setText("WIN");
    w.scratch_list->item(0, 1)->setText("2");
    // A set count of 0 is refused, so no save answer is queued and a plain click is enough.
    type(w.setcount, "0");
    w.PushButton14->click();
    EXPECT_EQ(prompter->messages.last(), "Set count should be atleast 1");
    type(w.setcount, "2");
    const QString scratch = QDir(folder).filePath("scratch.txt");
    prompter->save_answers = {scratch};
    press(w, w.PushButton14);
    // One row with quantity 2, times 2 sets, makes 4 lines.
    EXPECT_EQ(read_file(scratch), crlf({"WIN", "WIN", "WIN", "WIN"}));

    const QString members = write_file(folder, "members.txt", crlf({"No", "1", "2", "3", "4", "5"}));
    // Two cards a page and two pages a set take 4 records at a time. Records 1 to 4 come out as
    // page 1, 3 and page 2, 4, so that the cut stacks run on in order. Record 5 starts a second
    // set with a single page, whose other place is filled by an empty line.
    type(w.cards_page, "2");
    type(w.Pages_set, "2");
    const QString collated = QDir(folder).filePath("collated.txt");
    prompter->open_answers = {{members}};
    prompter->save_answers = {collated};
    prompter->yes_no_answers = {true};
    press(w, w.PushButton8);
    EXPECT_EQ(read_file(collated), crlf({"No", "1", "3", "2", "4", "5", ""}));
    EXPECT_EQ(prompter->messages.last(),
              "Data file collated.txt created.\rWarning : Last set has only 1 pages.");

    // Splitting asks for no target name. It writes to a folder called "Split Files from members",
    // which the listing step at the end reads, so this step has to come before it.
    type(w.per_file, "2");
    prompter->open_answers = {{members}};
    prompter->yes_no_answers = {true};
    press(w, w.PushButton9);
    EXPECT_EQ(prompter->messages.last(), "members.txt split into 3 files.");

    // The files are joined line by line. members.txt has two lines more than data.txt, so records
    // 4 and 5 end in an empty field after the separator.
    type(w.csv, ";");
    const QString combined = QDir(folder).filePath("datac.txt");
    prompter->open_answers = {{members, data}};
    prompter->save_answers = {combined};
    press(w, w.PushButton6);
    EXPECT_EQ(read_file(combined), crlf({"No;Code", "1;A007", "2;A008", "3;A009", "4;", "5;"}));

    w.line_separator->click();
    prompter->open_answers = {{combined}};
    press(w, w.PushButton11);
    EXPECT_EQ(prompter->messages.last(), "datac_line.txt : Created with 6 sets of data.\rMaximum lines : 1");

    prompter->folder_answers = {QDir(folder).filePath("Split Files from members")};
    const QString listing = QDir(folder).filePath("list.txt");
    prompter->save_answers = {listing};
    press(w, w.PushButton12);
    EXPECT_EQ(read_file(listing), crlf({"members_001.txt", "members_002.txt", "members_003.txt"}));
    EXPECT_EQ(prompter->messages.last(), "list.txt created.");
    save_picture(w, "data_generator_used.png");
}

// A count of 10^12 would run until the disk is full: closing the window stops it within a second and
// leaves no file, final or temporary.
TEST_F(DataToolWindows, ClosingTheDataGeneratorStopsAnEndlessRun) {
    const QString folder = fresh_folder();
    data_generator w(settings);
    w.show();
    type(w.num_count, "1000000000000");
    prompter->save_answers = {QDir(folder).filePath("data.txt")};
    // A plain click, because press() would wait for the end of a run that does not end by itself.
    w.PushButton5->click();
    // Waiting for the progress display makes sure the run is under way; closing earlier would not
    // test stopping it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.progress->isVisible(); }, mergix_test::hang_limit_ms(0.1)));
    save_picture(w, "data_generator_running.png");

    // Closing during a run asks whether to stop, so the yes must be queued before the close.
    prompter->yes_no_answers = {true};
    QElapsedTimer clock;
    clock.start();
    // windowHandle() is null until the widget has a native window, so w.show() above is required.
    w.windowHandle()->close(); // the close box
    // The run stops at its next number: a run that went on would take days.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, mergix_test::hang_limit_ms(0.1)));
    EXPECT_LT(clock.elapsed(), mergix_test::hang_limit_ms(0.1));
    EXPECT_FALSE(w.running());
    EXPECT_EQ(prompter->messages, (QStringList{tool_run::stop_question(), stopped_message({})}));
    // Hidden and system entries are listed too, so a temporary file with a leading dot would also
    // be found.
    EXPECT_TRUE(QDir(folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// More unique numbers than the range holds: refused with both counts, before any dialog asks for a file.
TEST_F(DataToolWindows, AUniqueCountPastTheRangeIsRefusedBeforeTheSaveDialog) {
    data_generator w(settings);
    w.random_numbers->click();
    w.unique->click();
    // Two digits allow 10 * 10 = 100 codes, fewer than the 150 asked for.
    type(w.no_digits, "2");
    type(w.num_count, "150");
    press(w, w.PushButton5);
    EXPECT_EQ(prompter->messages, QStringList{"Only 100 different codes can be made with these settings, and "
                                              "150 unique codes are asked for."});
    EXPECT_TRUE(prompter->dialogs.empty());
}

// A long vCard run shows on its button how many cards are written so far, and stops when the window closes.
TEST_F(DataToolWindows, TheVcardWindowCountsTheCardsWhileItRuns) {
    const QString folder = fresh_folder();
    QStringList records;
    // The run must last long enough for its counter to be read twice and for the window to close
    // in the middle; with few records it could be over before the first look.
    for (int i = 1; i <= 100000; ++i) {
        records << QString("Name %1\tSurname").arg(i);
    }
    const QString data = write_file(folder, "people.txt", crlf(records));
    vcard w(settings);
    w.show();
    prompter->open_answers = {{data}};
    // No heading: the first line is a record like the others.
    prompter->yes_no_answers = {false};
    w.PushButton2->click();
    click_cell(w.vcard_list, 0, 0);
    w.field_names->setCurrentIndex(0);
    w.add_button->click();
    prompter->save_answers = {QDir(folder).filePath("address")};
    w.PushButton1->click(); // a card file for each record
    const auto written = [&] {
        const QString caption = w.PushButton1->text();
        // The prefix is 15 characters long, so mid(15) leaves the number. Any other caption gives
        // 0, which the waits below treat as not started.
        return caption.startsWith("Writing cards. ") ? caption.mid(15).toLongLong() : 0LL;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return written() > 0; }, mergix_test::hang_limit_ms(0.1)));
    // The first wait shows only that a count appears. Keeping its value and waiting for a larger
    // one shows that the caption keeps moving.
    const long long first = written();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return written() > first; }, mergix_test::hang_limit_ms(0.1))); // it counts on
    EXPECT_FALSE(w.PushButton3->isEnabled());
    save_picture(w, "vcard_running.png");

    prompter->yes_no_answers = {true};
    w.windowHandle()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, mergix_test::hang_limit_ms(0.1)));
    EXPECT_FALSE(w.running());
    // Index 0 holds the heading question from loading the data file, so the stop question comes
    // second.
    EXPECT_EQ(prompter->messages.at(1), tool_run::stop_question());
}

// A template that cannot be saved says why in the words of every other failed write: here on a read-only
// disk, mounted in a child process of its own.
TEST_F(DataToolWindows, AVcardTemplateThatCannotBeSavedSaysWhy) {
    const QString folder = fresh_folder("disk");
    // The body runs in the child, where a failed EXPECT would not reach this process. It therefore
    // reports by return code: 0 for the right message, 1 for a wrong one, 78 if the remount
    // failed.
    const int code = mergix_test::in_small_file_system(folder.toStdString(), "1m", [&] {
        // A remount changes only the flags of the existing mount, so source, type and data can be
        // null. It comes before the window is used, so that the save meets a read-only disk.
        if (mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) !=
            0) {
            return 78;
        }
        vcard w(settings);
        prompter->yes_no_answers = {true};
        prompter->save_answers = {QDir(folder).filePath("template.txt")};
        w.save_button->click();
        // With no message at all the index is -1 and value() gives an empty text, which is
        // reported as a mismatch; last() would be invalid on an empty list.
        const QString told = prompter->messages.value(prompter->messages.size() - 1);
        if (told != "Unable to save the template template.txt: the disk is read-only.") {
            std::fprintf(stderr, "told: %s\n", told.toUtf8().constData());
            return 1;
        }
        return 0;
    });
    // Lacking the rights to mount says nothing about the window, so this is a skip and not a
    // failure.
    if (code == mergix_test::no_small_disk || code == 78) {
        GTEST_SKIP() << "no small file system can be mounted here (no mount namespace)";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(DataToolWindows, VcardWindowBuildsTemplateAndCards) {
    const QString folder = fresh_folder();
    vcard w(settings);
    EXPECT_EQ(w.windowTitle(), "VISITING CARD FORMAT");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.vcard_list->rowCount(), 15);
    EXPECT_EQ(w.vcard_list->item(14, 0)->text(), "URL");
    EXPECT_TRUE(prompter->messages.isEmpty());
    w.show();
    QCoreApplication::processEvents();
    // The table below holds window coordinates, while geometry() is relative to the tab page. The
    // page's origin in the window makes up the difference.
    const QPoint origin = w.TabPanel1->widget(0)->mapTo(&w, QPoint(0, 0));
    const std::pair<QWidget*, QRect> places[] = {
        {w.new_button, {326, 105, 239, 20}},  {w.PushButton2, {267, 138, 80, 20}},
        {w.field_names, {359, 137, 267, 20}}, {w.vcard_list, {234, 169, 425, 258}},
        {w.add_button, {671, 198, 80, 20}},   {w.clear_button, {671, 230, 80, 20}},
        {w.Label1, {698, 372, 100, 20}},      {w.load_button, {668, 404, 80, 20}},
        {w.save_button, {752, 404, 80, 20}},  {w.single_file, {407, 436, 100, 20}},
        {w.PushButton1, {234, 467, 200, 20}}, {w.PushButton3, {459, 467, 200, 20}},
        {w.Canvas1, {776, 58, 50, 50}},
    };
    for (const auto& [control, place] : places) {
        EXPECT_EQ(control->geometry().translated(origin), place) << control->metaObject()->className();
    }
    EXPECT_EQ(w.copyright_label->geometry(), QRect(712, 560, 141, 20));
    EXPECT_EQ(w.TabPanel1->geometry(), QRect(46, 20, 800, 525));

    // ADD before a data file stores -1; such a row gives the empty text.
    w.add_button->click();
    EXPECT_EQ(w.vcard_list->item(0, 1)->text(), "-1");
    w.clear_button->click();

    // The comma in "Ruiz, Jr" and the accent in "León" check escaping and encoding on the way to
    // the card.
    const QString data =
        write_file(folder, "people.txt", crlf({"Name\tSurname\tCity", "Ana\tRuiz, Jr\tLeón"}));
    prompter->open_answers = {{data}};
    prompter->yes_no_answers = {true};
    w.PushButton2->click();
    EXPECT_EQ(prompter->messages.last(), "Is this a heading ?\rName\tSurname\tCity");
    EXPECT_EQ(w.field_names->count(), 3);
    for (const auto& [row, field] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{10, 2}}) {
        // The click comes first because it sets crow, the row that ADD fills with the chosen
        // field. Row 10 with field 2 then holds "2" in column 1 and "City" in column 2.
        click_cell(w.vcard_list, row, 0);
        w.field_names->setCurrentIndex(field);
        EXPECT_EQ(w.crow, row);
        w.add_button->click();
    }
    EXPECT_EQ(w.vcard_list->item(10, 1)->text(), "2");
    EXPECT_EQ(w.vcard_list->item(10, 2)->text(), "City");
    click_cell(w.vcard_list, 2, 2);
    // The click opened an editor in the cell. Return commits its text, which cannot be read from
    // the item before that.
    auto* editor = qobject_cast<QLineEdit*>(w.vcard_list->indexWidget(w.vcard_list->model()->index(2, 2)));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Print, Inc");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the list takes the typed text in a queued call
    EXPECT_EQ(w.vcard_list->item(2, 2)->text(), "Print, Inc");

    const QString tpl = QDir(folder).filePath("template.txt");
    prompter->yes_no_answers = {true};
    prompter->save_answers = {tpl};
    w.save_button->click();
    EXPECT_EQ(prompter->messages.last(), "Template saved.");
    // One "index|text" entry for each of the 15 rows, separated by commas. Row 2 has typed text
    // and so no index, and its own comma is written as "\," to keep it from ending the entry. City
    // is the eleventh entry, for row 10.
    EXPECT_EQ(read_file(tpl), "0|Name,1|Surname,|Print\\, Inc,|,|,|,|,|,|,|,2|City,|,|,|,|\r\n");

    w.single_file->click();
    const QString chosen = QDir(folder).filePath("address");
    prompter->save_answers = {chosen};
    press(w, w.PushButton1);
    EXPECT_EQ(prompter->messages.last(), "VCARD Generated");
    // The heading line gives no card and empty rows give no line. Commas inside values are
    // escaped, while the semicolons between the parts of a name or address are not. ".txt" is
    // added to the chosen name.
    EXPECT_EQ(read_file(chosen + ".txt"),
              crlf({"BEGIN:VCARD", "VERSION:3.0", "N:Ana;Ruiz\\, Jr", "FN:Ana Ruiz\\, Jr", "ORG:Print\\, Inc",
                    "ADR;TYPE=WORK:;;;León;;;", "END:VCARD"}));

    // NEW asks first; LOAD brings the saved template back.
    prompter->yes_no_answers = {true};
    w.new_button->click();
    EXPECT_EQ(prompter->messages.last(), "Clear existing data ?");
    EXPECT_EQ(w.vcard_list->item(0, 1)->text(), "");
    EXPECT_EQ(w.field_names->count(), 0);
    // Loading works without a data file: NEW has emptied the field list, and the rows still get
    // their stored index and text.
    prompter->open_answers = {{tpl}};
    w.load_button->click();
    EXPECT_EQ(prompter->messages.last(), "Template Loaded.");
    EXPECT_EQ(w.vcard_list->item(2, 2)->text(), "Print, Inc");
    EXPECT_EQ(w.vcard_list->item(10, 1)->text(), "2");
    // A template in another encoding is named as such and changes no row.
    const QString latin = write_file(folder, "latin.txt", "|Caf\xE9");
    prompter->open_answers = {{latin}};
    w.load_button->click();
    EXPECT_EQ(
        prompter->messages.last(),
        "Line 1 of latin.txt holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again.");
    // Row 0 still has index "0" from the earlier template; the refused file would have emptied it.
    EXPECT_EQ(w.vcard_list->item(0, 1)->text(), "0");
    save_picture(w, "vcard.png");
}

// Files with a UTF-16 byte-order mark, either byte order, are read as their text by the file tools and the
// vCard generator; what they write is UTF-8.
TEST_F(DataToolWindows, Utf16FilesAreReadAsTheirText) {
    const QString folder = fresh_folder();
    const QString members =
        write_file(folder, "members.txt", utf16_file({"No", "1", "2", "3"}, QStringConverter::Utf16LE));
    const QString codes =
        write_file(folder, "codes.txt", utf16_file({"Code", "Ä1", "Ö2", "Ü3"}, QStringConverter::Utf16BE));
    data_generator w(settings);

    type(w.csv, ";");
    const QString combined = QDir(folder).filePath("datac.txt");
    prompter->open_answers = {{members, codes}};
    prompter->save_answers = {combined};
    press(w, w.PushButton6);
    EXPECT_EQ(read_file(combined), crlf({"No;Code", "1;Ä1", "2;Ö2", "3;Ü3"}));

    const QString appended = QDir(folder).filePath("appended.txt");
    prompter->open_answers = {{members, codes}};
    prompter->save_answers = {appended};
    press(w, w.PushButton7);
    // Appending puts the files one after the other with their first lines kept, so "Code" stands
    // in the middle as an ordinary line.
    EXPECT_EQ(read_file(appended), crlf({"No", "1", "2", "3", "Code", "Ä1", "Ö2", "Ü3"}));

    // Adds rows to the existing members.txt, which is still UTF-16 here. The whole file must come
    // back as UTF-8, since new lines in another encoding would garble it. This step is last for
    // the data generator because it changes an input of the two above.
    w.add_rows->click();
    type(w.start_num, "4");
    type(w.num_count, "2");
    prompter->save_answers = {members};
    press(w, w.PushButton5);
    EXPECT_EQ(read_file(members), crlf({"No", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(prompter->messages.last(), "Data file members.txt created.");

    vcard v(settings);
    const QString people =
        write_file(folder, "people.txt", utf16_file({"Name\tCity", "Ana\tLeón"}, QStringConverter::Utf16LE));
    prompter->open_answers = {{people}};
    prompter->yes_no_answers = {true};
    v.PushButton2->click();
    EXPECT_EQ(prompter->messages.last(), "Is this a heading ?\rName\tCity");
    // Only name and city are mapped, so the N line has no surname part and no semicolon.
    for (const auto& [row, field] : {std::pair{0, 0}, std::pair{10, 1}}) {
        click_cell(v.vcard_list, row, 0);
        v.field_names->setCurrentIndex(field);
        v.add_button->click();
    }
    v.single_file->click();
    const QString chosen = QDir(folder).filePath("address");
    prompter->save_answers = {chosen};
    press(v, v.PushButton1);
    EXPECT_EQ(prompter->messages.last(), "VCARD Generated");
    EXPECT_EQ(read_file(chosen + ".txt"), crlf({"BEGIN:VCARD", "VERSION:3.0", "N:Ana", "FN:Ana",
                                                "ADR;TYPE=WORK:;;;León;;;", "END:VCARD"}));
}

// Running numbers past 2^53 stay six different numbers; past the exact range the run is refused before
// the save dialog; an exponent reads as its value.
TEST_F(DataToolWindows, RunningNumbersAreExactAsFarAsTheyGo) {
    const QString folder = fresh_folder();
    data_generator w(settings);
    // This is 2^53 - 2, and six numbers reach 2^53 + 3. A double cannot hold 2^53 + 1, so counting
    // in doubles would repeat a number.
    type(w.start_num, "9007199254740990");
    type(w.num_count, "6");
    const QString data = QDir(folder).filePath("data.txt");
    prompter->save_answers = {data};
    press(w, w.PushButton5);
    const QByteArray six = crlf({"9007199254740990", "9007199254740991", "9007199254740992",
                                 "9007199254740993", "9007199254740994", "9007199254740995"});
    EXPECT_EQ(read_file(data), six);
    // The number of dialogs so far, to show that the refused run below opens no further one.
    const qsizetype dialogs = prompter->dialog_filters.size();

    // "1e1" is 10, so the last number would be 9223372036854775800 + 9 = 9223372036854775809, two
    // past the largest signed 64-bit value.
    type(w.start_num, "9223372036854775800");
    type(w.num_count, "1e1");
    // The answer names the file already written: if the dialog did open, the run could overwrite
    // it, and the last check would notice.
    prompter->save_answers = {data};
    w.PushButton5->click();
    EXPECT_EQ(prompter->messages.last(),
              "The last number 9223372036854775809 is outside the numbers that can be counted exactly "
              "(-9223372036854775807 to 9223372036854775807).");
    EXPECT_EQ(prompter->dialog_filters.size(), dialogs);
    EXPECT_FALSE(w.running());
    EXPECT_EQ(read_file(data), six);
}

TEST_F(DataToolWindows, RefusalsComeBeforeAnyDialog) {
    data_generator w(settings);
    // Three refusals in a row with no answers queued: a zero, an empty field that counts as less
    // than 1, and 11 unique codes where one digit allows 10.
    type(w.cards_page, "0");
    w.PushButton8->click();
    type(w.per_file, "");
    w.PushButton9->click();
    w.random_numbers->click();
    type(w.no_digits, "1");
    w.unique->click();
    type(w.num_count, "11");
    w.PushButton5->click();
    EXPECT_EQ(
        prompter->messages,
        (QStringList{"Cards / Page and Pages / Set must be at least 1.", "Cards / File must be at least 1.",
                     "Only 10 different codes can be made with these settings, and 11 unique codes are "
                     "asked for."}));
    EXPECT_TRUE(prompter->dialog_filters.isEmpty());
}

// A template written by hand keeps its backslashes where they stand before no character the template's own
// writer escapes; the program's own escapes ("\,") still read as before.
TEST_F(DataToolWindows, AHandWrittenVcardTemplateKeepsItsBackslashes) {
    const QString folder = fresh_folder();
    vcard w(settings);
    const QString data = write_file(folder, "people.txt", crlf({"Name\tSurname", "Ana\tRuiz"}));
    prompter->open_answers = {{data}};
    prompter->yes_no_answers = {true};
    w.PushButton2->click();
    // Each backslash is doubled in this literal. In the file, "\S" and "\D" are no escapes and
    // stay as they are, "\," reads as a comma and "\\" as one backslash. The texts stand in rows
    // 2, 3 and 7.
    const QString tpl =
        write_file(folder, "hand.txt",
                   "0|Name,1|Surname,|Acme\\Sons Ltd,|Print\\, Inc \\\\ Co,|,|,|,|C:\\Daten\\Strasse "
                   "5,|,|,|,|,|,|\r\n");
    prompter->open_answers = {{tpl}};
    w.load_button->click();
    EXPECT_EQ(prompter->messages.last(), "Template Loaded.");
    EXPECT_EQ(w.vcard_list->item(2, 2)->text(), "Acme\\Sons Ltd");
    EXPECT_EQ(w.vcard_list->item(3, 2)->text(), "Print, Inc \\ Co");
    EXPECT_EQ(w.vcard_list->item(7, 2)->text(), "C:\\Daten\\Strasse 5");

    w.single_file->click();
    const QString chosen = QDir(folder).filePath("cards");
    prompter->save_answers = {chosen};
    press(w, w.PushButton1);
    EXPECT_EQ(prompter->messages.last(), "VCARD Generated");
    // The card format has its own escaping, so each single backslash of a row is written as two
    // and the comma in the title gets one again. Rows 2, 3 and 7 become the ORG, TITLE and ADR
    // lines.
    EXPECT_EQ(
        read_file(chosen + ".txt"),
        crlf({"BEGIN:VCARD", "VERSION:3.0", "N:Ana;Ruiz", "FN:Ana Ruiz", "ORG:Acme\\\\Sons Ltd",
              "TITLE:Print\\, Inc \\\\ Co", "ADR;TYPE=WORK:;;C:\\\\Daten\\\\Strasse 5;;;;", "END:VCARD"}));
}
