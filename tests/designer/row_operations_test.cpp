// The element table's row buttons: the default row "+" gives each type in millimetres and in inches, "-",
// "New" and "++" on the form, and the buttons pressed in the window.
#include "base/program_settings.h"
#include "designer/job_test_support.h"
#include "designer/row_operations.h"
#include "designer/variable_data_window.h"
#include "job/element_kinds.h"
#include "support/test_paths.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::make_form;

namespace {

// Joins a row's cells with "|" so that one comparison covers the whole row and a failure prints it
// in full. Empty cells still count, because twelve cells always give eleven bars.
QString joined(const element_row& row) {
    return QStringList(row.begin(), row.end()).join('|');
}

// The colour cell is a comma-separated list, and the two constants differ only in its first two
// parts: a filled element has its colour first and None second, a stroked one the reverse. The
// third part is the stroke width, .25 in a default row.
const QString black_fill = QStringLiteral("0 0 0 1,None,.25,100,100,0");
const QString black_stroke = QStringLiteral("None,0 0 0 1,.25,100,100,0");

// The row is written with "$c" to keep the long colour cell out of the table, and the test puts
// `color` in its place before comparing. Where the row has no "$c", as for "Start Clip", `color`
// plays no part.
struct new_row_case {
    const char* type;
    const char* unit;
    QString row; // the twelve cells joined by "|", "$c" for the colour cell
    QString color;
};

TEST(AddElementRow, DefaultRowOfEachTypeInTheUnit) {
    // Default lengths are the same physical size in each unit, written with two decimals: 30.00 mm
    // is 30 / 25.4 = 1.18 in, and 5.00 mm is 5 / 25.4 * 72 = 14.17 pt. Not every number is a
    // length to convert: the 5 and 12.50 of "OPA" and "L MARK" in inches are the same as those of
    // "TOYO" in millimetres, and the counts in "2x3" stay whole.
    const new_row_case cases[] = {
        {"Next Page", "mm", "Next Page|||||||2|Helvetica*Normal|10|$c|", black_fill},
        {"Variable", "in", "Variable|var1|||||||Helvetica*Normal|10|$c|", black_fill},
        {"Text", "mm", "Text|||LT|0||||Helvetica*Normal|10|$c|", black_fill},
        {"Text Kern", "mm", "Text Kern|||LL|0|5.00|4.00||Helvetica*Normal|10|$c|", black_fill},
        {"Text Kern", "in", "Text Kern|||LL|0|0.20|0.16||Helvetica*Normal|10|$c|", black_fill},
        {"Text Fit", "pt", "Text Fit|||L|0|14.17|11.34||Helvetica*Normal|10|$c|", black_fill},
        {"Text Circle", "in", "Text Circle|||L|0||C,0||Helvetica*Normal|10|$c|", black_fill},
        {"Text Vertical", "mm", "Text Vertical|||LB||5.00|4.00||Helvetica*Normal|10|$c|", black_fill},
        {"Text Split", "in", "Text Split|0||L|0||0.16||Helvetica*Normal|10|$c|", black_fill},
        {"Text Swing", "mm", "Text Swing|||L|0||5,2||Helvetica*Normal|10|$c|", black_fill},
        {"Text Random", "in", "Text Random|0|0|LB|0,2x3,R|1.18|0.79||Helvetica*Normal|10|$c|", black_fill},
        {"Text Para", "in", "Text Para|||LT|0|1.18|0.16||Helvetica*Normal|10,L|$c|", black_fill},
        {"Text Transform", "mm", "Text Transform|||L|0||0,0,-1||Helvetica*Normal|10|$c|", black_fill},
        {"Text Repeat", "in", "Text Repeat|||LB|0|20|1||Helvetica*Normal|10|$c|", black_fill},
        {"Text Fill", "mm", "Text Fill|||LB|0|20|20||Helvetica*Normal|10|$c|", black_fill},
        {"Text Clip", "in", "Text Clip|||L||1.18|0.20||Helvetica*Normal|10|$c|", "None,None,.25,100,100,0"},
        {"Start Clip", "mm", "Start Clip|||||||||||", ""},
        {"Clip", "in", "Clip|||LB|0.08|1.18|1.18|0,360||C|$c|", "None,None,.25,100,100,0"},
        {"Image", "mm", "Image|||LB|0|35.00|45.00||Y|0|$c|", "None,None,.25,100,100,0"},
        {"PDF", "in", "PDF|||LB|0|5.83|8.27||Y|0|$c|", "None,None,.25,100,100,0"},
        {"Code 128", "mm", "Code 128|||LB|0|30.00|10.00||Helvetica|10,2.00,0|$c|", black_stroke},
        {"EAN 13", "in", "EAN 13|||LB|0|1.18|0.39||Helvetica|8,0.08,0|$c|", black_stroke},
        {"QR Code", "in", "QR Code|||LB|0|1.18|1||Helvetica*Normal|0,0,0|$c|", black_stroke},
        {"Data Matrix", "mm", "Data Matrix|||LB|0|30.00|30.00||Helvetica*Normal|0,0,0|$c|", black_stroke},
        {"PDF 417", "mm", "PDF 417|||LB|0|30.00|||Helvetica|0,0,0|$c|", black_stroke},
        {"Line", "in", "Line|||L|0|1.18|||Helvetica*Normal|10|$c|", black_stroke},
        {"Rectangle", "mm", "Rectangle|||LB|0|30.00|30.00||Helvetica*Normal|10,0|$c|", black_stroke},
        {"Circle", "in", "Circle|||LB|0|1.18|1.18||Helvetica*Normal|10|$c|", black_fill},
        {"Q_Paper", "in", "Q_Paper|||LT|0|1.18|0.16||Helvetica*Normal|10,L|$c|", black_fill},
        // No "Vertex" colour in the list: the marks are black rather than the colour of the row before.
        {"VERTEX", "mm", "VERTEX|||||3.00|2.00|2x2|Helvetica*Normal|R|$c|", "0 0 0 1,0 0 0 0,.25,100,100,0"},
        {"OPA", "in", "OPA|5|12.50|||0.16|0.08||Helvetica*Normal|0|$c|", black_fill},
        {"L MARK", "in", "L MARK|5|12.50|||0.79|0.00||Helvetica*Normal|0|$c|", black_fill},
        {"TOYO", "mm", "TOYO|5|12.50|||20.00|1.00||Helvetica*Normal|0|$c|", black_fill},
    };
    // Each case needs a new form: row number 0, and the "2" that "Next Page" gets as its text,
    // hold only for a job that has had no rows before.
    for (const new_row_case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" in ") + c.unit);
        job_form form = make_form(c.unit);
        // A style the reset must not carry over.
        form.set_stroke_width("3");
        const added_row added = add_element_row(form, c.type);
        ASSERT_EQ(added.row, 0);
        QString expected = c.row;
        expected.replace("$c", c.color);
        EXPECT_EQ(joined(form.job.elements[0]), expected);
        // The new row must also become the current one, since the font and colour menus write into
        // the row that `crow` names.
        EXPECT_EQ(form.editor.crow, 0);
        EXPECT_FALSE(form.editor.var_add);
    }
}

// Walks the element table itself rather than a list kept in the test, so a kind added there
// without a default row fails here, and the trace gives its name.
TEST(AddElementRow, EveryTypeHasADefaultRow) {
    for (const element_kind& kind : element_kinds()) {
        SCOPED_TRACE(kind.name.toStdString());
        job_form form = make_form("in");
        ASSERT_EQ(add_element_row(form, kind.name).row, 0);
        EXPECT_EQ(form.editor.view.headings.size(), element_columns);
        // The check applies only to kinds whose second caption is a position: the "u" in "X (u)"
        // is replaced by the form's unit. A kind with fewer than two captions gives an empty
        // string from value(1) and is skipped, with no read past the end of the list.
        if (kind.captions.value(1) == "X (u)") {
            EXPECT_EQ(form.editor.view.headings[1], "X (in)");
        }
        EXPECT_EQ(form.editor.view.label40_visible, kind.has(bar_code));
    }
}

// The steps share one form and depend on their order. The rows end up as 0 Text, 1 Add Pages, 2
// Next Page, 3 Image, and later checks look back at row 0 to see that adding rows did not disturb
// it.
TEST(AddElementRow, HeaderRowsPagesAndTheRowShownBefore) {
    job_form form = make_form();
    add_element_row(form, "Text");
    form.set_font_type(1); // Bold, into row 0
    EXPECT_EQ(form.job.elements[0][col_font], "Helvetica*Bold");
    // With this header setting on, the type cell gets the prefix "H_", so code that compares types
    // has to expect "H_Add Pages" as well as the plain name.
    form.editor.view.variable_header = 1;
    const added_row page = add_element_row(form, "Add Pages");
    EXPECT_EQ(form.job.elements[1][col_type], "H_Add Pages");
    EXPECT_EQ(page.edit_column, col_text);
    const added_row header = add_element_row(form, "Next Page");
    // A first "Next Page" would get 2. The "Add Pages" row before it has already advanced the same
    // counter, so this one gets 3.
    EXPECT_EQ(form.job.elements[2][col_text], "3");
    EXPECT_TRUE(add_element_row(form, "Image").select);
    EXPECT_EQ(form.editor.view.text_label, "e.g. [filename].jpg");
    (void)header;
    // The first row kept its cells through the resets; the last row is current, but the font menus leave
    // an image's proportions flag alone.
    EXPECT_EQ(form.job.elements[0][col_font], "Helvetica*Bold");
    EXPECT_EQ(form.job.elements[0][col_color], black_fill);
    EXPECT_EQ(form.editor.crow, 3);
    form.set_font_type(2);
    EXPECT_EQ(form.job.elements[3][col_font], "Y");
    EXPECT_EQ(form.job.elements[0][col_font], "Helvetica*Bold");
    form.editor.view.variable_header = 0;
    // The column to edit next depends on the type: the text for "Add Pages", X for "Text", and -1
    // for "Set Clip", which has none. An unknown type is told apart by a row of -1, so callers
    // must check `row` before using it as an index.
    EXPECT_EQ(add_element_row(form, "Text").edit_column, col_x);
    EXPECT_EQ(add_element_row(form, "Set Clip").edit_column, -1);
    EXPECT_EQ(add_element_row(form, "no such type").row, -1);
}

TEST(RowButtons, DeleteKeepsTheUnselectedRowsAndNewEmptiesTheJob) {
    job_form form = make_form("in");
    // Gives rows 0 Text, 1 Line, 2 Next Page with text 2, 3 Circle and 4 Next Page with text 3.
    for (const char* type : {"Text", "Line", "Next Page", "Circle", "Next Page"}) {
        add_element_row(form, type);
    }
    // The selection holds row numbers from before the deletion. Taking out 1 and 3 leaves the old
    // rows 0, 2 and 4, so the first "Next Page" moves up to index 1.
    form.editor.selection = {1, 3};
    delete_selected_rows(form);
    ASSERT_EQ(form.job.elements.size(), 3u);
    EXPECT_EQ(form.job.elements[1][col_type], "Next Page");
    // Deleting clears the current row, because the old number could now name another element or
    // lie past the end.
    EXPECT_EQ(form.editor.crow, -1);
    form.set_font_type(1); // no current row: nothing written
    EXPECT_EQ(form.job.elements[0][col_font], "Helvetica*Normal");
    add_element_row(form, "Next Page");
    EXPECT_EQ(form.job.elements[3][col_text], "4"); // the counter never goes down

    form.set_flag("layout", true);
    form.set_text("cols", "3");
    form.set_text("var_start", "{");
    reset_job(form);
    // The second call runs on a job that is already empty, and must leave the same result as the
    // first.
    reset_job(form);
    EXPECT_TRUE(form.job.elements.empty());
    EXPECT_EQ(form.editor.view.headings.mid(1, 2), (QStringList{"X (in)", "Y (in)"}));
    EXPECT_EQ(form.editor.view.headings[5], "Kern");
    EXPECT_FALSE(form.job.settings.layout);
    EXPECT_EQ(form.job.settings.cols, "");
    // The variable's start mark outlives the reset, unlike the layout flag and the columns, which
    // go back to off and blank.
    EXPECT_EQ(form.editor.v_start, "{");
    add_element_row(form, "Next Page");
    // "New" restarts the page counter, so the first page break is 2 again, whereas deleting rows
    // left it running on to 4.
    EXPECT_EQ(form.job.elements[0][col_text], "2");
}

// `step` is the text of the step field: the X step, the Y step, then optionally a text to find and
// its replacement. `step_after` is what the field must hold once the copy is made.
struct duplicate_case {
    const char* step;
    QStringList cells; // type, x, y, then the text
    QStringList copy;
    const char* step_after;
};

TEST(RowButtons, DuplicateMovesPositionsAndAdvancesTheFindText) {
    // Only the number at the front of a position moves, and what follows a comma or plus sign is
    // kept: "c5+2,3,0" stepped by -10 gives "C-5+2,3,0", and "2,7" stepped by 1 gives "3,7". Whole
    // results have no decimals, others have two. A lone find number counts up, in the field too,
    // and matches only a complete bracketed number, so [3] becomes [4] while [13] stays. With a
    // pair of names the match ignores case and the field is unchanged.
    const duplicate_case cases[] = {
        // A blank position is the page's centre: its copy is measured from the centre, and so on.
        {"5,0", {"Text", "", "4"}, {"Text", "C5", "4"}, "5,0"},
        {"5,-2.5", {"Text", "C5", ""}, {"Text", "C10", "C-2.50"}, "5,-2.5"},
        {"-10,0", {"Code 128", "c5+2,3,0", "4"}, {"Code 128", "C-5+2,3,0", "4"}, "-10,0"},
        {"2.5,0", {"Text", "10"}, {"Text", "12.50", ""}, "2.5,0"},
        {"-3.5,1", {"Text", "3", "2,7"}, {"Text", "-0.50", "3,7"}, "-3.5,1"},
        // Not positions: a variable's name, a bleed, a mark's distances.
        {"5,5", {"Variable", "var1"}, {"Variable", "var1", ""}, "5,5"},
        {"5,5", {"Text Split", "2", "4"}, {"Text Split", "2", "9"}, "5,5"},
        {"5,5", {"OPA", "5", "12.50"}, {"OPA", "5", "12.50"}, "5,5"},
        {"0,20,3",
         {"Text", "", "", "", "", "", "", "[3] and [13]"},
         {"Text", "", "C20", "", "", "", "", "[4] and [13]"},
         "0,20,4"},
        {"0,0,3",
         {"Image", "", "", "", "", "", "", "a.pdf(3)"},
         {"Image", "", "", "", "", "", "", "a.pdf(4)"},
         "0,0,4"},
        {"0,0,Name1,Name2",
         {"Text", "", "", "", "", "", "", "[name1]"},
         {"Text", "", "", "", "", "", "", "[Name2]"},
         "0,0,Name1,Name2"},
        // A name without a replacement is left alone.
        {"0,0,abc",
         {"Text", "", "", "", "", "", "", "[abc]"},
         {"Text", "", "", "", "", "", "", "[abc]"},
         "0,0,abc"},
        {"0,0,3", {"Text", "", "", "", "", "", "", "{3}"}, {"Text", "", "", "", "", "", "", "{3}"}, "0,0,4"},
        {"0,0",
         {"Next Page", "", "", "", "", "", "", "2"},
         {"Next Page", "", "", "", "", "", "", "3"},
         "0,0"},
        {"0,0",
         {"Add Pages", "", "", "", "", "", "", "2"},
         {"Add Pages", "", "", "", "", "", "", "2"},
         "0,0"},
    };
    for (const duplicate_case& c : cases) {
        SCOPED_TRACE(c.step + (" " + c.cells.join('|').toStdString()));
        job_form form = make_form();
        // The "Line" row in front puts the source at index 1, so a copy made from row 0 by mistake
        // would show. Source and expected copy both go through make_element_row, so short cell
        // lists compare in the same form.
        form.job.elements = {make_element_row({"Line"}), make_element_row(c.cells)};
        form.editor.crow = 1;
        form.editor.selection = {1};
        form.editor.xy_step = c.step;
        duplicate_selected_rows(form);
        ASSERT_EQ(form.job.elements.size(), 3u);
        EXPECT_EQ(joined(form.job.elements[2]), joined(make_element_row(c.copy)));
        EXPECT_EQ(form.editor.xy_step, c.step_after);
        EXPECT_EQ(form.editor.crow, 2);
        // The copy becomes the only selected row, so pressing "++" again steps on from the copy
        // and not from the original.
        EXPECT_EQ(form.editor.selection, std::vector<int>{2});
    }
}

TEST(RowButtons, DuplicateCopiesTheSelectedRowsInOrder) {
    job_form form = make_form();
    for (int i = 0; i < 5; ++i) {
        form.job.elements.push_back(make_element_row({"Text", "1", QString::number(i)}));
    }
    form.editor.crow = 3;
    // The selection is given in reverse on purpose: copies follow the order of the rows, not of
    // the selecting. Row 1 with Y 1 becomes row 5 with Y 11, and row 3 becomes row 6 with Y 13.
    // The last copy is then current.
    form.editor.selection = {3, 1};
    form.editor.xy_step = "0,10";
    duplicate_selected_rows(form);
    ASSERT_EQ(form.job.elements.size(), 7u);
    EXPECT_EQ(form.job.elements[5][col_y], "11");
    EXPECT_EQ(form.job.elements[6][col_y], "13");
    EXPECT_EQ(form.editor.selection, (std::vector<int>{5, 6}));
    EXPECT_EQ(form.editor.crow, 6);
    // Without a current row "++" does nothing.
    form.editor.crow = -1;
    duplicate_selected_rows(form);
    EXPECT_EQ(form.job.elements.size(), 7u);
}

TEST(RowButtons, PressedInTheWindow) {
    program_settings settings;
    settings.font_names = {"Arial", "Helvetica", "Courier"};
    settings.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
    settings.default_font = "Helvetica";
    settings.pref_unit = "mm";
    settings.spot_file = QString::fromStdString(mergix_test::output_path("row_buttons_spot.txt"));
    variable_data w(settings);
    w.show();
    designer_elements_tab& tab = w.elements_tab();
    for (const char* type : {"Text", "Image", "Code 128"}) {
        tab.variable_type->setCurrentText(type);
        // The four buttons are numbered by their order in the tab: PushButton1 is "+", PushButton2
        // is "-", PushButton3 is "New" and PushButton4 is "++".
        QTest::mouseClick(tab.PushButton1, Qt::LeftButton);
    }
    ASSERT_EQ(tab.variable_box->rowCount(), 3);
    EXPECT_EQ(tab.variable_box->horizontalHeaderItem(10)->text(), "Color");
    EXPECT_EQ(tab.variable_box->item(1, col_max_wd)->text(), "35.00");
    EXPECT_TRUE(tab.variable_box->selectionModel()->isRowSelected(2, {}));
    // Index 1 is "Bold" in the font_styles given above. The row added last, "Code 128", is current
    // and takes it.
    tab.font_type->setCurrentIndex(1);
    EXPECT_EQ(w.form().job.elements[2][col_font], "Helvetica*Bold"); // the font menus write the current row

    tab.variable_box->selectRow(0);
    tab.xy_step->setText("0,5");
    // The table's selection and the form's current row are separate values. Both are put on the
    // "Text" row here, since "++" does nothing without a current row.
    w.form().editor.crow = 0;
    QTest::mouseClick(tab.PushButton4, Qt::LeftButton);
    ASSERT_EQ(tab.variable_box->rowCount(), 4);
    EXPECT_EQ(tab.variable_box->item(3, col_y)->text(), "C5"); // the copy of a centred row
    const QImage picture = w.grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString(mergix_test::output_path("row_buttons.png"))));

    // Row 1 is the "Image"; once it is gone, "Code 128" moves up from index 2 to 1.
    tab.variable_box->selectRow(1);
    QTest::mouseClick(tab.PushButton2, Qt::LeftButton);
    EXPECT_EQ(tab.variable_box->rowCount(), 3);
    EXPECT_EQ(w.form().job.elements[1][col_type], "Code 128");
    QTest::mouseClick(tab.PushButton3, Qt::LeftButton);
    EXPECT_EQ(tab.variable_box->rowCount(), 0);
    EXPECT_EQ(tab.variable_box->horizontalHeaderItem(5)->text(), "Kern");
    w.close();
}

} // namespace
