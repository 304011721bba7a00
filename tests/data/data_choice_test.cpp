// Choosing, re-reading and clearing the data file; the viewer, the row editor and the constants table.
#include "base/scripted_prompter.h"
#include "data/data_choice.h"
#include "designer/constants_table_widget.h"
#include "designer/data_file_widget.h"
#include "designer/data_viewer_widget.h"
#include "support/qt_print.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Writes the bytes unchanged and returns the path. The file is closed when f goes out of scope, so
// the content is on disk before a reader opens it. A name used twice overwrites the earlier file.
QString fixture_file(const std::string& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(mergix_test::output_path("data/" + name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Googletest builds a new fixture for each test, so queued answers and recorded messages do not
// carry over from one test to the next.
class DataTab : public ::testing::Test {
protected:
    mergix_test::scripted_prompts prompts;
    // Initialised from prompts, so it has to stay declared after it.
    scripted_prompter* p = prompts.get();
};

// With yes the first line gives the field names; with no it is a record like the others.
const heading_question yes = [](const QString&) { return true; };
const heading_question no = [](const QString&) { return false; };

// The file dialog answers `file` (empty: cancelled); the heading question answers by `heading`.
data_questions answers(const QString& file, const heading_question& heading) {
    // The name is captured by value because the returned function outlives the parameter.
    return {[file] { return file; }, heading};
}

} // namespace

TEST_F(DataTab, SelectReadAndClear) {
    const QString path = fixture_file("choice.txt", "Name\tCity\nAnn\tLeeds\nBob\tYork\n");
    data_source src;
    // The update carries optional values for the controls. Reading one with * is valid only when
    // the press has set it, which is why the tests below check has_value() where nothing should
    // change.
    data_tab_update u = data_button_action(src, select_data_caption, {}, true, answers(path, yes));
    EXPECT_TRUE(u.message.isEmpty());
    EXPECT_EQ(src.data_file, path);
    EXPECT_EQ(src.datacount, 2);
    EXPECT_EQ(*u.datafile_name, QStringLiteral("choice.txt"));
    EXPECT_EQ(*u.field_menu,
              (QStringList{QStringLiteral("Select Field"), QStringLiteral("Name"), QStringLiteral("City")}));
    EXPECT_TRUE(*u.field_menu_enabled);
    EXPECT_EQ(*u.button_caption, clear_data_caption);
    EXPECT_EQ(*u.pg_qty, QStringLiteral("2"));
    EXPECT_EQ(*u.view_rows, QStringLiteral("1-2"));
    EXPECT_FALSE(u.show_viewer);
    EXPECT_EQ(data_file_path_message(src), QStringLiteral("Data File Path :\r") + path);

    // One function serves both uses of the button; the caption passed in tells it to clear this
    // time.
    u = data_button_action(src, clear_data_caption, {}, true, answers(path, yes));
    EXPECT_TRUE(src.data_file.isEmpty());
    EXPECT_TRUE(src.records.rows.empty());
    EXPECT_EQ(src.records.field_names.size(), 2); // the names stay until the next read
    EXPECT_EQ(src.datacount, 0);
    EXPECT_EQ(*u.button_caption, select_data_caption);
    EXPECT_EQ(*u.datafile_name, QStringLiteral("None"));
    EXPECT_EQ(*u.field_menu, QStringList{QStringLiteral("Select Fields")});
    EXPECT_FALSE(*u.field_menu_enabled);
    // The quantity falls back to 1, not to the record count of 0.
    EXPECT_EQ(*u.pg_qty, QStringLiteral("1"));
    EXPECT_EQ(*u.group, QStringLiteral("1"));
    EXPECT_TRUE(u.view_rows->isEmpty());
    EXPECT_TRUE(u.clear_separators && u.clear_viewer);
    EXPECT_TRUE(data_file_path_message(src).isEmpty());
    EXPECT_TRUE(u.message.isEmpty());
}

TEST_F(DataTab, CancelInvalidGroupAndUnreadableFile) {
    data_source src;
    // An empty path stands for a cancelled dialog: nothing is reported and the button keeps its
    // caption.
    data_tab_update u = data_button_action(src, select_data_caption, {}, false, answers(QString(), yes));
    EXPECT_TRUE(u.focus_num_start);
    EXPECT_TRUE(u.message.isEmpty());
    EXPECT_FALSE(*u.field_menu_enabled);
    EXPECT_FALSE(u.button_caption.has_value());

    data_read_settings grouped;
    // Nothing stands before the star, so the group is invalid. The dialog would answer with a
    // cancel here, yet the message still comes, so the group is judged regardless of that answer.
    grouped.group = QStringLiteral("*2");
    u = data_button_action(src, select_data_caption, grouped, false, answers(QString(), yes));
    EXPECT_EQ(u.message, QStringLiteral("Invalid group info"));
    EXPECT_FALSE(u.datafile_name.has_value());

    // Unlike a cancel, a failed read reports the file by its name and sets the caption back
    // explicitly.
    u = data_button_action(src, select_data_caption, {}, false,
                           answers(QStringLiteral("/nonexistent/gone.txt"), yes));
    EXPECT_TRUE(u.message.startsWith(QStringLiteral("Unable to read gone.txt")));
    EXPECT_TRUE(src.data_file.isEmpty());
    EXPECT_EQ(*u.button_caption, select_data_caption);
}

TEST_F(DataTab, GroupedReadReportsAndEncodingChangeReReadsPlain) {
    const QString path = fixture_file("grouped.txt", "A\t1\nA\t2\nB\t3\n");
    data_source src;
    data_read_settings s;
    // At most two lines per record, with a new record whenever field 1 changes: the two A lines
    // make one record and B the other, so the longest has 2 lines.
    s.group = QStringLiteral("2*1");
    data_tab_update u = data_button_action(src, select_data_caption, s, false, answers(path, no));
    EXPECT_EQ(u.message, QStringLiteral("Maximum Lines : 2"));
    EXPECT_EQ(src.records.rows.size(), 2u);
    // A grouped read that names no field keeps the file for the next press.
    data_source named;
    s.group = QStringLiteral("2*Name");
    // Without a heading there are no names from the file, so grouping by "Name" cannot be
    // resolved.
    u = data_button_action(named, select_data_caption, s, false, answers(path, no));
    EXPECT_EQ(u.message, QStringLiteral("Invalid field name"));
    EXPECT_EQ(named.data_file, path);
    EXPECT_FALSE(u.button_caption.has_value());

    s.group = QStringLiteral("2");
    s.encoding = QStringLiteral("WindowsLatin1");
    // The file comes from src, not from a dialog: the answer given here is an empty path. Three
    // lines taken two at a time make two records.
    u = encoding_changed(src, s, false, answers(QString(), no));
    EXPECT_EQ(src.records.rows.size(), 2u); // two lines per record now, by the plain reader
    EXPECT_EQ(*u.view_rows, QStringLiteral("1-2"));
    EXPECT_TRUE(u.show_viewer);

    // Only the bare comma brings the double quote with it; a comma followed by a blank does not.
    EXPECT_EQ(text_sep_for(QStringLiteral(",")), QStringLiteral("\""));
    EXPECT_EQ(text_sep_for(QStringLiteral(", ")), QString());
}

TEST_F(DataTab, ViewerShowsEditsUpdatesAndSaves) {
    data_records records;
    records.field_names = {QStringLiteral("Name"), QStringLiteral("City")};
    // The rows are uneven on purpose: the third field of the first has no heading and so no
    // column, and the second lacks a City.
    records.rows = {{QStringLiteral("Ann"), QStringLiteral("Leeds"), QStringLiteral("hidden")},
                    {QStringLiteral("Bob")},
                    {QStringLiteral("Cy"), QStringLiteral("Hull")}};
    data_viewer_widget w;
    // The widget works on these records through the pointer, so they must outlive its use, and
    // updates made in it show up in them.
    w.set_records(&records);
    // A range written backwards lists the records in falling order, so list rows and record
    // numbers differ from here on.
    w.view_rows->setText(QStringLiteral("3-1"));
    w.view();
    ASSERT_EQ(w.data_list->rowCount(), 3);
    EXPECT_EQ(w.data_list->columnCount(), 2);
    EXPECT_EQ(w.data_list->horizontalHeaderItem(1)->text(), QStringLiteral("City"));
    EXPECT_EQ(w.shown_records(), (QList<int>{3, 2, 1}));
    // A missing field still gets a cell, with empty text, so item() can be dereferenced.
    EXPECT_EQ(w.data_list->item(1, 1)->text(), QString());

    // Row 3 of the list shows record 1; edit its second cell and write it back.
    w.edit_button->click();
    EXPECT_TRUE(w.edit_mode());
    // Emits the table's signal directly, so no mouse position is needed. Rows count from 0 here:
    // row 2 is the third line, which shows record 1.
    QMetaObject::invokeMethod(w.data_list, "cellClicked", Q_ARG(int, 2), Q_ARG(int, 1));
    EXPECT_EQ(w.row_number->text(), QStringLiteral("1"));
    EXPECT_EQ(w.current_row(), 2);
    w.data_list->item(2, 1)->setText(QStringLiteral("York"));
    // Answers are used up in order. The refused update leaves the record alone but keeps the typed
    // cell, so the second press can write York without typing it again.
    p->yes_no_answers = {false, true};
    w.BevelButton1->click();
    EXPECT_EQ(records.rows[0][1], QStringLiteral("Leeds"));
    w.BevelButton1->click();
    EXPECT_EQ(p->messages, (QStringList{QStringLiteral("Update Row 1 ?"), QStringLiteral("Update Row 1 ?")}));
    // The field without a column survives the update.
    EXPECT_EQ(records.rows[0],
              (QStringList{QStringLiteral("Ann"), QStringLiteral("York"), QStringLiteral("hidden")}));

    // Typing a record number selects the row that shows it.
    w.row_number->setText(QStringLiteral("2"));
    EXPECT_EQ(w.data_list->currentRow(), 1);

    const QString path = QString::fromStdString(mergix_test::output_path("data/Untitled.txt"));
    p->save_answers = {path};
    w.save_button->click();
    EXPECT_EQ(p->messages.last(), QStringLiteral("Untitled.txt created."));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Records are parted by CR LF with none after the last, and Bob's short record gets no Tab to
    // fill it up.
    EXPECT_EQ(f.readAll(), QByteArray("Name\tCity\r\nAnn\tYork\thidden\r\nBob\r\nCy\tHull"));
    // Closed so that the same QFile can be opened again after the next save.
    f.close();
    // A value that holds a line break (a quoted CSV field) is saved on its record's line, and the user is
    // told that it was changed.
    records.rows.set(2, {QStringLiteral("Cy"), QStringLiteral("Hull\r\nEast"), QStringLiteral("a\tb")});
    p->save_answers = {path};
    w.save_button->click();
    EXPECT_EQ(p->messages.last(), QStringLiteral("Untitled.txt created.\r2 values holding Tab, CR or LF were "
                                                 "written with blanks in their place."));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Name\tCity\r\nAnn\tYork\thidden\r\nBob\r\nCy\tHull  East\ta b"));

    w.view_all();
    EXPECT_EQ(w.view_rows->text(), QStringLiteral("1-3"));
    EXPECT_EQ(w.shown_records(), (QList<int>{1, 2, 3}));

    // No records: "Data Rows" is emptied and the list stays.
    data_records none;
    w.set_records(&none);
    w.view_rows->setText(QStringLiteral("All"));
    w.view();
    EXPECT_TRUE(w.view_rows->text().isEmpty());
    EXPECT_EQ(w.data_list->rowCount(), 3);
    w.clear_view();
    // Only now do the old rows go; one column remains.
    EXPECT_EQ(w.data_list->rowCount(), 0);
    EXPECT_EQ(w.data_list->columnCount(), 1);
}

TEST_F(DataTab, ConstantsTableButtons) {
    constants_table_widget w;
    w.set_constants({{QStringLiteral("a"), QStringLiteral("1")},
                     {QStringLiteral("b"), QStringLiteral("2")},
                     {QStringLiteral("c"), QStringLiteral("3")}});
    w.PushButton10->click(); // before any click the first row goes
    EXPECT_EQ(w.constants().front().name, QStringLiteral("b"));
    // Two rows are left after the deletion, and each press appends a blank one, making four.
    w.PushButton9->click();
    w.PushButton9->click();
    ASSERT_EQ(w.constants().size(), 4u);
    EXPECT_EQ(w.constants().back(), (job_constant{QString(), QString()}));
    // Selects the last row, counted from 0, so that its deletion leaves no row at the remembered
    // place.
    QMetaObject::invokeMethod(w.konstants, "cellClicked", Q_ARG(int, 3), Q_ARG(int, 0));
    w.PushButton10->click();
    EXPECT_EQ(w.constants().size(), 3u);
    w.PushButton10->click(); // the clicked row is gone and none moved into its place
    EXPECT_EQ(w.constants().size(), 3u);
    w.PushButton11->click();
    EXPECT_TRUE(w.constants().empty());
}

TEST_F(DataTab, DataFileControls) {
    const QString path = fixture_file("widget.csv", "Name,City\n\"Smith, Ann\",Leeds\n");
    data_source src;
    data_file_widget w;
    w.set_source(&src);
    std::vector<data_tab_update> updates;
    w.on_update = [&updates](const data_tab_update& u) { updates.push_back(u); };
    EXPECT_TRUE(w.group->isHidden());
    EXPECT_FALSE(w.text_sep->isEnabled());
    // Setting the separator alone fills in and enables the quote field.
    w.field_sep->setText(QStringLiteral(","));
    EXPECT_EQ(w.text_sep->text(), QStringLiteral("\""));
    EXPECT_TRUE(w.text_sep->isEnabled());

    // One dialog answer holding a list of one file.
    p->open_answers = {{path}};
    p->yes_no_answers = {true};
    w.data_button->click();
    // The question shows the line already split, with a Tab where the file has a comma.
    EXPECT_EQ(p->messages, QStringList{QStringLiteral("Name\tCity\rIs this a heading ?")});
    EXPECT_EQ(src.records.rows.size(), 1u);
    EXPECT_EQ(src.records.rows[0][0], QStringLiteral("Smith, Ann"));
    EXPECT_EQ(w.data_button->text(), clear_data_caption);
    EXPECT_EQ(w.datafile_name->text(), QStringLiteral("widget.csv"));
    ASSERT_EQ(updates.size(), 1u);

    // Clicking the label only shows the path; it sends no update, as the count of 2 after the next
    // press confirms.
    QTest::mouseClick(w.datafile, Qt::LeftButton);
    EXPECT_EQ(p->messages.last(), QStringLiteral("Data File Path :\r") + path);

    // The same button now clears. Emptying the field separator also disables the quote field
    // again.
    w.data_button->click();
    EXPECT_EQ(w.data_button->text(), select_data_caption);
    EXPECT_EQ(w.datafile_name->text(), QStringLiteral("None"));
    EXPECT_TRUE(w.field_sep->text().isEmpty());
    EXPECT_FALSE(w.text_sep->isEnabled());
    EXPECT_EQ(updates.size(), 2u);

    // What the read has to tell reaches the user before the controls change.
    w.group->setText(QStringLiteral("*2"));
    w.data_button->click();
    EXPECT_EQ(p->messages.last(), QStringLiteral("Invalid group info"));
    // A refused group still sends its update.
    EXPECT_EQ(updates.size(), 3u);
}
