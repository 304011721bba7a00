/*
 * Checks the colour menus with and without a spot colour file, then the CMYK entry that their
 * Custom row opens. A colour travels as a string of four fractions from 0 to 1, while the entry's
 * fields and sliders work in percent, so ".35" shows as 35 and is turned back on OK. Rows are
 * addressed by index, and the spot colours read from the file shift the rows that follow them.
 */
#include "support/test_paths.h"
#include "ui/common/cmyk_editor_widget.h"
#include "ui/common/cmyk_values_dialog.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/color_swatch_widget.h"
#include "ui_common_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace mergix;
using mergix_test::ui_common_test;

TEST_F(ui_common_test, ColourMenusWithoutSpotFile) {
    color_picker full(settings.spot_file);
    color_picker_light light(settings.spot_file);
    EXPECT_EQ(full.cname, (QStringList{"None", "Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta",
                                       "Yellow", "Custom", "Gradient", "Random"}));
    // Two rows fewer than the full menu: the light one has no Gradient and no Random.
    EXPECT_EQ(light.count(), 10);
    EXPECT_EQ(light.cname.last(), "Custom");
    EXPECT_EQ(full.currentIndex(), 0);
    EXPECT_EQ(full.color_value(1), "0 0 0 1");
    EXPECT_EQ(full.color_value(10), "Gradient");
    EXPECT_EQ(full.color_value(0), "None");
    EXPECT_EQ(full.color_value(-1), "");
    // Names are matched without regard to case, but a colour value is not looked up; what is not
    // found leaves no row selected.
    full.set_color("black");
    EXPECT_EQ(full.currentIndex(), 1);
    full.set_color("0 0 0 1");
    EXPECT_EQ(full.currentIndex(), -1);
    light.set_color("Gradient");
    EXPECT_EQ(light.currentIndex(), -1);
}

TEST_F(ui_common_test, ColourMenusWithSpotFile) {
    // Two blanks between values are one gap; a line whose value is not as written is left out.
    write_spot("Orange|0-0  .50 1 0\r\nGold|1-0 .20 .80 .05\r\nCustom|0-1 0 0 0\r\nComma|0-0,5 0 0 0");
    color_picker full(settings.spot_file);
    color_picker_light light(settings.spot_file);
    // Full menu rows from 9: the built-in Custom, Gradient, then the file's Orange (11), S-Gold
    // (12) and Custom (13), then Random. The light menu puts its own Custom after the file's
    // colours.
    EXPECT_EQ(full.cname.mid(9), (QStringList{"Custom", "Gradient", "Orange", "S-Gold", "Custom", "Random"}));
    EXPECT_EQ(light.cname.mid(8), (QStringList{"Yellow", "Orange", "S-Gold", "Custom", "Custom"}));
    EXPECT_EQ(full.color_value(11), "0 .50 1 0");
    // The digit after the bar decides: with 1 the row gets the prefix S- and hands back its name,
    // with 0 it hands back its values.
    EXPECT_EQ(full.color_value(12), "S-Gold");
    light.set_color("Custom");
    EXPECT_EQ(light.currentIndex(), 11); // the colour from the file stands first
}

TEST_F(ui_common_test, CustomRowOpensTheCmykEntry) {
    color_picker full(settings.spot_file);
    full.custom_color = ".35 .05 1 0";
    // Asking for the value of the Custom row opens the entry, filled from custom_color, and waits
    // for it. Cancelling returns an empty string and also clears custom_color.
    when_shown<cmyk_values>([](cmyk_values* d) { d->ok_button->click(); });
    EXPECT_EQ(full.color_value(9), ".35 .05 1 0");
    when_shown<cmyk_values>([](cmyk_values* d) { d->cancel_button->click(); });
    EXPECT_EQ(full.color_value(9), "");
    EXPECT_EQ(full.custom_color, "");
}

TEST_F(ui_common_test, CmykEntryOpensFromTheHandOver) {
    {
        cmyk_values d;
        EXPECT_EQ(d.colour(), "0 0 0 1");
        EXPECT_EQ(d.ink_editor->black->text(), "100");
        EXPECT_EQ(d.ink_editor->color_box->color(), QColor(0, 0, 0));
        // While enter_values is checked the fields are typed in and the sliders are locked;
        // unchecking it swaps the two.
        EXPECT_TRUE(d.enter_values->isChecked());
        EXPECT_FALSE(d.ink_editor->cyan_slider->isEnabled());
        d.ok_button->click();
        EXPECT_EQ(d.colour(), "0 0 0 1");
    }
    cmyk_values d(".35 .05 1 0");
    EXPECT_EQ(d.ink_editor->cyan->text(), "35");
    d.grab().save(QString::fromStdString(mergix_test::output_path("cmyk_values.png")));
    EXPECT_EQ(d.ink_editor->magenta->text(), "5");
    EXPECT_EQ(d.ink_editor->yellow_slider->value(), 100);
    // The slider takes the whole part of 35.7, but the colour is rounded to the nearest percent,
    // hence 35 on the slider and .36 in the result.
    QTest::keyClicks(d.ink_editor->cyan, ".7"); // "35.7"
    EXPECT_EQ(d.ink_editor->cyan_slider->value(), 35);
    EXPECT_EQ(d.ink_editor->magenta_slider->value(), 5);
    d.ok_button->click();
    EXPECT_EQ(d.colour(), ".36 .05 1 0");
}

// An ink typed with an exponent is read as the number fields read it: "5e1" is 50 %, slider and colour alike.
TEST_F(ui_common_test, CmykEntryReadsAnExponent) {
    cmyk_values d("0 0 0 0");
    d.ink_editor->cyan->setText("5e1");
    d.ink_editor->magenta->setText("2.5E1");
    d.ink_editor->yellow->setText("1e2");
    d.ink_editor->black->setText("1e-1");
    EXPECT_EQ(d.ink_editor->cyan_slider->value(), 50);
    EXPECT_EQ(d.ink_editor->magenta_slider->value(), 25);
    EXPECT_EQ(d.ink_editor->yellow_slider->value(), 100);
    EXPECT_EQ(d.ink_editor->percents(), (cmyk_percents{50, 25, 100, 0.1}));
    d.ok_button->click();
    // The 0.1 % of black rounds to 0.
    EXPECT_EQ(d.colour(), ".50 .25 1 0");
    // 1e3 is read as 1000 and refused; reading just the leading 1 would have let it pass.
    cmyk_values refused("0 0 0 0");
    refused.ink_editor->cyan->setText("1e3");
    refused.ok_button->click();
    EXPECT_EQ(prompter->messages, QStringList{"Color values must be between 0 and 100."});
}

TEST_F(ui_common_test, CmykEntryRefusesOutOfRangeAndAsksAboutBlack) {
    cmyk_values d("0 0 0 0");
    d.ink_editor->cyan->setText("150");
    d.ok_button->click();
    EXPECT_EQ(prompter->messages, QStringList{"Color values must be between 0 and 100."});
    EXPECT_EQ(d.colour(), "0 0 0 0");
    // Still 0, as accepting would have set the result to 1: the refused OK did not accept the
    // dialog.
    EXPECT_EQ(d.result(), 0);
    d.ink_editor->cyan->setText("0.5");
    d.ink_editor->black->setText("100");
    // Answering no keeps the old colour. After yes, 0.5 % cyan rounds up to .01.
    prompter->yes_no_answers = {false};
    d.ok_button->click();
    EXPECT_EQ(prompter->messages.last(), "Black is 100%. Ok to proceed ?");
    EXPECT_EQ(d.colour(), "0 0 0 0");
    prompter->yes_no_answers = {true};
    d.ok_button->click();
    EXPECT_EQ(d.colour(), ".01 0 0 1");
}

TEST_F(ui_common_test, CmykEntrySliderModeAndCopy) {
    // The second argument is the colour COPY takes over; pure red becomes 100 % magenta and 100 %
    // yellow.
    cmyk_values d("0 0 0 0", QColor(255, 0, 0));
    d.enter_values->click(); // slider mode
    EXPECT_TRUE(d.ink_editor->cyan_slider->isEnabled());
    EXPECT_FALSE(d.ink_editor->cyan->isEnabled());
    d.copy_button->click();
    EXPECT_EQ(d.ink_editor->magenta->text(), "100");
    EXPECT_EQ(d.ink_editor->magenta_slider->value(), 0); // COPY moves no slider in this mode
    d.ink_editor->cyan_slider->setValue(45);
    EXPECT_EQ(d.ink_editor->cyan->text(), "45");
    // Red falls with cyan: 255 * (1 - 0.45) = 140.25, shown as 140.
    EXPECT_EQ(d.ink_editor->color_box->color(), QColor(140, 0, 0));
    d.ok_button->click();
    // The result comes from the fields: magenta is 1 although its slider was still at 0 after
    // COPY.
    EXPECT_EQ(d.colour(), ".45 1 1 0");
}
