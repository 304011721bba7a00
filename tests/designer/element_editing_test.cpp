// Element rows: column captions by type, row selection, the cell text rules and row reordering.
#include "designer/job_form.h"
#include "job/element_kinds.h"
#include "job/element_rules.h"
#include "job_test_support.h"

#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::make_form;

// Checks the rules of the element table on plain data, with no window. The first tests call free
// functions that give a type's captions or adjust one row after a cell has changed. The later ones
// drive a job_form through clicks, typed cells, font changes and moves, then read the results back
// from form.job (the rows and settings) and form.editor (what the controls would show). The two
// halves meet in editor.crow, the current row's index, which a click sets and which the font and
// move calls act on.
TEST(ElementCaptions, EveryTypeOfTheCatalogue) {
    for (const QString& type : element_catalogue()) {
        if (type == "L MARK" || type == "TOYO") {
            continue; // no captions of their own (below)
        }
        const auto c = captions_for_type(type, "mm", "[", "]");
        ASSERT_TRUE(c.has_value()) << type.toStdString();
        EXPECT_EQ(c->captions.value(0), "Type");
        EXPECT_GE(c->captions.size(), 11);
    }
    // These two types give an empty optional, so a caller must test the result before reading
    // captions from it.
    EXPECT_FALSE(captions_for_type("L MARK", "mm", "[", "]"));
    EXPECT_FALSE(captions_for_type("TOYO", "mm", "[", "]"));

    // The type is spelled in lower case here although the catalogue has "Next Page"; both
    // spellings must find their captions.
    const auto next = captions_for_type("next page", "in", "[", "]");
    EXPECT_EQ(next->captions[1], "X (in)");
    EXPECT_EQ(next->captions[7], "Template Page");
    const auto variable = captions_for_type("Variable", "mm", "[", "]");
    // A Variable row uses columns 1 and 7; the columns between are headed by a single space, not
    // by an empty string.
    EXPECT_EQ(variable->captions.mid(1, 7), QStringList({"Variable", " ", " ", " ", " ", " ", "Value"}));
    // The field delimiters passed in end up in the hint, so "<" and ">" give <filename> where "["
    // and "]" would give brackets.
    const auto image = captions_for_type("Image", "mm", "<", ">");
    EXPECT_EQ(image->hint, "e.g. <filename>.jpg");
    const auto code = captions_for_type("Code 128", "mm", "[", "]");
    EXPECT_TRUE(code->show_vtext_align && code->show_label40);
    EXPECT_EQ(code->captions[10], "Bar Code Color");
    EXPECT_EQ(captions_for_type("Text Split", "cm", "[", "]")->captions[1], "Bleed (cm)");
    EXPECT_EQ(captions_for_type("OPA", "mm", "[", "]")->captions.size(), 11);
}

TEST(ElementRules, PositionsPreselectTheAlignment) {
    struct x_case {
        QString text;
        int row;
    };
    // The first character alone decides: empty text centres (1), a minus aligns right (2),
    // anything else aligns left (0). " -1" starts with a blank, so it counts as left.
    for (const x_case& c : {x_case{"", 1}, x_case{"-", 2}, x_case{"-12", 2}, x_case{"-0.5", 2},
                            x_case{"12", 0}, x_case{"+5", 0}, x_case{" -1", 0}}) {
        element_row row = make_element_row({"Variable", c.text});
        EXPECT_EQ(apply_cell_rules(row, col_x, "mm").mtext_align, c.row) << c.text.toStdString();
    }
    // A negative Y preselects Top (2) for the rectangle but leaves the choice unset for Text and
    // H_Rectangle.
    element_row text = make_element_row({"Text", "1", "-3"});
    EXPECT_FALSE(apply_cell_rules(text, col_y, "mm").vtext_align);
    element_row rect = make_element_row({"Rectangle", "1", "-3"});
    EXPECT_EQ(apply_cell_rules(rect, col_y, "mm").vtext_align, 2);
    element_row header = make_element_row({"H_Rectangle", "1", "-3"});
    EXPECT_FALSE(apply_cell_rules(header, col_y, "mm").vtext_align);
}

TEST(ElementRules, BarCodeSizes) {
    // A width of 30 mm gives the digit size 8. It replaces the part of the Size cell before the
    // first comma, so "10,2.00,0" becomes "8,2.00,0".
    element_row ean = make_element_row({"EAN 13", "", "", "", "", "30", "", "123", "", "10,2.00,0"});
    apply_cell_rules(ean, col_max_wd, "mm");
    EXPECT_EQ(ean[col_size], "8,2.00,0");
    EXPECT_EQ(ean[col_text], "123");
    // With no size given there is nothing to keep, and the cell becomes a plain "8".
    element_row upc = make_element_row({"UPC A", "", "", "", "", "30"});
    apply_cell_rules(upc, col_max_wd, "mm");
    EXPECT_EQ(upc[col_size], "8");
    EXPECT_EQ(ean_digit_size("abc", "mm"), "0");

    // Data Matrix couples the two cells one way: a new Leading is copied to Max.Wd, but a new
    // Max.Wd leaves Leading empty, and clearing Leading keeps the width of 25.
    element_row dm = make_element_row({"Data Matrix", "", "", "", "", "20", ""});
    apply_cell_rules(dm, col_max_wd, "mm");
    EXPECT_TRUE(dm[col_leading].isEmpty());
    dm[col_leading] = "25";
    apply_cell_rules(dm, col_leading, "mm");
    EXPECT_EQ(dm[col_max_wd], "25");
    dm[col_leading] = "";
    apply_cell_rules(dm, col_leading, "mm");
    EXPECT_EQ(dm[col_max_wd], "25");
}

TEST(ElementRules, NumberingAndPageFields) {
    job_form form = make_form();
    form.set_text("digits", "3");
    // Leading zeros count, so five typed characters raise the minimum from 3 to 5. A shorter
    // number such as "12" does not lower a minimum of 4, while an empty start clears it.
    form.set_text("num_start", "00042");
    EXPECT_EQ(form.job.settings.digits, "5");
    form.set_text("digits", "4");
    form.set_text("num_start", "12");
    EXPECT_EQ(form.job.settings.digits, "4");
    form.set_text("num_start", "");
    EXPECT_EQ(form.job.settings.digits, "");
    form.set_text("digits", "1");
    form.set_text("num_start", "data");
    EXPECT_EQ(form.job.settings.digits, "1");

    // A single letter is completed to its word; "Ev" has two letters and stays as typed.
    for (const auto& [typed, result] : std::vector<std::pair<QString, QString>>{
             {"a", "All"}, {"O", "Odd"}, {"e", "Even"}, {"Ev", "Ev"}, {"1,3", "1,3"}}) {
        form.set_text("pg_no", typed);
        EXPECT_EQ(form.job.settings.pg_no, result);
    }
}

TEST(ElementRowSelection, LoadsTheRowAndActsOnTheColumn) {
    job_form form = make_form("in");
    form.job.elements.push_back(make_element_row({"H_Text", "1", "2", "", "", "", "", "short text",
                                                  "Courier*Bold", "", "0 1 1 0,S-Gold,1,100,100,0", "x=1"}));
    form.job.elements.push_back(
        make_element_row({"Code 128", "1", "2", "", "", "", "", "123456789012345678901"}));
    form.job.elements.push_back(make_element_row({"Start Clip"}));

    EXPECT_EQ(form.cell_click(0, col_type), cell_action::none);
    EXPECT_EQ(form.editor.crow, 0);
    EXPECT_FALSE(form.editor.var_add);
    EXPECT_EQ(form.editor.view.variable_header, 1);
    EXPECT_EQ(form.editor.view.headings[1], "X (in)");
    EXPECT_TRUE(form.editor.view.vtext_align_visible);
    EXPECT_EQ(form.job.settings.font_name, 2);
    EXPECT_EQ(form.job.settings.font_type, 1);
    EXPECT_EQ(form.job.settings.text_color_picker, form.picker_index(true, "Red"));
    // Loading a row sets the font and colour pickers, and that must not write back into the cells
    // it was read from.
    EXPECT_EQ(form.job.elements[0][col_font], "Courier*Bold");
    EXPECT_EQ(form.job.elements[0][col_color], "0 1 1 0,S-Gold,1,100,100,0");
    EXPECT_EQ(form.editor.view.text_label, "e.g. ABC [Var. Field]");

    // The alignment menus reach the row when its Align cell is clicked: index 1 gives C and index
    // 2 gives T.
    form.editor.view.mtext_align = 1;
    form.editor.view.vtext_align = 2;
    form.cell_click(0, col_align);
    EXPECT_EQ(form.job.elements[0][col_align], "CT");
    EXPECT_EQ(form.cell_click(0, col_text), cell_action::edit_in_place);
    EXPECT_EQ(form.cell_click(0, col_if), cell_action::edit_in_dialog);
    EXPECT_EQ(form.cell_click(0, col_angle), cell_action::edit_in_place);

    form.editor.field_names = QStringList{"Select Fields", "Name", "City"};
    // With a field name chosen, a click on the Text cell appends that field instead of opening the
    // editor. The index then returns to 0, so the next click edits again.
    form.editor.field_name_index = 2;
    EXPECT_EQ(form.cell_click(0, col_text), cell_action::none);
    EXPECT_EQ(form.job.elements[0][col_text], "short text[City]");
    EXPECT_EQ(form.editor.field_name_index, 0);

    // This text is 21 characters long and opens in the dialog, where "short text" was edited in
    // place.
    EXPECT_EQ(form.cell_click(1, col_text), cell_action::edit_in_dialog);
    EXPECT_EQ(form.editor.view.stroke_label, "Barcode Color");
    EXPECT_EQ(form.editor.view.fill_label, "Background");
    EXPECT_TRUE(form.editor.view.label40_visible);
    form.editor.view.mtext_align = 3;
    form.cell_click(1, col_align);
    EXPECT_EQ(form.job.elements[1][col_align], "DT");

    EXPECT_EQ(form.cell_click(2, col_align), cell_action::none);
    EXPECT_TRUE(form.job.elements[2][col_align].isEmpty());
    // Row 7 is past the three rows, so the click is ignored and the current row stays 2.
    EXPECT_EQ(form.cell_click(7, col_text), cell_action::none);
    EXPECT_EQ(form.editor.crow, 2);
}

TEST(ElementRowSelection, FontChangesWriteTheCurrentRowOnly) {
    job_form form = make_form();
    form.job.elements.push_back(make_element_row({"Text"}));
    form.job.elements.push_back(make_element_row({"Text"}));
    // No row is current yet, so the font change must leave the rows alone.
    form.set_font_name(0);
    EXPECT_TRUE(form.job.elements[0][col_font].isEmpty());
    form.editor.crow = 1;
    // The data viewer's current row is its own: it never redirects an element edit.
    form.editor.data_crow = 0;
    form.set_font_name(2);
    form.set_font_type(3);
    EXPECT_EQ(form.job.elements[1][col_font], "Courier*BoldItalic");
    EXPECT_TRUE(form.job.elements[0][col_font].isEmpty());
}

TEST(ElementRowSelection, TypedCellsFollowTheRules) {
    job_form form = make_form();
    form.job.elements.push_back(make_element_row({"EAN 13", "", "", "", "", "", "", "", "", "10,2.00,0"}));
    form.edit_cell(0, col_x, "-5");
    EXPECT_EQ(form.editor.view.mtext_align, 2);
    form.edit_cell(0, col_max_wd, "30");
    EXPECT_EQ(form.job.elements[0][col_size], "8,2.00,0");
    // set_cell stores the text without applying the rules: an empty X typed through edit_cell
    // would centre (1), but the alignment stays at 2.
    form.set_cell(0, col_x, "");
    EXPECT_EQ(form.editor.view.mtext_align, 2);
}

TEST(ElementRowReordering, MovesTheCurrentRow) {
    job_form form = make_form();
    // Moving in an empty job must be harmless.
    form.move_down();
    form.job.elements.push_back(
        make_element_row({"H_Text", "1", "", "", "", "", "", "", "", "", "c1", "if1"}));
    form.job.elements.push_back(make_element_row({"Rectangle", "2"}));
    form.editor.crow = 0;
    form.move_up();
    EXPECT_EQ(form.editor.crow, 0);
    form.move_down();
    // The current row and the list index follow the moved row, so a second move acts on the same
    // element.
    EXPECT_EQ(form.editor.crow, 1);
    EXPECT_EQ(form.editor.list_index, 1);
    EXPECT_EQ(form.job.elements[1][col_type], "H_Text");
    EXPECT_EQ(form.job.elements[1][col_if], "if1");
    EXPECT_EQ(form.job.elements[0][col_type], "Rectangle");
    form.move_down();
    EXPECT_EQ(form.editor.crow, 1);
    form.move_up();
    EXPECT_EQ(form.job.elements[0][col_type], "H_Text");
    // Indexes below and above the two rows must leave the order as it is.
    for (int stale : {-1, 5}) {
        form.editor.crow = stale;
        form.move_up();
        form.move_down();
        EXPECT_EQ(form.job.elements[0][col_type], "H_Text");
    }
}
