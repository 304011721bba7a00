// The colour cell, its display in the style panel, the style panel's own rules and the gradient editor.
#include "designer/job_form.h"
#include "designer/job_test_support.h"
#include "job/color_cell.h"

#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::make_form;

namespace {

// Fields are joined by %, each written as name@value, and the stops inside gradient_box are joined
// by $, each written as colour*position. None of it holds a comma, so the first comma in a cell
// marks where the plain fields begin.
const QString gradient_cell_spec =
    "linear@1%radial@0%ang_menu@2%ang_rad@180%gradient_box@0 0 0 1*0.00$1 0 0 0*1%text_col@Gradient%"
    "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0";

// A form with `n` element rows of type Text and row `crow` current.
job_form form_with_rows(int n, int crow) {
    job_form form = make_form();
    for (int i = 0; i < n; ++i) {
        form.job.elements.push_back(make_element_row({"Text", QString::number(i)}));
    }
    // crow is not checked against the rows, so a test can also ask for a form with no valid
    // current row, such as -1 or 3 with three rows.
    form.editor.crow = crow;
    return form;
}

} // namespace

TEST(ColorCell, BuildsThePlainAndTheGradientForms) {
    // Only the stroke width is set here, so the other five fields show the defaults. The order in
    // the cell is text colour, stroke colour, stroke width, fill opacity, stroke opacity, and
    // overprint as 0 or 1.
    style_values style;
    gradient_values none;
    style.stroke_width = "1";
    EXPECT_EQ(build_color_cell(style, none, false), "0 0 0 1,None,1,100,100,0");

    style_values spot{"S-Gold", "0 1 1 0", ".5", "50", "100", true};
    EXPECT_EQ(build_color_cell(spot, none, false), "S-Gold,0 1 1 0,.5,50,100,1");

    // The gradient description takes the place of the text colour, and the plain fields follow it
    // after a comma. Stroke and opacities therefore stand twice in such a cell, once inside the
    // description and once behind it.
    gradient_values g{true, false, 2, "180", {{"0 0 0 1", "0.00"}, {"1 0 0 0", "1"}}};
    EXPECT_EQ(build_color_cell(style_values{}, g, true), gradient_cell_spec + ",None,.25,100,100,0");
    // Field 4, counted from 0, is the stop list. With no stops its name is still written with an
    // empty value, so the later fields keep their places.
    EXPECT_EQ(gradient_spec(gradient_values{}, style_values{}).section('%', 4, 4), "gradient_box@");
}

TEST(ColorCell, TellsTheFormsApartByTheFirstField) {
    EXPECT_TRUE(is_gradient_cell(gradient_cell_spec));
    // The name is matched without letter case, but it has to stand first: the next line has linear
    // as its second field and is not taken for a gradient.
    EXPECT_TRUE(is_gradient_cell("Linear@1%radial@0"));
    EXPECT_FALSE(is_gradient_cell("radial@1%linear@0"));
    EXPECT_FALSE(is_gradient_cell("0 0 0 1,None,1,100,100,0"));
    EXPECT_EQ(color_cell_head(gradient_cell_spec + ",None,1"), gradient_cell_spec);
}

// Stop i of n sits at i/(n-1), rounded to two decimals: with four stops 1/3 gives 0.33 and 2/3
// gives 0.67. A single stop gets no position at all.
TEST(ColorCell, SpacesGradientPositions) {
    EXPECT_EQ(gradient_positions(2, false), QStringList({"0.00", "1"}));
    EXPECT_EQ(gradient_positions(3, false), QStringList({"0.00", "0.50", "1"}));
    EXPECT_EQ(gradient_positions(4, false), QStringList({"0.00", "0.33", "0.67", "1"}));
    EXPECT_EQ(gradient_positions(7, false),
              QStringList({"0.00", "0.17", "0.33", "0.50", "0.67", "0.83", "1"}));
    // The flag changes just the spelling of the last position, 1.00 instead of 1. Stops carry both
    // spellings: gr_add leaves 1 and gr_del leaves 1.00.
    EXPECT_EQ(gradient_positions(3, true), QStringList({"0.00", "0.50", "1.00"}));
    EXPECT_TRUE(gradient_positions(1, false).isEmpty());
}

TEST(ColorCellDisplay, ShowsAPlainCellWithoutWritingIt) {
    job_form form = form_with_rows(1, 0);
    const QString cell = "0 0 0 1,None,1,100,100,1";
    form.job.elements[0][col_color] = cell;
    form.disp_color(cell);
    // var_add stays set after the display. While it is set the style setters write no row, so
    // filling the panel cannot rewrite the cell it was filled from.
    EXPECT_TRUE(form.editor.var_add);
    EXPECT_EQ(form.job.settings.text_col, "0 0 0 1");
    EXPECT_EQ(form.job.settings.text_color_picker, form.picker_index(true, "Black"));
    EXPECT_EQ(form.job.settings.stroke_color_picker, form.picker_index(false, "None"));
    EXPECT_EQ(form.job.settings.stroke_width, "1");
    EXPECT_TRUE(form.job.settings.over_print);
    EXPECT_FALSE(form.editor.gradient.linear_enabled);
    EXPECT_EQ(form.job.elements[0][col_color], cell);

    // This cell lacks the sixth field. Overprint then reads as off and does not keep the value
    // that the cell before it had switched on.
    form.disp_color("0 0 0 0,Random,1,100,100");
    EXPECT_FALSE(form.job.settings.over_print);
    EXPECT_EQ(form.job.settings.text_color_picker, form.picker_index(true, "White"));
    EXPECT_EQ(form.job.settings.stroke_color_picker, form.picker_index(false, "Custom"));
    EXPECT_EQ(form.editor.custom_color_text, "Random");
    EXPECT_EQ(form.job.settings.stroke_col, "Random");
}

TEST(ColorCellDisplay, ShowsColoursTheRowsDoNotListAsCustomWithoutADialog) {
    job_form form = form_with_rows(1, 0);
    // Picking Custom through the picker setters opens this dialog. Displaying a cell selects
    // Custom as well but must not ask the user, so the count has to stay at 0.
    int dialogs = 0;
    form.custom_color_dialog = [&](const QString&) {
        ++dialogs;
        return QString("1 0 0 0");
    };
    form.disp_color("0 .5 0 0,S-Nowhere,.25,100,100,0");
    EXPECT_EQ(form.job.settings.text_color_picker, form.picker_index(true, "Custom"));
    EXPECT_EQ(form.job.settings.text_col, "0 .5 0 0");
    EXPECT_EQ(form.job.settings.stroke_color_picker, form.picker_index(false, "Custom"));
    // Random has its own entry among the text colours, while as a stroke colour it is shown as
    // Custom.
    form.disp_color("Random,S-Gold,.25,100,100,0");
    EXPECT_EQ(form.job.settings.text_color_picker, form.picker_index(true, "Random"));
    EXPECT_EQ(form.job.settings.stroke_color_picker, form.picker_index(false, "S-Gold"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(form.editor.no_disp);
}

TEST(ColorCellDisplay, ShowsAGradientInTheEditor) {
    // Cells occur both as the bare description and with the plain fields behind it, and both must
    // display alike.
    for (const QString& cell : {gradient_cell_spec, gradient_cell_spec + ",None,.25,100,100,0"}) {
        job_form form = form_with_rows(1, 0);
        QString spec = cell;
        // In the second cell this changes only the description, and the last plain field still
        // says 0. The overprint expected below is on, so the description wins over the fields
        // behind it.
        spec.replace("over_print@0", "over_print@1");
        form.job.elements[0][col_color] = spec;
        form.disp_color(spec);
        EXPECT_TRUE(form.job.gradient.linear);
        EXPECT_TRUE(form.editor.gradient.linear_enabled);
        EXPECT_FALSE(form.job.gradient.radial);
        EXPECT_TRUE(form.editor.gradient.radial_enabled);
        EXPECT_EQ(form.job.gradient.ang_menu, 2);
        EXPECT_EQ(form.job.gradient.ang_rad, "180");
        const std::vector<gradient_stop> stops = {{"0 0 0 1", "0.00"}, {"1 0 0 0", "1"}};
        EXPECT_EQ(form.job.gradient.stops, stops);
        EXPECT_TRUE(form.fill_is_gradient());
        EXPECT_EQ(form.job.settings.stroke_color_picker, form.picker_index(false, "None"));
        EXPECT_TRUE(form.job.settings.over_print);
        EXPECT_EQ(form.job.elements[0][col_color], spec);
    }
    job_form form = make_form();
    // The braced part is dropped from the number, so 1{x}2 reads as 12. A stop without a * is kept
    // with an empty position.
    form.disp_color("linear@0%ang_rad@1{x}2%gradient_box@S-Gold");
    EXPECT_EQ(form.job.gradient.ang_rad, "12");
    ASSERT_EQ(form.job.gradient.stops.size(), 1u);
    EXPECT_EQ(form.job.gradient.stops[0], (gradient_stop{"S-Gold", ""}));
}

TEST(StylePanel, OpacityFieldAndSliderFollowEachOther) {
    struct opacity_case {
        int slider_before;
        QString typed;
        QString field_after;
        int slider_after;
    };
    // The field is rewritten only when the typed text moves the slider. From 30, typing 55.5 moves
    // it to 55 and the field becomes 55; with the slider already at 55 nothing moves and 55.5
    // stays. Text that is no number counts as 0, and 150 is held at 100.
    const opacity_case cases[] = {
        {30, "55.5", "55", 55}, {55, "55.5", "55.5", 55}, {100, "", "0", 0},
        {0, "abc", "abc", 0},   {30, "abc", "0", 0},      {100, "150", "150", 100},
    };
    for (const opacity_case& c : cases) {
        job_form form = form_with_rows(1, 0);
        form.set_fill_opacity_slider(c.slider_before);
        form.set_fill_opacity(c.typed);
        EXPECT_EQ(form.job.settings.fill_opacity, c.field_after) << c.typed.toStdString();
        EXPECT_EQ(form.editor.fill_opacity_slider, c.slider_after);
        // The cell takes the field's text and not the slider's number, so abc or 150 can end up in
        // it.
        EXPECT_EQ(form.job.elements[0][col_color].section(',', 3, 3), c.field_after);
    }
    job_form form = form_with_rows(1, 0);
    form.set_stroke_opacity_slider(40);
    EXPECT_EQ(form.job.settings.stroke_opacity, "40");
    EXPECT_EQ(form.job.elements[0][col_color], "0 0 0 1,None,.25,100,40,0");
}

TEST(StylePanel, WritesOnlyTheCurrentRow) {
    job_form form = form_with_rows(3, 2);
    form.set_text_color_picker(form.picker_index(true, "Red"));
    EXPECT_EQ(form.job.elements[2][col_color], "0 1 1 0,None,.25,100,100,0");
    EXPECT_TRUE(form.job.elements[0][col_color].isEmpty());
    EXPECT_TRUE(form.job.elements[1][col_color].isEmpty());

    form.set_stroke_color_picker(form.picker_index(false, "S-Gold"));
    EXPECT_EQ(form.job.settings.stroke_col, "S-Gold");
    EXPECT_EQ(form.job.elements[2][col_color].section(',', 1, 1), "S-Gold");

    // No current row (after rows were deleted) and loading rows: nothing is written.
    for (int crow : {-1, 3}) {
        job_form other = form_with_rows(3, crow);
        other.set_stroke_width("2");
        other.set_font_name(0);
        for (const element_row& row : other.job.elements) {
            EXPECT_TRUE(row[col_color].isEmpty());
            EXPECT_TRUE(row[col_font].isEmpty());
        }
    }
    // Row 2 is still current and valid here, so var_add alone is what stops the write: the width
    // stays .25 although 3 was set.
    form.editor.var_add = true;
    form.set_stroke_width("3");
    EXPECT_EQ(form.job.elements[2][col_color].section(',', 2, 2), ".25");
}

TEST(StylePanel, CustomColourComesFromTheDialog) {
    job_form form = form_with_rows(1, 0);
    QString answer = ".35 0 0 0";
    QString started_from;
    form.custom_color_dialog = [&](const QString& start) {
        started_from = start;
        return answer;
    };
    form.set_text_color_picker(form.picker_index(true, "Custom"));
    // The dialog opens on the colour in use before Custom was picked, here the default black.
    EXPECT_EQ(started_from, "0 0 0 1");
    EXPECT_EQ(form.job.settings.text_col, ".35 0 0 0");
    EXPECT_EQ(form.job.elements[0][col_color].section(',', 0, 0), ".35 0 0 0");

    // An empty answer stands for no choice: the stroke colour is None afterwards, and no empty
    // field gets into the cell.
    answer.clear();
    form.set_stroke_color_picker(form.picker_index(false, "Custom"));
    EXPECT_EQ(form.job.settings.stroke_col, "None");
    EXPECT_EQ(form.job.elements[0][col_color].section(',', 1, 1), "None");
}

TEST(StylePanel, GradientFillWritesTheDescription) {
    job_form form = form_with_rows(1, 0);
    // gr_add takes the current text colour as the new stop, so the colour has to be picked before
    // each call: black first, then red. The second call also spaces the two stops at 0.00 and 1.
    form.gr_add();
    form.set_text_color_picker(form.picker_index(true, "Red"));
    form.gr_add();
    form.set_text_color_picker(form.picker_index(true, "Gradient"));
    const QString spec = form.job.elements[0][col_color];
    EXPECT_EQ(spec, "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0.00$0 1 1 0*1%"
                    "text_col@Gradient%stroke_col@None%stroke_width@.25%fill_opacity@100%"
                    "stroke_opacity@100%over_print@0");
    // Picking Gradient does not touch text_col, which still holds the last plain colour; the word
    // Gradient appears only in the cell.
    EXPECT_EQ(form.job.settings.text_col, "0 1 1 0");

    form.set_over_print(true);
    EXPECT_EQ(form.job.elements[0][col_color], QString(spec).replace("over_print@0", "over_print@1"));
    // Changing overprint left the bare description in the cell, while changing the stroke width
    // also appends the plain fields. Code that reads cells has to accept either form.
    form.set_stroke_width("1");
    EXPECT_EQ(form.job.elements[0][col_color],
              QString(spec).replace("over_print@0", "over_print@1").replace("width@.25", "width@1") +
                  ",None,1,100,100,1");
}

TEST(GradientEditor, AddsAndDeletesStops) {
    job_form form = make_form();
    form.clear_gradient();
    form.gr_add();
    ASSERT_EQ(form.job.gradient.stops.size(), 1u);
    // One stop makes no gradient yet: it has no position, and the kind and angle controls stay off
    // until a second one is added.
    EXPECT_EQ(form.job.gradient.stops[0], (gradient_stop{"0 0 0 1", ""}));
    EXPECT_FALSE(form.job.gradient.linear);
    EXPECT_FALSE(form.editor.gradient.linear_enabled);
    EXPECT_FALSE(form.editor.gradient.ang_menu_enabled);

    // The second stop switches the gradient on as linear with angle 0. Linear shows the angle menu
    // and hides the number field.
    form.gr_add();
    EXPECT_TRUE(form.job.gradient.linear);
    EXPECT_EQ(form.editor.gradient.ang_rad_label, "Angle");
    EXPECT_TRUE(form.editor.gradient.ang_menu_visible);
    EXPECT_FALSE(form.editor.gradient.ang_rad_visible);
    EXPECT_EQ(form.job.gradient.ang_rad, "0");
    EXPECT_TRUE(form.editor.gradient.linear_enabled && form.editor.gradient.radial_enabled &&
                form.editor.gradient.ang_menu_enabled);
    EXPECT_EQ(form.job.gradient.stops[1].position, "1");

    // Linear and radial exclude each other. Changing to radial swaps the angle menu for a radius,
    // which starts at 1.02.
    form.set_radial(true);
    EXPECT_FALSE(form.job.gradient.linear);
    EXPECT_FALSE(form.editor.gradient.ang_menu_visible);
    EXPECT_EQ(form.editor.gradient.ang_rad_label, "Radius");
    EXPECT_EQ(form.job.gradient.ang_rad, "1.02");
    form.set_ang_rad("0.8");
    // A further stop keeps the chosen kind and the typed radius and only spaces the positions
    // again, so the middle one of three lands on 0.50.
    form.gr_add();
    EXPECT_TRUE(form.job.gradient.radial);
    EXPECT_EQ(form.job.gradient.ang_rad, "0.8");
    EXPECT_EQ(form.job.gradient.stops[1].position, "0.50");

    // Deleting the middle stop spreads the remaining two over the whole range again. The selection
    // stays at 1, now the last stop, so the next gr_del removes that one without a new selection.
    form.editor.gradient.selected = 1;
    form.gr_del();
    EXPECT_EQ(form.job.gradient.stops[0].position, "0.00");
    EXPECT_EQ(form.job.gradient.stops[1].position, "1.00");
    EXPECT_EQ(form.editor.gradient.selected, 1);

    form.gr_del();
    ASSERT_EQ(form.job.gradient.stops.size(), 1u);
    EXPECT_TRUE(form.job.gradient.stops[0].position.isEmpty());
    EXPECT_FALSE(form.job.gradient.radial || form.editor.gradient.radial_enabled ||
                 form.editor.gradient.linear_enabled);
    EXPECT_FALSE(form.editor.gradient.ang_rad_visible || form.editor.gradient.ang_menu_visible ||
                 form.editor.gradient.ang_rad_label_visible);

    // With nothing selected gr_del does nothing, and the last stop remains.
    form.editor.gradient.selected = -1;
    form.gr_del();
    EXPECT_EQ(form.job.gradient.stops.size(), 1u);
}

TEST(GradientEditor, KindAngleAndClear) {
    job_form form = make_form();
    form.gr_add();
    form.gr_add();
    // ang_rad follows the menu: entry 2 gives 180 and entry 0 gives 0.
    form.set_ang_menu(2);
    EXPECT_EQ(form.job.gradient.ang_rad, "180");
    form.set_linear(false);
    EXPECT_FALSE(form.editor.gradient.ang_menu_visible || form.editor.gradient.ang_rad_label_visible);
    // Ticking linear again starts afresh at entry 0 and angle 0; the 180 chosen before is not
    // brought back.
    form.set_linear(true);
    EXPECT_EQ(form.job.gradient.ang_menu, 0);
    EXPECT_EQ(form.job.gradient.ang_rad, "0");

    // Clearing removes the stops but leaves linear ticked and enabled. The kind is only switched
    // off by the next gr_add, which finds a single stop.
    form.gr_clear();
    EXPECT_TRUE(form.job.gradient.stops.empty());
    EXPECT_TRUE(form.job.gradient.linear);
    EXPECT_TRUE(form.editor.gradient.linear_enabled);
    form.gr_add();
    EXPECT_FALSE(form.job.gradient.linear);
    EXPECT_FALSE(form.editor.gradient.linear_enabled);
}
