// The designer's "SELECT / VIEW DATA" page in the shown window: every control at its place with its
// caption, state and keyboard order, the two lists as designed, and the page's controls driven as the user
// (or, for the controls that stay hidden, a loaded job) drives them.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/mysql_export_window.h"
#include "designer/variable_data_window.h"
#include "designer_window_support.h"
#include "support/test_paths.h"
#include "window_places.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::click_cell;
using mergix_test::data_file;
using mergix_test::editor_open;

namespace {

constexpr int data_page = 2;

class DataTabLayout : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<scripted_prompter>();
        prompts = scripted.get();
        install_prompter(std::move(scripted));
    }

    // The window shown on the data page.
    std::unique_ptr<variable_data> shown_window() {
        auto w = std::make_unique<variable_data>(settings);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->TabPanel1->setCurrentIndex(data_page);
        QCoreApplication::processEvents();
        return w;
    }

    // Reads `path` through the data button, its first line taken as the field names.
    void choose_data_file(variable_data& w, const QString& path) {
        prompts->open_answers.push_back({path});
        prompts->yes_no_answers.push_back(true);
        QTest::mouseClick(w.data_tab().data_file->data_button, Qt::LeftButton);
    }

    program_settings settings = mergix_test::designer_test_settings();
    scripted_prompter* prompts = nullptr;
};

// What a control shows: its caption or text, a menu's items or a list's headings joined by "|".
QString text_of(const QWidget* widget) {
    QStringList parts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* menu = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < menu->count(); ++i) {
            parts << menu->itemText(i);
        }
    }
    if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        for (int c = 0; c < table->columnCount(); ++c) {
            parts << table->horizontalHeaderItem(c)->text();
        }
    }
    return parts.join(QLatin1Char('|'));
}

// The horizontal alignment of a label's or a field's text: 'l', 'r' or '?'.
char alignment_of(const QWidget* widget) {
    Qt::Alignment align;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        align = label->alignment();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        align = edit->alignment();
    }
    if (align & Qt::AlignRight) {
        return 'r';
    }
    return align & Qt::AlignLeft ? 'l' : '?';
}

struct control_case {
    const char* name;
    QRect place; // left, top, width, height in the window
    const char* text;
    bool shown;
    char align = 0; // 'l', 'r'; 0 for controls without a text alignment
    bool enabled = true;
};

const control_case page_controls[] = {
    {"encoding_label", {70, 67, 62, 20}, "Encoding", true, 'r'},
    {"in_file_encoding", {140, 67, 120, 20}, "UTF8|UTF16|ASCII|MacRoman|WindowsLatin1", true},
    {"Label56", {282, 67, 105, 20}, "Field Separator", false, 'r'},
    {"field_sep", {397, 67, 50, 22}, "", false, 'r'},
    {"Label62", {449, 68, 105, 20}, "Text Separator", false, 'r'},
    {"text_sep", {564, 68, 50, 22}, "", false, 'r', false},
    {"sort_fields", {656, 67, 80, 22}, "", false, 'l'},
    {"sort_button", {748, 68, 80, 20}, "Sort", false},
    {"PushButton12", {70, 92, 65, 20}, "SQL", false},
    {"data_button", {140, 92, 120, 20}, "Select Data File", true},
    {"Label41", {282, 91, 105, 20}, "Group by*Field", false, 'r'},
    {"group", {397, 91, 50, 22}, "1", false, 'r'},
    {"Label57", {476, 92, 75, 20}, "Data Rows", true, 'r'},
    {"view_rows", {563, 92, 173, 22}, "", true, 'l'},
    {"view_data_button", {748, 92, 80, 20}, "View Data", true},
    {"datafile", {70, 117, 62, 20}, "Data File", true, 'l'},
    {"datafile_name", {140, 117, 307, 22}, "None", true, 'l'},
    {"data_list", {70, 141, 760, 202}, " ", true},
    {"Label61", {65, 355, 91, 20}, "Row Number : ", true, 'r'},
    {"row_number", {160, 355, 80, 22}, "", true, 'r'},
    {"edit_button", {260, 355, 60, 22}, "EDIT", false},
    {"BevelButton1", {330, 355, 60, 22}, "UPDATE", false},
    {"save_button", {400, 355, 60, 22}, "SAVE", false},
    {"field_label", {508, 355, 59, 20}, "Qty Field", false, 'r'},
    {"qty_field_name", {579, 355, 105, 22}, "", false, 'l'},
    {"multiples_label", {693, 355, 74, 20}, "Multiples of", false, 'l'},
    {"multiples", {776, 355, 54, 22}, "1", false, 'l'},
    {"Label48", {70, 377, 100, 20}, "konstants", false, 'l'},
    {"konstants", {70, 401, 455, 108}, "Name|Value", false},
    {"PushButton9", {532, 415, 40, 20}, "+", false},
    {"PushButton10", {532, 447, 40, 20}, "-", false},
    {"PushButton11", {532, 479, 40, 20}, "C", false},
    {"Label53", {608, 405, 103, 20}, "Variable Marker", false, 'r'},
    {"var_start", {714, 405, 40, 22}, "[", false, 'r'},
    {"Label54", {759, 405, 24, 20}, "End", false, 'r'},
    {"var_end", {790, 405, 40, 22}, "]", false, 'r'},
    {"ignore_linebreak", {615, 447, 144, 20}, "Ignore Line Breaks", false},
    {"Label55", {606, 484, 103, 20}, "Missing Glyph", false, 'r'},
    {"missing_glyph", {719, 484, 28, 22}, "?", false, 'r'},
    {"reat_text", {70, 517, 135, 20}, "Read text from file", false},
    {"read_file_encoding", {213, 516, 120, 20}, "UTF8|UTF16|ASCII|MacRoman|WindowsLatin1", false},
};

} // namespace

TEST_F(DataTabLayout, EveryControlAtItsPlaceInItsStartingState) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    ASSERT_EQ(std::size(page_controls), 41u);
    // Twice, with another page shown in between: leaving and coming back shows no hidden control.
    for (int pass = 0; pass < 2; ++pass) {
        for (const control_case& c : page_controls) {
            SCOPED_TRACE(c.name);
            mergix_test::expect_places(*w, w->TabPanel1, pass == 0 ? -1 : data_page, {{c.name, c.place}});
            const auto* control = d.findChild<QWidget*>(QLatin1String(c.name));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(text_of(control), QString::fromUtf8(c.text));
            EXPECT_EQ(control->isVisible(), c.shown);
            EXPECT_EQ(control->isEnabled(), c.enabled);
            if (c.align) {
                EXPECT_EQ(alignment_of(control), c.align);
            }
            const bool has_tip = control == d.data_file->group || control == d.sort_fields;
            EXPECT_EQ(control->toolTip().isEmpty(), !has_tip);
        }
        w->TabPanel1->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(d.data_file->group->toolTip(), "3*1");
    EXPECT_EQ(d.sort_fields->toolTip(), "1;2");
    EXPECT_TRUE(d.data_file->datafile_name->isReadOnly());
    EXPECT_FALSE(d.ignore_linebreak->isChecked());
    EXPECT_EQ(d.data_file->in_file_encoding->currentIndex(), 0);
    EXPECT_EQ(d.read_file_encoding->currentIndex(), 0);
    EXPECT_FALSE(d.viewer->edit_mode());
    for (const QPushButton* button : d.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->objectName().toStdString();
    }

    w->TabPanel1->setCurrentIndex(data_page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(mergix_test::output_path("data_tab.png"))));
}

TEST_F(DataTabLayout, ListsAsDesigned) {
    auto w = shown_window();
    const QTableWidget* data_list = w->data_tab().viewer->data_list;
    const QTableWidget* konstants = w->data_tab().constants->konstants;
    // The record list starts with one blank-headed column and no rows, and shows both scroll bars even so.
    EXPECT_EQ(data_list->columnCount(), 1);
    EXPECT_EQ(data_list->rowCount(), 0);
    EXPECT_TRUE(data_list->horizontalHeader()->isVisible());
    EXPECT_TRUE(data_list->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(data_list->verticalScrollBar()->isVisible());
    EXPECT_EQ(data_list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // The constants: "Name" 80 wide, "Value" takes the rest; no horizontal scroll bar, columns fixed.
    EXPECT_EQ(konstants->columnWidth(0), 80);
    EXPECT_TRUE(konstants->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(konstants->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(konstants->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(konstants->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    for (const QTableWidget* list : {data_list, konstants}) {
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_FALSE(list->verticalHeader()->isVisible());
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_FALSE(list->showGrid()); // the cells draw their own left and top lines
    }
}

TEST_F(DataTabLayout, KeyboardOrderOfThePage) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    // Every control that takes the focus, in the page's order, hidden ones included.
    const QStringList order = {"data_list",        "view_data_button",   "view_rows",
                               "data_button",      "in_file_encoding",   "group",
                               "field_sep",        "PushButton11",       "PushButton10",
                               "PushButton9",      "read_file_encoding", "reat_text",
                               "konstants",        "var_start",          "var_end",
                               "ignore_linebreak", "missing_glyph",      "row_number",
                               "text_sep",         "edit_button",        "BevelButton1",
                               "save_button",      "qty_field_name",     "multiples",
                               "sort_button",      "sort_fields",        "PushButton12",
                               "datafile_name"};
    // In the window's focus chain they follow one another, with nothing that takes the focus between them.
    QStringList chain;
    for (QWidget* next = d.viewer->data_list; chain.size() < order.size(); next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus) {
            chain << next->objectName();
        }
    }
    EXPECT_EQ(chain, order);

    // Tab walks the shown controls that take the focus, passing over the hidden ones.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    d.viewer->data_list->setFocus();
    QStringList walked{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(walked, (QStringList{"data_list", "view_data_button", "view_rows", "data_button",
                                   "in_file_encoding", "row_number", "datafile_name"}));
}

// The viewer in the shown page: the label "Data File", a click in the list, and edit mode held in the
// caption colour of "EDIT" (hidden: pressed as code presses it).
TEST_F(DataTabLayout, ViewerRowsAndEditMode) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    data_viewer_widget& v = *d.viewer;
    QTest::mouseClick(d.data_file->datafile, Qt::LeftButton);
    EXPECT_TRUE(prompts->messages.isEmpty()); // no data file: the label tells nothing

    w->form().job.elements.push_back(make_element_row({"Text"}));
    w->form().job.elements.push_back(make_element_row({"Text"}));
    w->form().editor.crow = 0;
    w->show_form();
    choose_data_file(*w, data_file("viewer.txt", "Name\tCity\r\nAnn\tParis\r\nBob\tRome\r\nCy\tOslo\r\n"));
    QTest::mouseClick(v.view_data_button, Qt::LeftButton);
    ASSERT_EQ(v.data_list->rowCount(), 3);
    EXPECT_EQ(v.data_list->columnWidth(1), 100);

    // A click on a record puts its number into "Row Number : " and leaves the element row where it was.
    click_cell(v.data_list, 1, 0);
    EXPECT_EQ(v.row_number->text(), "2");
    EXPECT_FALSE(editor_open(v.data_list));
    EXPECT_EQ(w->form().editor.crow, 0);
    w->elements_tab().font_name->setCurrentIndex(2);
    EXPECT_TRUE(w->form().job.elements[0][col_font].startsWith("Courier*"));
    EXPECT_TRUE(w->form().job.elements[1][col_font].isEmpty());

    v.edit_button->click();
    EXPECT_EQ(v.edit_button->palette().color(QPalette::ButtonText), QColor(0xFF, 0, 0));
    click_cell(v.data_list, 2, 1);
    EXPECT_TRUE(editor_open(v.data_list));
    v.edit_button->click();
    EXPECT_EQ(v.edit_button->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_FALSE(v.edit_mode());
}

// A change of encoding reads the file again and shows its records at once. A Windows file read as UTF8
// is told, and read in its own encoding it is not.
TEST_F(DataTabLayout, EncodingChangeReadsAgainAndShows) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    choose_data_file(*w, data_file("latin1.txt", "Name\tCity\r\nJos\xe9\tK\xf6ln\r\n"));
    ASSERT_EQ(w->data().records.rows.size(), 1u);
    EXPECT_NE(w->data().records.rows[0][0], QString::fromUtf8("José"));
    EXPECT_EQ(d.viewer->data_list->rowCount(), 0);
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_EQ(
        prompts->messages.last(),
        QString::fromUtf8("Line 2 : bytes that are no UTF8 text are read as \uFFFD; is the file in another "
                          "encoding?"));
    const qsizetype told = prompts->messages.size();

    prompts->yes_no_answers.push_back(true);
    QTest::keyClick(d.data_file->in_file_encoding, Qt::Key_End);
    EXPECT_EQ(d.data_file->in_file_encoding->currentText(), "WindowsLatin1");
    EXPECT_FALSE(prompts->messages.mid(told).join("|").contains("bytes that are no")); // the question alone
    ASSERT_EQ(w->data().records.rows.size(), 1u);
    EXPECT_EQ(d.viewer->view_rows->text(), "1-1");
    ASSERT_EQ(d.viewer->data_list->rowCount(), 1);
    EXPECT_EQ(d.viewer->data_list->item(0, 0)->text(), QString::fromUtf8("José"));
    EXPECT_EQ(d.viewer->data_list->item(0, 1)->text(), QString::fromUtf8("Köln"));
}

// The data file dialog offers CSV files, and a file named "*.csv" is read as CSV although the separator
// fields stay hidden and empty: a quoted comma stays in its field.
TEST_F(DataTabLayout, ACsvDataFileIsReadAsCsv) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    choose_data_file(*w, data_file("people.csv", "Name,City\r\n\"Smith, Ann\",\"Paris\"\r\nBob,Rome\r\n"));
    ASSERT_FALSE(prompts->dialog_filters.isEmpty());
    EXPECT_TRUE(prompts->dialog_filters.last().contains("*.csv"))
        << prompts->dialog_filters.last().toStdString();
    EXPECT_TRUE(prompts->dialog_filters.last().contains("*.txt"))
        << prompts->dialog_filters.last().toStdString();
    EXPECT_TRUE(d.data_file->field_sep->isHidden());
    EXPECT_TRUE(d.data_file->field_sep->text().isEmpty());
    EXPECT_EQ(w->data().records.field_names, QStringList({"Name", "City"}));
    ASSERT_EQ(w->data().records.rows.size(), 2u);
    EXPECT_EQ(w->data().records.rows[0], QStringList({"Smith, Ann", "Paris"}));
    EXPECT_EQ(w->data().records.rows[1], QStringList({"Bob", "Rome"}));
}

// The hidden settings of the page go out with a saved job and come back with a loaded one, and stay hidden.
TEST_F(DataTabLayout, HiddenSettingsTravelWithJobs) {
    const QString job = QString::fromStdString(mergix_test::output_path("data_settings.txt"));
    {
        auto w = shown_window();
        designer_data_tab& d = w->data_tab();
        // As a loaded job sets them: the hidden controls take texts from code.
        d.data_file->group->setText("3*1");
        d.qty_field_name->setText("Qty");
        d.multiples->setText("4");
        d.var_start->setText("{[");
        d.ignore_linebreak->setChecked(true);
        d.missing_glyph->setText("#");
        d.constants->PushButton9->click();
        d.constants->konstants->item(0, 0)->setText("city");
        d.constants->konstants->item(0, 1)->setText("Paris");
        prompts->save_answers.push_back(job);
        QTest::mouseClick(w->elements_tab().save_settings, Qt::LeftButton);
    }
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    prompts->open_answers.push_back({job});
    QTest::mouseClick(w->elements_tab().load_settings, Qt::LeftButton);
    const std::pair<QLineEdit*, const char*> texts[] = {
        {d.data_file->group, "3*1"}, {d.qty_field_name, "Qty"}, {d.multiples, "4"},
        {d.var_start, "{["},         {d.var_end, "]}"},         {d.missing_glyph, "#"}};
    for (const auto& [field, text] : texts) {
        EXPECT_EQ(field->text(), text) << field->objectName().toStdString();
        EXPECT_FALSE(field->isVisible());
    }
    EXPECT_TRUE(d.ignore_linebreak->isChecked());
    ASSERT_EQ(d.constants->konstants->rowCount(), 1);
    EXPECT_EQ(d.constants->konstants->item(0, 1)->text(), "Paris");
    EXPECT_FALSE(d.constants->konstants->isVisible());
    EXPECT_EQ(w->elements_tab().text_label->text(), "ABC {[Var. Field]}");
}

// The markers and the missing-glyph text are texts, never lengths: a unit suffix or a number stays as typed.
TEST_F(DataTabLayout, MarkersAndGlyphStayAsTyped) {
    struct marker_case {
        const char* start;
        const char* end; // the end marker that follows
        const char* glyph;
    };
    const marker_case cases[] = {{"<mm", "mm<", "1in"}, {"<<", "<<", "2cm"}, {"{[", "]}", "5"}};
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    for (const marker_case& c : cases) {
        d.var_start->setText(c.start);
        d.missing_glyph->setText(c.glyph);
        EXPECT_EQ(w->form().job.settings.var_start, c.start);
        EXPECT_EQ(w->form().job.settings.var_end, c.end);
        EXPECT_EQ(d.var_end->text(), c.end);
        EXPECT_EQ(w->form().job.settings.missing_glyph, c.glyph);
        EXPECT_EQ(w->elements_tab().text_label->text(),
                  QStringLiteral("ABC ") + c.start + "Var. Field" + c.end);
    }
    d.var_end->setText("2pt");
    EXPECT_EQ(w->form().job.settings.var_end, "2pt");
}

// "Sort" orders the records by the sort fields and shows them all with the key column.
TEST_F(DataTabLayout, SortShowsTheSortedRecords) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    choose_data_file(*w, data_file("sort.txt", "Name\tNo\r\nAnn\t10\r\nBob\t9\r\nCy\t100\r\n"));
    d.sort_fields->setText("2,0");
    d.sort_button->click();
    EXPECT_EQ(d.viewer->view_rows->text(), "1-3");
    ASSERT_EQ(d.viewer->data_list->rowCount(), 3);
    EXPECT_EQ(d.viewer->data_list->item(0, 0)->text(), "Bob");
    EXPECT_EQ(d.viewer->data_list->item(2, 0)->text(), "Cy");
    EXPECT_EQ(d.viewer->data_list->horizontalHeaderItem(2)->text(), "sort_column");
}

// "Read text from file" writes the first line of a file, in the chosen encoding, into the current row's
// text; without a current row it asks for no file.
TEST_F(DataTabLayout, ReadTextFromFileFillsTheCurrentRow) {
    auto w = shown_window();
    designer_data_tab& d = w->data_tab();
    d.reat_text->click();
    EXPECT_TRUE(prompts->dialog_filters.isEmpty());

    w->form().job.elements.push_back(make_element_row({"Text"}));
    w->form().editor.crow = 0;
    w->show_form();
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar ch : QString::fromUtf8("Grüße\r\nsecond")) {
        utf16.append(char(ch.unicode() & 0xff)).append(char(ch.unicode() >> 8));
    }
    prompts->open_answers.push_back({data_file("line.txt", utf16)});
    d.read_file_encoding->setCurrentIndex(1);
    d.reat_text->click();
    EXPECT_EQ(w->form().job.elements[0][col_text], QString::fromUtf8("Grüße"));
    EXPECT_EQ(w->elements_tab().variable_box->item(0, col_text)->text(), QString::fromUtf8("Grüße"));
}

// "SQL" opens the export window modally with the session's connection defaults.
TEST_F(DataTabLayout, SqlButtonOpensTheExportWindow) {
    settings.sql_connection.host = "db.example";
    auto w = shown_window();
    QString host;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        if (auto* window = dynamic_cast<get_sql*>(QApplication::activeModalWidget())) {
            host = window->sql_host->text();
            modal = window->isModal();
            window->close();
        }
    });
    w->data_tab().PushButton12->click();
    EXPECT_TRUE(modal);
    EXPECT_EQ(host, "db.example");
}
