/*
 * Drives the defaults window through its widgets: clicks and typing go in, and the checks read the
 * fields, the shared settings, the files, the secret store and the messages the prompter
 * collected. Adding, moving and deleting presets changes the settings at once, but defaults.txt
 * changes only through Save or Clear, and the custom colours go to spot.txt by a button of their
 * own. Answers to questions and file dialogs have to be queued on the prompter before the click
 * that asks. Closing with reject() asks first if changes are pending, and then puts back the unit
 * of measure that was in force when the window opened.
 */
#include "base/file_types.h"
#include "print/spot_colors.h"
#include "settings/defaults_file.h"
#include "settings/defaults_tool.h"
#include "settings/defaults_window.h"
#include "settings/presets.h"
#include "settings_fixture.h"
#include "support/faulty_disk.h"
#include "support/modal_window.h"
#include "support/test_paths.h"
#include "ui/common/cmyk_editor_widget.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/color_swatch_widget.h"
#include "ui/common/measure_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <sys/stat.h>

using namespace mergix;
using mergix_test::settings_test;

namespace {

// Adds ready file contents and a reader for the preset table to the settings fixture. A window
// reads its files while it is being constructed, so a test has to write them before it makes the
// window.
class DefaultsWindow : public settings_test {
protected:
    // A4 has all fourteen lines and Big only five, 19 in all, a number that export counts and line
    // numbers below rely on. A4 also carries odd values: a negative print height and cut mark
    // offset, a bleed that is no number, and the font and the colour in lower case.
    QByteArray two_presets() const {
        return "default_font~courier,Bold,12\r\ndefault_sql~sql.example,3307,jobs,anna,\r\n"
               "A4:type:sheet\rA4:pref_unit:mm\rA4:pl_wd:\rA4:pl_ht:\rA4:pl_o:\rA4:pl_g:\rA4:sh_wd:210\r"
               "A4:sh_ht:297\rA4:prt_wd:200\rA4:prt_ht:-3\rA4:bleed:abc\rA4:bleed_length:1\r"
               "A4:bleed_offset:-3\rA4:cut_mark_color:red\r\n"
               "Big:type:sheet\rBig:pref_unit:in\rBig:sh_wd:26\rBig:sh_ht:19\rBig:cut_mark_color:Black\r\n";
    }
    // The same presets as the window itself writes them: every length a number.
    QByteArray two_whole_presets() const { return two_presets().replace("A4:bleed:abc", "A4:bleed:0"); }

    // Reads column 0 from top to bottom, so a comparison with the result checks the order of the
    // rows as well. Each row needs an item in that column, as it is used without a test.
    static QStringList names(const QTableWidget* list) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r) {
            out << list->item(r, 0)->text();
        }
        return out;
    }
};

} // namespace

// There is no defaults.txt here, so the fields show what a new preset starts with: no sheet size,
// no bleed and cut marks of 1 mm.
TEST_F(DefaultsWindow, OpensEmptyWithNothingPending) {
    settings.sql_connection = {"127.0.0.1", "3306", "", "", ""};
    defaults_window w(settings);
    EXPECT_FALSE(w.save_button->isEnabled());
    EXPECT_EQ(w.set_name->text(), "");
    EXPECT_EQ(w.sh_wd->text(), "");
    EXPECT_EQ(w.bleed->text(), "0.00");
    EXPECT_EQ(w.bleed_length->text(), "1.00");
    EXPECT_EQ(w.bleed_offset->text(), "1.00");
    EXPECT_EQ(w.cut_color_picker->currentText(), "Black");
    EXPECT_EQ(w.cut_color_picker->count(), 12);
    EXPECT_EQ(w.unit->count(), 4);
    EXPECT_EQ(w.unit->currentText(), "mm");
    EXPECT_EQ(w.font_menu->currentText(), "Arial");
    // Opening already copies the font shown in the menu into the settings, so the two agree before
    // the user has chosen anything.
    EXPECT_EQ(settings.default_font, "Arial");
    EXPECT_EQ(w.style_menu->currentText(), "Normal");
    EXPECT_EQ(w.font_size->text(), "10");
    EXPECT_EQ(w.sql_port->text(), "3306");
    w.reject();
    EXPECT_TRUE(prompter->messages.isEmpty());
}

TEST_F(DefaultsWindow, ShowsTheFirstPresetAndRestoresTheUnitOnClose) {
    write_file("defaults.txt", two_whole_presets());
    secrets[sql_password_key()] = "pw";
    defaults_window w(settings);
    EXPECT_EQ(names(w.paper_names), (QStringList{"A4", "Big"}));
    EXPECT_EQ(w.set_name->text(), "A4");
    EXPECT_EQ(w.sh_wd->text(), "210.00");
    // The file says -3: a print height loses its sign when shown, while the cut mark offset two
    // checks further down keeps it.
    EXPECT_EQ(w.prt_ht->text(), "3.00");
    EXPECT_EQ(w.bleed->text(), "0.00");
    EXPECT_EQ(w.bleed_offset->text(), "-3.00");
    // "red" in the file finds the list entry without regard to case, and the entry's spelling is
    // shown. The text beside it gives the inks as fractions, here full magenta and yellow.
    EXPECT_EQ(w.cut_color_picker->currentText(), "Red");
    EXPECT_EQ(w.cut_mark_color->text(), "0 1 1 0");
    EXPECT_EQ(w.font_menu->currentText(), "Courier");
    EXPECT_EQ(settings.default_font, "Courier");
    EXPECT_EQ(w.style_menu->currentText(), "Bold");
    EXPECT_EQ(w.font_size->text(), "12");
    EXPECT_EQ(w.sql_host->text(), "sql.example");
    EXPECT_EQ(w.sql_pass->text(), "pw");
    EXPECT_EQ(w.sql_pass->echoMode(), QLineEdit::Password);
    // Values that are merely shown in another form, such as courier as Courier, do not count as
    // changes.
    EXPECT_FALSE(w.save_button->isEnabled());

    // Choosing a row takes over the unit of that preset for the labels and the settings too. Big
    // is stored in inches, so its 26 is shown as 26.00 without any conversion.
    w.paper_names->selectRow(1);
    EXPECT_EQ(w.set_name->text(), "Big");
    EXPECT_EQ(w.unit->currentText(), "in");
    EXPECT_EQ(settings.pref_unit, "in");
    EXPECT_EQ(w.unit_label[5]->text(), "in");
    EXPECT_EQ(w.sh_wd->text(), "26.00");

    w.reject();
    EXPECT_EQ(settings.pref_unit, "mm");
    EXPECT_TRUE(prompter->messages.isEmpty());
}

TEST_F(DefaultsWindow, UnitSwitchConvertsTheSheetFields) {
    defaults_window w(settings);
    w.sh_wd->setText("320.00");
    w.unit->setCurrentText("in");
    // 320 / 25.4 = 12.598, shown as 12.60, and 1 mm is 0.039 in, shown as 0.04. Converting the
    // shown text back would give 12.60 x 25.4 = 320.04, so the 320.00 below needs the exact length
    // to be held behind the text.
    EXPECT_EQ(w.sh_wd->text(), "12.60");
    EXPECT_EQ(w.bleed_length->text(), "0.04");
    w.unit->setCurrentText("mm");
    EXPECT_EQ(w.sh_wd->text(), "320.00");
    w.unit->setCurrentText("pt");
    EXPECT_EQ(settings.pref_unit, "pt");
    w.reject();
    EXPECT_EQ(settings.pref_unit, "mm");
}

// The fields hold the lengths they were given: any round of unit switches shows them as they were, and a
// preset stores the length held, never a rounded text converted again (1 mm never becomes 1.02 mm).
TEST_F(DefaultsWindow, UnitSwitchesAndBackChangeNothing) {
    // Each round ends in mm, the unit the window opened in, so the texts before and after can be
    // compared directly. The last one also picks the same unit twice running.
    const std::vector<std::vector<const char*>> rounds = {
        {"in", "mm"}, {"cm", "mm"}, {"pt", "mm"}, {"in", "cm", "pt", "in", "mm"}, {"in", "in", "pt", "mm"}};
    for (const auto& round : rounds) {
        defaults_window w(settings);
        QTest::keyClicks(w.set_name, "Job");
        QTest::keyClicks(w.sh_wd, "320");
        QTest::keyClicks(w.sh_ht, "0.04in"); // 1.016 mm
        // Ends the editing, which turns 320 into 320.00 and 0.04in into 1.02 on the screen. A
        // length added without this step goes into the record as typed, as 3.2e2 does in a later
        // test.
        w.sh_wd->finish_editing();
        w.sh_ht->finish_editing();
        const QStringList before = {w.sh_wd->text(), w.sh_ht->text(), w.bleed_length->text(),
                                    w.bleed_offset->text()};
        EXPECT_EQ(before, (QStringList{"320.00", "1.02", "1.00", "1.00"}));
        for (const char* unit : round) {
            w.unit->setCurrentText(unit);
        }
        EXPECT_EQ(
            (QStringList{w.sh_wd->text(), w.sh_ht->text(), w.bleed_length->text(), w.bleed_offset->text()}),
            before)
            << round.front();
        w.add_button->click();
        // The record takes the length held and not the text shown: 1.016 is stored where the field
        // reads 1.02.
        const QString record = settings.sheet_presets.blocks.value(0);
        EXPECT_TRUE(record.contains("\rJob:sh_wd:320.00\rJob:sh_ht:1.016\r")) << record.toStdString();
        EXPECT_TRUE(record.contains("\rJob:bleed_length:1.00\rJob:bleed_offset:1.00\r"))
            << record.toStdString();
        w.reject();
        // The settings outlive the window, so the preset has to go, or Add would ask in the next
        // round whether to replace Job.
        settings.sheet_presets = {};
    }

    // Opened in inches, the 1 mm cut marks show 0.04 and come back as 1.00 mm, stored so.
    settings.pref_unit = "in";
    defaults_window w(settings);
    EXPECT_EQ(w.bleed_length->text(), "0.04");
    QTest::keyClicks(w.set_name, "Inch");
    w.add_button->click();
    // 1 / 25.4 = 0.0393700787402 to twelve significant digits. Had the 0.04 on the screen been
    // stored, it would come back as 0.04 x 25.4 = 1.016, shown as 1.02 mm.
    const QString in_inches = settings.sheet_presets.blocks.value(0);
    EXPECT_TRUE(in_inches.contains("\rInch:bleed_length:0.0393700787402\r")) << in_inches.toStdString();
    w.unit->setCurrentText("mm");
    EXPECT_EQ(w.bleed_length->text(), "1.00");
    prompter->yes_no_answers = {true}; // "Replace existing Inch ?"
    w.add_button->click();
    const QString in_mm = settings.sheet_presets.blocks.value(0);
    EXPECT_TRUE(in_mm.contains("\rInch:pref_unit:mm\r")) << in_mm.toStdString();
    EXPECT_TRUE(in_mm.contains("\rInch:bleed_length:1.00\r")) << in_mm.toStdString();

    // A preset stored in inches, shown again, holds its stored length: in millimetres it is 1.00 again.
    settings.sheet_presets = {};
    w.reject();
    settings.pref_unit = "mm";
    write_file("defaults.txt", QByteArray("default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\n") +
                                   in_inches.toUtf8() + "\r\n");
    // The inch record is the only preset in the file, so it is shown on opening and brings its
    // unit along, although the program stands at mm.
    defaults_window again(settings);
    EXPECT_EQ(again.unit->currentText(), "in");
    EXPECT_EQ(again.bleed_length->text(), "0.04");
    again.unit->setCurrentText("mm");
    EXPECT_EQ(again.bleed_length->text(), "1.00");
    prompter->yes_no_answers = {true}; // "Replace existing Inch ?"
    again.add_button->click();
    const QString back_in_mm = settings.sheet_presets.blocks.value(0);
    EXPECT_TRUE(back_in_mm.contains("\rInch:bleed_length:1.00\r")) << back_in_mm.toStdString();
    again.reject();
}

// A length stored as it was typed, with an exponent, is shown again as the field read it when typed.
TEST_F(DefaultsWindow, ALengthStoredWithAnExponentLoadsAsTyped) {
    {
        defaults_window w(settings);
        QTest::keyClicks(w.set_name, "Typed");
        QTest::keyClicks(w.sh_wd, "3.2e2");
        w.add_button->click();
        // Add is clicked while the field is still being edited, so the typed text goes into the
        // record as it is and from there into the file.
        EXPECT_TRUE(settings.sheet_presets.blocks.value(0).contains("\rTyped:sh_wd:3.2e2\r"))
            << settings.sheet_presets.blocks.value(0).toStdString();
        w.save_button->click();
        EXPECT_TRUE(read_file("defaults.txt").contains("Typed:sh_wd:3.2e2\r"));
        w.reject();
    }
    defaults_window again(settings); // shows its first preset
    EXPECT_EQ(again.set_name->text(), "Typed");
    // 3.2e2 is read as 320 mm, which makes 32.00 after the switch to cm.
    EXPECT_EQ(again.sh_wd->text(), "320.00");
    again.unit->setCurrentText("cm");
    EXPECT_EQ(again.sh_wd->text(), "32.00");
    again.reject();
}

TEST_F(DefaultsWindow, PointPresetKeepsAValidUnit) {
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\n"
                               "P:type:sheet\rP:pref_unit:pt\rP:sh_wd:720\r\n"
                               "Q:type:sheet\rQ:pref_unit:furlong\rQ:sh_wd:5\r\n");
    defaults_window w(settings);
    EXPECT_EQ(w.unit->currentText(), "pt");
    EXPECT_EQ(settings.pref_unit, "pt");
    EXPECT_EQ(w.sh_wd->text(), "720.00");
    w.paper_names->selectRow(1);
    // "furlong" is no unit the window knows, so choosing Q leaves the unit of the preset shown
    // before, pt, in force. The settings must not take over the unknown word, because other
    // lengths are converted by that unit.
    EXPECT_EQ(w.unit->currentText(), "pt");
    EXPECT_EQ(settings.pref_unit, "pt");
    EXPECT_EQ(w.unit_label[0]->text(), "pt");
    w.reject();
    EXPECT_EQ(settings.pref_unit, "mm");
}

TEST_F(DefaultsWindow, AddSaveAndReadBack) {
    defaults_window w(settings);
    QTest::keyClicks(w.set_name, "Job");
    QTest::keyClicks(w.sh_wd, "1in");
    // A typed unit is converted as soon as the text can be read: 1 in becomes 25.40 in a window
    // that stands at mm.
    EXPECT_EQ(w.sh_wd->text(), "25.40");
    w.sh_ht->setText("100");
    w.cut_color_picker->set_color("Cyan");
    w.add_button->click();
    EXPECT_EQ(names(w.paper_names), QStringList{"Job"});
    EXPECT_TRUE(w.save_button->isEnabled());
    // The arrows are off while an added preset waits to be saved, and on again after the save.
    EXPECT_FALSE(w.UpDownArrows1->isEnabled());
    // Not const because the last comparison swaps the height 100 for the 200.00 that replaced it.
    QString record = settings.sheet_presets.blocks.value(0);
    EXPECT_TRUE(record.startsWith("Job:type:sheet\rJob:pref_unit:mm\r"));
    EXPECT_TRUE(record.contains("\rJob:sh_wd:25.40\rJob:sh_ht:100\r"));
    EXPECT_TRUE(record.endsWith("\rJob:cut_mark_color:Cyan"));

    // A stored name asks before it is replaced.
    w.sh_ht->setText("200.00");
    // After a No the record keeps its height of 100 while the field still shows 200.00, so the
    // same click followed by a Yes replaces it. The row count then shows that the preset was
    // replaced and not added a second time.
    prompter->yes_no_answers = {false};
    w.add_button->click();
    EXPECT_EQ(prompter->messages.last(), "Replace existing Job ?");
    EXPECT_TRUE(settings.sheet_presets.blocks.value(0).contains("Job:sh_ht:100\r"));
    prompter->yes_no_answers = {true};
    w.add_button->click();
    EXPECT_TRUE(settings.sheet_presets.blocks.value(0).contains("Job:sh_ht:200.00\r"));
    EXPECT_EQ(w.paper_names->rowCount(), 1);

    w.sql_host->setText("db.example");
    w.sql_pass->setText("s3cret");
    w.save_button->click();
    EXPECT_FALSE(w.save_button->isEnabled());
    EXPECT_TRUE(w.UpDownArrows1->isEnabled());
    const QByteArray file = read_file("defaults.txt");
    // Only the host was filled in, so four commas follow it for the empty port, database, user and
    // password. The password typed in the window goes to the secret store instead.
    EXPECT_TRUE(
        file.startsWith("default_font~Arial,Normal,10\r\ndefault_sql~db.example,,,,\r\nJob:type:sheet\r"));
    EXPECT_FALSE(file.contains("s3cret"));
    EXPECT_EQ(secrets[sql_password_key()], "s3cret");
    w.reject();

    // What the window saved, start-up and the window read back.
    program_settings fresh;
    // A new settings object knows nothing of what the window did, so all that is checked on it has
    // come from the file and the secret store.
    fresh.defaults_file = path("defaults.txt");
    EXPECT_TRUE(load_defaults_file(fresh).ok());
    EXPECT_EQ(fresh.sheet_presets.names, QStringList{"Job"});
    EXPECT_EQ(fresh.sheet_presets.blocks.value(0), record.replace("Job:sh_ht:100", "Job:sh_ht:200.00"));
    EXPECT_EQ(fresh.sql_connection.host, "db.example");
    EXPECT_EQ(fresh.sql_connection.password, "s3cret");
}

TEST_F(DefaultsWindow, StandardSizeInInches) {
    settings.pref_unit = "in";
    defaults_window w(settings);
    prompter->yes_no_answers = {true};
    // Picking entry 2 asks and then adds the preset without a click on Add. The list returns to
    // entry 0 afterwards, so that the same size can be picked again.
    w.standard_sizes->setCurrentIndex(2);
    EXPECT_EQ(prompter->messages.value(0), "Are you sure you want to add standard size : A4 ?");
    EXPECT_EQ(names(w.paper_names), QStringList{"A4"});
    EXPECT_EQ(w.standard_sizes->currentIndex(), 0);
    EXPECT_EQ(w.set_name->text(), "A4");
    // A4 is 210 by 297 mm: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69.
    EXPECT_EQ(w.sh_wd->text(), "8.27");
    EXPECT_EQ(w.sh_ht->text(), "11.69");
    EXPECT_EQ(w.bleed_offset->text(), "0.04");
    EXPECT_EQ(w.unit->currentText(), "in");
    EXPECT_TRUE(settings.sheet_presets.blocks.value(0).contains("A4:pref_unit:in\r"));
    EXPECT_TRUE(w.save_button->isEnabled());
}

// Opened in another unit with no preset, the new-preset fields show 1 mm in that unit; a stored preset
// in millimetres is shown in its own unit.
TEST_F(DefaultsWindow, CutMarksOfANewPresetInTheOpeningUnit) {
    // one_mm is 1 mm in the given unit, shown with two decimals: 1 / 25.4 = 0.04 in, 0.10 cm and
    // 72 / 25.4 = 2.83 pt. The texts differ while the length behind them is the same.
    struct Case {
        const char* unit;
        const char* one_mm;
    } cases[] = {{"in", "0.04"}, {"cm", "0.10"}, {"pt", "2.83"}, {"mm", "1.00"}};
    for (const Case& c : cases) {
        settings.pref_unit = c.unit;
        defaults_window w(settings);
        EXPECT_EQ(w.unit->currentText(), c.unit);
        EXPECT_EQ(w.unit_label[0]->text(), c.unit);
        EXPECT_EQ(w.bleed->text(), "0.00") << c.unit;
        EXPECT_EQ(w.bleed_length->text(), c.one_mm) << c.unit;
        EXPECT_EQ(w.bleed_offset->text(), c.one_mm) << c.unit;
        EXPECT_EQ(w.sh_wd->text(), "") << c.unit;
        w.reject();
    }
    write_file("defaults.txt", two_whole_presets());
    settings.pref_unit = "in";
    defaults_window w(settings);
    EXPECT_EQ(w.set_name->text(), "A4");
    EXPECT_EQ(w.unit->currentText(), "mm");
    EXPECT_EQ(w.sh_wd->text(), "210.00");
    EXPECT_EQ(w.bleed_length->text(), "1.00");
}

// The order in which Tab walks the controls, tab by tab: "Switch" last on its tab, the arrows and the
// bevel buttons never, the colour type last on the colour tab.
TEST_F(DefaultsWindow, KeyboardFocusOrder) {
    defaults_window w(settings);
    w.show();
    // QApplication::focusWidget() is null unless a window of the program is active, so the walk
    // below would stop after its first step without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Notes the object name of a widget, gives it the focus, presses Tab and goes on with
    // whichever widget has the focus then. The list therefore starts with `first` itself, and n
    // steps give n names. If Tab leaves no widget with the focus, the list comes out shorter and
    // the comparison fails.
    const auto walk = [&w](QWidget* first, int steps) {
        QStringList seen;
        QWidget* at = first;
        for (int i = 0; i < steps; ++i) {
            seen << at->objectName();
            at->setFocus(Qt::TabFocusReason);
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (!at) {
                break;
            }
        }
        return seen;
    };
    const std::pair<QWidget*, const char*> names[] = {{w.sh_wd, "sh_wd"},
                                                      {w.sh_ht, "sh_ht"},
                                                      {w.prt_wd, "prt_wd"},
                                                      {w.prt_ht, "prt_ht"},
                                                      {w.bleed, "bleed"},
                                                      {w.bleed_length, "bleed_length"},
                                                      {w.bleed_offset, "bleed_offset"},
                                                      {w.set_name, "set_name"},
                                                      {w.paper_names, "paper_names"},
                                                      {w.add_button, "add_button"},
                                                      {w.cut_color_picker, "cut_color_picker"},
                                                      {w.unit, "unit"},
                                                      {w.del_paper, "del_paper"},
                                                      {w.standard_sizes, "standard_sizes"},
                                                      {w.font_menu, "font_menu"},
                                                      {w.PushButton4, "PushButton4"},
                                                      {w.help_button, "help_button"},
                                                      {w.TabPanel1, "TabPanel1"},
                                                      {w.ink_editor->cyan, "cyan"},
                                                      {w.ink_editor->cyan_slider, "cyan_slider"},
                                                      {w.ink_editor->magenta, "magenta"},
                                                      {w.ink_editor->magenta_slider, "magenta_slider"},
                                                      {w.ink_editor->yellow, "yellow"},
                                                      {w.ink_editor->yellow_slider, "yellow_slider"},
                                                      {w.ink_editor->black, "black"},
                                                      {w.ink_editor->black_slider, "black_slider"},
                                                      {w.sname, "sname"},
                                                      {w.spot_box, "spot_box"},
                                                      {w.PushButton1, "PushButton1"},
                                                      {w.PushButton2, "PushButton2"},
                                                      {w.PushButton3, "PushButton3"},
                                                      {w.color_type, "color_type"},
                                                      {w.sql_host, "sql_host"},
                                                      {w.sql_port, "sql_port"},
                                                      {w.sql_db, "sql_db"},
                                                      {w.sql_pass, "sql_pass"},
                                                      {w.sql_user, "sql_user"}};
    // walk() reports object names, so they have to be set before the first walk.
    for (const auto& [widget, name] : names) {
        widget->setObjectName(QLatin1String(name));
    }
    QWidget* tab_bar = w.TabPanel1->tabBar();
    tab_bar->setObjectName(QStringLiteral("tab_bar"));
    // With this policy neither Tab nor a click moves the focus to the button, so a click on Save
    // leaves the focus in the field being edited.
    for (QWidget* never :
         std::initializer_list<QWidget*>{w.save_button, w.paper_up, w.paper_down, w.plate_up, w.plate_down,
                                         w.clear_button, w.export_button, w.import_button}) {
        EXPECT_EQ(never->focusPolicy(), Qt::NoFocus);
    }
    // The sixteen controls of the first page and then the tab bar, which shows where Tab leads
    // after the last of them.
    EXPECT_EQ(walk(w.sh_wd, 17),
              (QStringList{"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset",
                           "set_name", "paper_names", "add_button", "cut_color_picker", "unit", "del_paper",
                           "standard_sizes", "font_menu", "PushButton4", "tab_bar"}));
    // Tab passes over widgets that are not shown, so a page has to be brought to the front before
    // it can be walked.
    w.TabPanel1->setCurrentIndex(1);
    EXPECT_EQ(walk(w.ink_editor->cyan, 15),
              (QStringList{"cyan", "cyan_slider", "magenta", "magenta_slider", "yellow", "yellow_slider",
                           "black", "black_slider", "sname", "spot_box", "PushButton1", "PushButton2",
                           "PushButton3", "color_type", "tab_bar"}));
    w.TabPanel1->setCurrentIndex(2);
    EXPECT_EQ(walk(w.sql_host, 6),
              (QStringList{"sql_host", "sql_port", "sql_db", "sql_pass", "sql_user", "tab_bar"}));
    // The window's order starts at the tab bar; HELP follows it, then the page's first control.
    EXPECT_EQ(walk(tab_bar, 3), (QStringList{"tab_bar", "help_button", "sql_host"}));
    // Leaves a picture of the SQL page for looking at; the test only requires that it could be
    // written.
    EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path("defaults_sql.png"))));
    w.reject();
}

TEST_F(DefaultsWindow, MoveAndDeleteNeedAChosenRow) {
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\n"
                               "A:type:sheet\r\nB:type:sheet\r\nC:type:sheet\r\n");
    defaults_window w(settings);
    // Until a row is selected again, the arrows and the delete button have nothing to act on: they
    // must neither change the list nor ask.
    w.paper_names->clearSelection();
    w.paper_up->click();
    w.paper_down->click();
    w.del_paper->click();
    EXPECT_EQ(names(w.paper_names), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(w.save_button->isEnabled());
    EXPECT_TRUE(prompter->messages.isEmpty());

    w.paper_names->selectRow(2);
    w.paper_up->click();
    EXPECT_EQ(names(w.paper_names), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(settings.sheet_presets.names, (QStringList{"A", "C", "B"}));
    // Names and blocks are two lists paired by position, so a move has to swap both. Moving the
    // name alone would leave C with the record of B.
    EXPECT_EQ(settings.sheet_presets.blocks, (QStringList{"A:type:sheet", "C:type:sheet", "B:type:sheet"}));
    EXPECT_EQ(w.set_name->text(), "C");
    EXPECT_TRUE(w.save_button->isEnabled());
    // The top row cannot go any higher, so the order has to stay as it is.
    w.paper_names->selectRow(0);
    w.paper_up->click();
    EXPECT_EQ(names(w.paper_names), (QStringList{"A", "C", "B"}));

    // Row 1 is C after the move. Once it is deleted the window shows the first preset, A, and not
    // the neighbour of the deleted row.
    w.paper_names->selectRow(1);
    prompter->yes_no_answers = {true};
    w.del_paper->click();
    EXPECT_EQ(prompter->messages.last(), "Delete C ?");
    EXPECT_EQ(names(w.paper_names), (QStringList{"A", "B"}));
    EXPECT_EQ(settings.sheet_presets.names, (QStringList{"A", "B"}));
    EXPECT_EQ(w.set_name->text(), "A");
    w.save_button->click();
    EXPECT_TRUE(read_file("defaults.txt").endsWith("\r\nA:type:sheet\r\nB:type:sheet\r\n"));
}

TEST_F(DefaultsWindow, CloseQuestionAndClear) {
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\nA:type:sheet\r\n");
    defaults_window w(settings);
    // Choosing a font takes effect in the settings at once, though the file keeps the old one
    // until a save. That pending change is what the close question is about.
    w.font_menu->setCurrentText("Helvetica");
    EXPECT_EQ(settings.default_font, "Helvetica");
    EXPECT_TRUE(w.save_button->isEnabled());
    // Serves as a marker: closing puts the unit back, so cm still standing after the No shows that
    // the window did not close.
    settings.pref_unit = "cm";
    prompter->yes_no_answers = {false};
    w.reject();
    EXPECT_EQ(prompter->messages, QStringList{"Quit without saving changes ?"});
    EXPECT_EQ(settings.pref_unit, "cm"); // still open

    prompter->yes_no_answers = {true};
    w.clear_button->click();
    EXPECT_EQ(prompter->messages.last(), "Clear all Defaults sizes ?");
    EXPECT_EQ(w.paper_names->rowCount(), 0);
    EXPECT_TRUE(settings.sheet_presets.names.isEmpty());
    // Clear writes the file at once and keeps the font line the file already had. The Helvetica
    // chosen in the window is still pending and gets there only with the save that follows.
    EXPECT_EQ(read_file("defaults.txt"), "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\n");
    w.save_button->click();
    EXPECT_EQ(read_file("defaults.txt"), "default_font~Helvetica,Normal,10\r\ndefault_sql~h,1,,,\r\n");
    w.reject();
    // The unit that returns is the one from when the window opened, not the cm set in between.
    EXPECT_EQ(settings.pref_unit, "mm");
}

// A logout with changes pending asks as the close box does where the session manager lets the window ask (No
// keeps the session); where it may not ask, defaults.txt stays as it was and the next start says so, once.
TEST_F(DefaultsWindow, TheSessionsEndAsksOrKeepsTheFile) {
    const QByteArray saved = "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\nA:type:sheet\r\n";
    write_file("defaults.txt", saved);
    defaults_window w(settings);
    // The argument says whether the window may ask the user, and the result says whether the
    // session may end.
    EXPECT_TRUE(w.session_ending(true)); // nothing pending: nothing asked
    EXPECT_TRUE(prompter->messages.isEmpty());
    w.font_menu->setCurrentText("Helvetica");
    ASSERT_TRUE(w.save_button->isEnabled());

    prompter->yes_no_answers = {false};
    EXPECT_FALSE(w.session_ending(true));
    EXPECT_EQ(prompter->messages, QStringList{"Quit without saving changes ?"});
    prompter->yes_no_answers = {true};
    EXPECT_TRUE(w.session_ending(true));
    EXPECT_EQ(defaults_not_saved_message(), std::nullopt); // the user saw it

    prompter->messages.clear();
    // Without leave to ask, the window lets the session end and leaves the file alone, so the
    // changes are lost. It therefore leaves a message for the next start.
    EXPECT_TRUE(w.session_ending(false));
    EXPECT_TRUE(prompter->messages.isEmpty());
    EXPECT_EQ(read_file("defaults.txt"), saved);
    // Fetching the message also takes it away, so it is held in a variable here; the second call
    // below finds nothing.
    const std::optional<QString> next_start = defaults_not_saved_message();
    ASSERT_TRUE(next_start.has_value());
    EXPECT_TRUE(next_start->contains("were not saved")) << next_start->toStdString();
    EXPECT_EQ(defaults_not_saved_message(), std::nullopt);
}

TEST_F(DefaultsWindow, ExportAndImport) {
    write_file("defaults.txt", two_whole_presets());
    defaults_window w(settings);
    prompter->save_answers = {path("orvane_plaxon defaults.txt")};
    w.export_button->click();
    EXPECT_EQ(prompter->messages.last(), "Defaults saved as orvane_plaxon defaults.txt");
    EXPECT_EQ(prompter->dialog_filters, QStringList{file_type_text().name_filter()});
    EXPECT_FALSE(w.save_button->isEnabled());
    const QByteArray exported = read_file("orvane_plaxon defaults.txt");
    // The font line announces 19 preset lines, 14 of A4 and 5 of Big. The connection is left out,
    // since an exported file is meant to be read by other installations as presets and font.
    EXPECT_TRUE(
        exported.startsWith("ORVANE PLAXON Defaults\r\ndefault_font~Courier,Bold,12~19\r\nA4:type:sheet\r"));
    EXPECT_FALSE(exported.contains("default_sql"));
    // A chosen name that is a link, or a read-only file, is not written over.
    write_file("kept.txt", "the user's file");
    ASSERT_TRUE(QFile::link(path("kept.txt"), path("linked.txt")));
    prompter->save_answers = {path("linked.txt")};
    w.export_button->click();
    EXPECT_EQ(prompter->messages.last(), "Unable to write linked.txt: it is a link to " +
                                             QDir::toNativeSeparators(path("kept.txt")) + ".");
    QFile::setPermissions(path("kept.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    prompter->save_answers = {path("kept.txt")};
    w.export_button->click();
    EXPECT_EQ(prompter->messages.last(), "Unable to write kept.txt: the file is read-only.");
    EXPECT_EQ(read_file("kept.txt"), "the user's file");

    // Does not start with the expected heading, so the preset line after it must not be taken
    // either.
    write_file("bad.txt", "something else\r\nX:type:sheet\r\n");
    prompter->open_answers = {{path("bad.txt")}};
    w.import_button->click();
    EXPECT_EQ(prompter->messages.last(), "Invalid Default File");
    EXPECT_EQ(prompter->dialog_filters.last(), file_type_text().name_filter());
    EXPECT_EQ(settings.sheet_presets.names, (QStringList{"A4", "Big"}));

    // An import replaces the whole preset list, so only X is left. Without a font line the current
    // font stays. The result lives in the window and the settings only, which is why Save becomes
    // available.
    write_file("other.txt", "ORVANE PLAXON Defaults\r\nX:type:sheet\rX:sh_wd:1\r\n");
    prompter->open_answers = {{path("other.txt")}};
    w.import_button->click();
    EXPECT_EQ(names(w.paper_names), QStringList{"X"});
    EXPECT_EQ(settings.default_font, "Courier");
    EXPECT_TRUE(w.save_button->isEnabled());

    // The font menus show the imported font.
    write_file("font.txt", "ORVANE PLAXON Defaults\r\ndefault_font~helvetica,Italic,9\r\nX:type:sheet\r\n");
    prompter->open_answers = {{path("font.txt")}};
    w.import_button->click();
    // The imported name is in lower case; the menu entry is found without regard to case and its
    // spelling goes into the settings.
    EXPECT_EQ(w.font_menu->currentText(), "Helvetica");
    EXPECT_EQ(settings.default_font, "Helvetica");
    EXPECT_EQ(w.style_menu->currentText(), "Italic");
    EXPECT_EQ(w.font_size->text(), "9");

    prompter->open_answers = {{path("orvane_plaxon defaults.txt")}};
    w.import_button->click();
    EXPECT_EQ(w.font_menu->currentText(), "Courier");
    EXPECT_EQ(prompter->messages.last(), "Defaults imported.\rClick the Save Defaults Button to confirm.");
    EXPECT_EQ(names(w.paper_names), (QStringList{"A4", "Big"}));
    // No row is chosen after an import, so the arrows and the delete button cannot hit an imported
    // preset by accident.
    EXPECT_EQ(w.paper_names->selectedItems().size(), 0);
    const defaults_contents saved = parse_defaults_text(QString::fromUtf8(two_whole_presets()));
    // The blocks survive export and import as text: the print height is still stored as -3,
    // although the field shows 3.00.
    EXPECT_EQ(settings.sheet_presets.blocks, saved.sheets.blocks);
}

TEST_F(DefaultsWindow, AnImportCutShortOrBrokenByHandChangesNothing) {
    write_file("defaults.txt", two_whole_presets());
    defaults_window w(settings);
    prompter->save_answers = {path("orvane_plaxon defaults.txt")};
    w.export_button->click();
    const QByteArray exported = read_file("orvane_plaxon defaults.txt");
    // Points at the CR LF that ends the A4 record. The cuts below count from here: 2 bytes more
    // keep that line end, and 6 more keep "Big:" as well.
    const qsizetype a4_end = exported.indexOf("\r\nBig:");
    ASSERT_GT(a4_end, 0);
    // Imports the given bytes and checks that the list, the presets, the font and the Save button
    // are as they were. As nothing changes, calls can follow each other without setting anything
    // up again. It needs a window without pending changes, or the last check would fail.
    auto refused_and_kept = [&](const QByteArray& text) {
        write_file("in.txt", text);
        prompter->open_answers = {{path("in.txt")}};
        w.import_button->click();
        EXPECT_TRUE(prompter->messages.last().startsWith("Invalid Default File"))
            << prompter->messages.last().toStdString();
        EXPECT_EQ(names(w.paper_names), (QStringList{"A4", "Big"}));
        EXPECT_EQ(settings.sheet_presets.names, (QStringList{"A4", "Big"}));
        EXPECT_EQ(settings.default_font, "Courier");
        EXPECT_FALSE(w.save_button->isEnabled());
    };
    struct broken_case {
        const char* name;
        QByteArray text;
        const char* message;
    };
    const broken_case cases[] = {
        {"cut inside a key", exported.left(exported.size() - 30),
         "Line 20 of in.txt is no preset line (name:key:value)"},
        {"cut after a name", exported.left(a4_end + 6),
         "Line 17 of in.txt is no preset line (name:key:value)"},
        {"cut inside a value", exported.left(exported.indexOf("A4:sh_wd:210") + 11),
         "Line 9 of in.txt is cut short: it has no line end"},
        {"cut after a record", exported.left(a4_end + 2),
         "Line 16 of in.txt is the last, where the font line announces 19 preset lines and the file holds "
         "14"},
        {"cut after the heading", "ORVANE PLAXON Defaults\r\n",
         "Line 1 of in.txt is the last, and the file holds no preset"},
        {"a line without colons", "ORVANE PLAXON Defaults\r\nX:type:sheet\rX sh_wd 12\r\n",
         "Line 3 of in.txt is no preset line (name:key:value)"},
        {"a line without a name", "ORVANE PLAXON Defaults\r\nX:type:sheet\r\n:sh_wd:12\r\n",
         "Line 3 of in.txt is no preset line (name:key:value)"},
        {"a garbled length", "ORVANE PLAXON Defaults\r\nX:type:sheet\rX:sh_wd:12.6O\r\n",
         "Line 3 of in.txt holds no number for sh_wd (\"12.6O\")"},
        {"a garbled kind", "ORVANE PLAXON Defaults\r\nX:type:sheat\rX:sh_wd:12\r\n",
         "Line 2 of in.txt holds no kind of preset (sheet or plate) for type (\"sheat\")"},
        {"a garbled unit", "ORVANE PLAXON Defaults\r\nX:type:sheet\rX:pref_unit:nm\r\n",
         "Line 3 of in.txt holds no unit (mm, in, cm or pt) for pref_unit (\"nm\")"},
        {"a font line cut short", "ORVANE PLAXON Defaults\r\ndefault_font~Aria",
         "Line 2 of in.txt is no font line (default_font~font,style,size)"},
        {"a garbled count", "ORVANE PLAXON Defaults\r\ndefault_font~Arial,Normal,10~1x\r\nX:type:sheet\r\n",
         "Line 2 of in.txt is no font line (default_font~font,style,size)"},
        {"saved in Latin-1 by hand", "ORVANE PLAXON Defaults\r\nCaf\xE9:type:sheet\r\n",
         "in.txt holds bytes that are no UTF-8 text: save it as UTF-8 and try again. Nothing was imported."},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.name);
        refused_and_kept(c.text);
        // Of all the cases only the Latin-1 one holds the byte 0xE9, and its message already ends
        // with its own advice. The others share this ending.
        const QString tail = c.text.contains('\xE9')
                                 ? QString()
                                 : QStringLiteral(": the file may be cut short or wrongly "
                                                  "edited. Nothing was imported.");
        EXPECT_EQ(prompter->messages.last(),
                  "Invalid Default File\r" + QString::fromLatin1(c.message) + tail);
    }

    // Saved as UTF-16 by a text editor, with or without its byte-order mark, the file is told as no UTF-8.
    const QString exported_text = QString::fromUtf8(exported);
    // Takes the text as UTF-16 code units in the byte order of the machine, two bytes for each.
    // The mark FF FE put in front below stands for little-endian order.
    const QByteArray utf16(reinterpret_cast<const char*>(exported_text.utf16()), exported_text.size() * 2);
    // An import accepts UTF-8 only, even where the mark would tell the encoding. defaults.txt
    // itself is more lenient: a later test opens it as UTF-16.
    for (const QByteArray& text : {QByteArray("\xFF\xFE") + utf16, utf16}) {
        refused_and_kept(text);
        EXPECT_EQ(prompter->messages.last(),
                  "Invalid Default File\rin.txt holds bytes that are no UTF-8 text: "
                  "save it as UTF-8 and try again. Nothing was imported.");
    }

    // Cut at any byte, the file is refused and changes nothing, or it is taken whole: only the LF of its last
    // CR LF may go.
    for (qsizetype cut = 0; cut < exported.size() - 1; ++cut) {
        SCOPED_TRACE(cut);
        // The first pass imports an empty file, and the last one lacks both bytes of the final CR
        // LF.
        refused_and_kept(exported.left(cut));
    }
    prompter->open_answers = {{path("in.txt")}};
    // Only the last LF is missing. The CR still ends the last line and the count of 19 is met, so
    // nothing can have been lost and the file is taken.
    write_file("in.txt", exported.left(exported.size() - 1));
    w.import_button->click();
    EXPECT_EQ(prompter->messages.last(), "Defaults imported.\rClick the Save Defaults Button to confirm.");
    const defaults_contents saved = parse_defaults_text(QString::fromUtf8(two_whole_presets()));
    EXPECT_EQ(settings.sheet_presets.blocks, saved.sheets.blocks);

    // The whole file imports as it was exported, and so does one written without the count of its lines.
    settings.sheet_presets = {};
    // The second text has no count after the font size. There is then no number to compare with,
    // and the file is still accepted.
    for (const QByteArray& whole :
         {exported, QByteArray(exported).replace("Bold,12~19\r\n", "Bold,12\r\n")}) {
        write_file("in.txt", whole);
        prompter->open_answers = {{path("in.txt")}};
        w.import_button->click();
        EXPECT_EQ(prompter->messages.last(),
                  "Defaults imported.\rClick the Save Defaults Button to confirm.");
        EXPECT_EQ(settings.sheet_presets.blocks, saved.sheets.blocks);
        EXPECT_EQ(settings.default_font, "Courier");
        // Emptied after each pass, so that the second cannot succeed on the presets of the first.
        settings.sheet_presets = {};
    }
}

TEST_F(DefaultsWindow, CustomColours) {
    write_file("spot.txt", "Gold|1-0 .20 .80 .05\r\nOrange|0-0 .50 1 0");
    defaults_window w(settings);
    ASSERT_EQ(w.spot_box->rowCount(), 2);
    EXPECT_EQ(w.spot_box->item(0, 1)->text(), "1-0 .20 .80 .05");
    // A custom colour can be picked for the cut marks under its name with "S-" in front.
    EXPECT_EQ(w.cut_color_picker->findText("S-Gold"), 11);

    // "-" with no row chosen does nothing.
    w.PushButton3->click();
    EXPECT_EQ(w.spot_box->rowCount(), 2);

    w.spot_box_cell_click(0);
    EXPECT_EQ(w.sname->text(), "Gold");
    EXPECT_EQ(w.color_type->currentIndex(), 1);
    // The value 1-0 .20 .80 .05 is a flag, then cyan, magenta, yellow and black as fractions. The
    // flag selects the colour type, and the editor shows the fractions as percentages, so .20
    // becomes 20 and .05 becomes 5.
    EXPECT_EQ(w.ink_editor->magenta->text(), "20");
    EXPECT_EQ(w.ink_editor->black->text(), "5");
    EXPECT_EQ(w.ink_editor->yellow_slider->value(), 80);

    QTest::keyClicks(w.sname, "x"); // a new name clears the inks
    EXPECT_EQ(w.ink_editor->magenta->text(), "0");
    w.ink_editor->cyan->setText("25");
    w.ink_editor->yellow->setText("100");
    w.ink_editor->black->setText("50");
    EXPECT_EQ(w.ink_editor->cyan_slider->value(), 25);
    // The preview takes black off each channel and stops at 0: red is 255 x (1 - 0.25 - 0.50) =
    // 64, green 255 x (1 - 0.50) = 128, and blue would be negative with yellow at 100%.
    EXPECT_EQ(w.ink_editor->color_box->color(), QColor(64, 128, 0));
    w.TabPanel1->setCurrentIndex(1);
    w.grab().save(QString::fromStdString(mergix_test::output_path("defaults_custom_colors.png")));
    w.color_type->setCurrentIndex(1);
    w.PushButton1->click();
    ASSERT_EQ(w.spot_box->rowCount(), 3);
    EXPECT_EQ(w.spot_box->item(2, 0)->text(), "Goldx");
    // The percentages go back to fractions, with two decimals and no leading zero, except that 0
    // and 1 are written bare. The 1 in front comes from the colour type chosen just before.
    EXPECT_EQ(w.spot_box->item(2, 1)->text(), "1-.25 0 1 .50");

    // Percentages outside 0 to 100 are refused.
    w.ink_editor->cyan->setText("150");
    w.PushButton1->click();
    EXPECT_EQ(prompter->messages.last(), "Color values must be between 0 and 100.");
    EXPECT_EQ(w.spot_box->item(2, 1)->text(), "1-.25 0 1 .50");

    // Black 100 with another ink asks; the same name asks before updating.
    w.ink_editor->cyan->setText("10");
    w.ink_editor->black->setText("100");
    // A single click asks two questions, first about the black and then about the update, so two
    // answers are queued in that order.
    prompter->yes_no_answers = {true, true};
    w.PushButton1->click();
    EXPECT_EQ(prompter->messages.mid(prompter->messages.size() - 2),
              (QStringList{"Black is 100%. Ok to proceed ?", "Update existing values ?"}));
    EXPECT_EQ(w.spot_box->item(2, 1)->text(), "1-.10 0 1 1");

    w.spot_box_cell_click(1);
    w.PushButton3->click();
    EXPECT_EQ(w.spot_box->rowCount(), 2);
    w.PushButton3->click(); // the removed row was the chosen one; nothing is chosen now
    EXPECT_EQ(w.spot_box->rowCount(), 2);

    w.PushButton2->click();
    EXPECT_EQ(prompter->messages.last(), "Colors saved.");
    // CR LF stands between the lines but not after the last. Orange, the row deleted above, is
    // gone, and the value of Gold is written as it was read.
    EXPECT_EQ(read_file("spot.txt"), "Gold|1-0 .20 .80 .05\r\nGoldx|1-.10 0 1 1");
    // The colours have a file and a save button of their own, so changing them leaves nothing
    // pending for defaults.txt.
    EXPECT_FALSE(w.save_button->isEnabled());

    // A delete leaves no row chosen, so row 0 has to be chosen again before the second one. Saving
    // the empty list then removes spot.txt instead of leaving an empty file behind.
    w.spot_box_cell_click(0);
    w.PushButton3->click();
    w.spot_box_cell_click(0);
    w.PushButton3->click();
    w.PushButton2->click();
    EXPECT_EQ(prompter->messages.last(), "Colors cleared.");
    EXPECT_FALSE(QFile::exists(settings.spot_file));
}

// Names and values that defaults.txt or spot.txt could not give back as typed are refused when they are
// stored; what is stored comes back the same after a restart.
TEST_F(DefaultsWindow, RefusesWhatTheFilesCannotGiveBack) {
    defaults_window w(settings);
    const std::pair<const char*, const char*> presets[] = {
        {"Job:A", "A preset name cannot hold \":\" or a line break."},
        {"", "Please enter a name for the preset."},
    };
    for (const auto& [name, message] : presets) {
        w.set_name->setText(name);
        w.sh_wd->setText("100");
        w.add_button->click();
        EXPECT_EQ(prompter->messages.last(), message);
    }
    // A length that the imposition tools could not read back is refused where it is typed.
    w.set_name->setText("Huge");
    // 1e400 is beyond what a double can hold (about 1.8e308). The loop puts the old text back
    // after each field, so that the next message can only be about the next field. The message
    // names the field by its label in the window.
    const std::pair<QLineEdit*, const char*> lengths[] = {
        {w.sh_wd, "Sheet width \"1e400\" is out of range: a length is at most 1000000.00 mm."},
        {w.bleed_offset, "Cut Mark offset \"1e400\" is out of range: a length is at most 1000000.00 mm."},
        {w.bleed, "Bleed \"1e400\" is out of range: a length is at most 1000000.00 mm."},
    };
    for (const auto& [field, message] : lengths) {
        const QString before = field->text();
        field->setText("1e400");
        w.add_button->click();
        EXPECT_EQ(prompter->messages.last(), message);
        field->setText(before);
    }
    w.prt_ht->setText("abc");
    w.add_button->click();
    EXPECT_EQ(prompter->messages.last(), "Print height \"abc\" is not a number.");
    w.prt_ht->setText("450");
    w.set_name->clear();
    EXPECT_EQ(w.paper_names->rowCount(), 0);
    EXPECT_TRUE(settings.sheet_presets.names.isEmpty());
    QTest::keyClicks(w.set_name, "Job A");
    // Set after the name, because typing a new name can empty the sheet width, as the test on
    // typing a name shows.
    w.sh_wd->setText("100");
    w.add_button->click();
    EXPECT_EQ(names(w.paper_names), QStringList{"Job A"});

    // The limit counts bytes and not characters: U+00E9 takes two bytes in UTF-8, so 64 of them
    // make 128, one too many.
    const std::pair<QString, const char*> colours[] = {
        {"Red|Spot", "A color name cannot hold \"|\", \":\" or a line break."},
        {"", "Please enter a name for the color."},
        // A PDF names an ink in at most 127 bytes.
        {QString(64, QChar(0xE9)), "A color name can hold at most 127 bytes (in UTF-8); this one holds 128."},
    };
    for (const auto& [name, message] : colours) {
        w.sname->setText(name);
        w.PushButton1->click();
        EXPECT_EQ(prompter->messages.last(), message);
    }
    EXPECT_EQ(w.spot_box->rowCount(), 0);

    // Counted so that the two refused saves can be shown to add one message each and nothing else.
    const int before = int(prompter->messages.size());
    QTest::keyClicks(w.sql_db, "sales,2024");
    w.save_button->click();
    EXPECT_EQ(prompter->messages.last(), "The Database cannot hold \",\", \"~\" or a line break.");
    w.sql_db->setText("sales_2024");
    QTest::keyClicks(w.sql_user, "ann~x");
    w.save_button->click();
    EXPECT_EQ(prompter->messages.last(), "The Username cannot hold \",\", \"~\" or a line break.");
    EXPECT_EQ(prompter->messages.size(), before + 2);
    EXPECT_FALSE(QFile::exists(path("defaults.txt")));
    EXPECT_TRUE(w.save_button->isEnabled()); // the changes wait to be saved
    w.sql_user->setText("ann.x");
    w.save_button->click();
    EXPECT_FALSE(w.save_button->isEnabled());
    w.reject();

    program_settings fresh;
    fresh.defaults_file = path("defaults.txt");
    ASSERT_TRUE(load_defaults_file(fresh).ok());
    EXPECT_EQ(fresh.sheet_presets.names, QStringList{"Job A"});
    EXPECT_EQ(fresh.sql_connection.database, "sales_2024");
    EXPECT_EQ(fresh.sql_connection.user, "ann.x");
}

TEST_F(DefaultsWindow, SliderAndFieldKeepInStep) {
    defaults_window w(settings);
    w.ink_editor->cyan_slider->setValue(60);
    EXPECT_EQ(w.ink_editor->cyan->text(), "60");
    w.ink_editor->black_slider->setValue(60);
    // Cyan and black together pass 100%, so red stops at 0. Multiplying the two instead would
    // leave 255 x 0.4 x 0.4 = 41.
    EXPECT_EQ(w.ink_editor->color_box->color().red(), 0);
    QTest::keyClicks(w.ink_editor->magenta, "35.9");
    // The slider has whole steps and cuts 35.9 down to 35. Its move must not write 35 back into
    // the field, or typing a decimal would be impossible. The leading 0 of the text is the one the
    // field held before the typing.
    EXPECT_EQ(w.ink_editor->magenta_slider->value(), 35);
    EXPECT_EQ(w.ink_editor->magenta->text(), "035.9");
}

TEST_F(DefaultsWindow, PlateFieldsSwitchTheSheetFieldsOff) {
    defaults_window w(settings);
    w.pl_wd->setText("12in");
    // 12 x 25.4 = 304.8. A length in the plate width makes this a plate preset, so the sheet
    // fields are emptied and switched off.
    EXPECT_EQ(w.pl_wd->text(), "304.80");
    EXPECT_FALSE(w.sh_wd->isEnabled());
    EXPECT_EQ(w.sh_wd->text(), "");
    w.pl_wd->setText("");
    EXPECT_TRUE(w.sh_wd->isEnabled());
    // Emptying the plate width does not bring back the blank sheet width of a newly opened window:
    // the sheet fields return with lengths filled in.
    EXPECT_EQ(w.sh_wd->text(), "320.00");
    EXPECT_EQ(w.prt_ht->text(), "450.00");
    EXPECT_EQ(w.cut_color_picker->currentText(), "Black");
    EXPECT_FALSE(w.pl_wd->isVisible());
}

TEST_F(DefaultsWindow, InstanceAndLauncherEntry) {
    // As long as the window exists, a direct call and the launcher entry both hand out the same
    // one, so two windows of one program cannot edit the same settings.
    defaults_window* a = defaults_instance(settings);
    EXPECT_EQ(defaults_instance(settings), a);
    EXPECT_EQ(open_defaults_tool(settings, nullptr), a);
    a->reject();
    delete a;
    // Closing alone did not free the window. After the delete the next call makes a new one, which
    // the last line fetches again and deletes.
    EXPECT_NE(defaults_instance(settings), nullptr);
    delete defaults_instance(settings);
}

TEST_F(DefaultsWindow, HelpShowsTheDefaultsHelp) {
    defaults_window w(settings);
    EXPECT_EQ(mergix_test::title_of_modal_opened_by(w.help_button), "DEFAULTS - Help");
    w.reject();
    EXPECT_TRUE(prompter->messages.isEmpty());
}

TEST_F(DefaultsWindow, TypingANameAndPlatePresets) {
    write_file("defaults.txt",
               "default_font~Arial,Normal,10\r\ndefault_sql~h,1,,,\r\n"
               "P:type:plate\rP:pref_unit:mm\rP:pl_wd:720\rP:pl_ht:1020\rP:pl_o:5\rP:pl_g:10\r"
               "P:sh_wd:100\r\n");
    defaults_window w(settings);
    // Only a plate preset: it is shown, in the hidden plate fields, with the sheet fields switched off.
    EXPECT_EQ(w.paper_names->rowCount(), 0);
    EXPECT_EQ(w.set_name->text(), "P");
    EXPECT_EQ(w.pl_wd->text(), "720.00");
    EXPECT_EQ(w.pl_g->text(), "10.00");
    EXPECT_FALSE(w.sh_wd->isEnabled());
    EXPECT_EQ(w.sh_wd->text(), "100.00");

    // "A" is no stored name, so typing it leaves the plate preset: its fields are emptied, the
    // sheet fields come back on, and the cut marks return to 1 mm.
    w.set_name->clear();
    QTest::keyClicks(w.set_name, "A");
    EXPECT_EQ(w.pl_wd->text(), "");
    EXPECT_TRUE(w.sh_wd->isEnabled());
    EXPECT_EQ(w.sh_wd->text(), "");
    EXPECT_EQ(w.bleed_length->text(), "1.00");
    w.sh_wd->setText("210.00");
    w.add_button->click();
    w.set_name->clear();
    // A typed name finds a stored preset without regard to case and shows it. Typing alone neither
    // renames A nor adds a second preset.
    QTest::keyClicks(w.set_name, "a");
    EXPECT_EQ(w.sh_wd->text(), "210.00");
    EXPECT_EQ(settings.sheet_presets.names, QStringList{"A"});
    EXPECT_EQ(settings.plate_presets.names, QStringList{"P"});
}

TEST_F(DefaultsWindow, TellsWhatReadingAndSavingTheFileMet) {
    QDir().mkpath(path("defaults.txt")); // a folder in the file's place can be neither read nor written
    defaults_window w(settings);
    EXPECT_EQ(prompter->messages, QStringList{"Unable to open defaults folder"});

    // A save over a file that cannot be read is refused: what it holds would be lost.
    store->running = false;
    QTest::keyClicks(w.set_name, "Job");
    w.sh_wd->setText("100");
    w.sh_ht->setText("100");
    w.add_button->click();
    w.sql_pass->setText("pw");
    w.save_button->click();
    // Only one message is added, although the secret store is stopped and a password was typed:
    // the refused save says nothing about the store.
    ASSERT_EQ(prompter->messages.size(), 2);
    EXPECT_TRUE(prompter->messages.at(1).startsWith("Unable to save defaults.txt: the file cannot be read"))
        << prompter->messages.at(1).toStdString();
    EXPECT_TRUE(w.save_button->isEnabled());

    // A pipe or a device chosen to import is told as one and never opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("p.txt")).constData(), 0644), 0);
    // Opening a pipe that has no writer would block the window for good, so the kind of file has
    // to be found out beforehand. The null device stands for the devices.
    for (const QString& chosen : {path("p.txt"), QStringLiteral("/dev/null")}) {
        prompter->open_answers = {{chosen}};
        w.import_button->click();
        EXPECT_EQ(prompter->messages.last(), "Unable to read " + QFileInfo(chosen).fileName() +
                                                 ": it is a pipe or a device, not a file.");
    }
    EXPECT_EQ(names(w.paper_names), QStringList{"Job"});
    w.reject();
}

// Two copies of the program on one data folder, each with its own session and its own defaults window:
// neither copy's save drops the presets or colours the other saved since its window read the file.
TEST_F(DefaultsWindow, TwoCopiesOnOneFolderKeepEachOthersSaves) {
    // Each copy of the program has settings of its own, but the paths in them are copied too, so
    // both windows work on the same files.
    program_settings other = settings;
    // Both windows are opened before either one saves. Each has therefore read the folder without
    // any preset, and whatever turns up later is the other's work.
    defaults_window a(settings);
    defaults_window b(other);
    // Adds a sheet preset and saves at once. No answer is queued for a question, so the name has
    // to be new to that window.
    const auto add_preset = [](defaults_window& w, const char* name, const char* width) {
        w.set_name->setText(name);
        w.sh_wd->setText(width);
        w.sh_ht->setText("100");
        w.add_button->click();
        w.save_button->click();
    };
    add_preset(a, "PresetA", "210");
    EXPECT_TRUE(prompter->messages.isEmpty());
    add_preset(b, "PresetB", "320");
    // B's save finds a preset in the file that was not there when B read it, and adds it behind
    // its own instead of dropping it. The list in the window, the settings and the file then
    // agree.
    EXPECT_EQ(prompter->messages.value(0),
              "defaults.txt was saved by another copy of mergix after this window "
              "read it. Sheet presets kept from that copy: PresetA.");
    EXPECT_EQ(names(b.paper_names), (QStringList{"PresetB", "PresetA"}));
    program_settings fresh;
    fresh.defaults_file = path("defaults.txt");
    ASSERT_TRUE(load_defaults_file(fresh).ok());
    EXPECT_EQ(fresh.sheet_presets.names, (QStringList{"PresetB", "PresetA"}));
    EXPECT_TRUE(fresh.sheet_presets.blocks.value(1).contains("PresetA:sh_wd:210"));

    // A deletes its own preset; B's is kept and A's is not brought back by B's next save.
    prompter->messages.clear();
    a.paper_names->selectRow(0);
    prompter->yes_no_answers = {true};
    a.del_paper->click();
    ASSERT_EQ(names(a.paper_names), QStringList{});
    // A deleted its only preset, and this save also brings in PresetB, which A had not seen
    // before. The list therefore goes from empty to one row.
    a.save_button->click();
    EXPECT_EQ(names(a.paper_names), QStringList{"PresetB"});
    add_preset(b, "PresetC", "450");
    // B still lists PresetA from its last save, while the file no longer has it. Compared with
    // what B last knew of the file, that is a deletion by the other copy and no new preset of B's,
    // so it is dropped and told.
    EXPECT_EQ(prompter->messages.last(),
              "defaults.txt was saved by another copy of mergix after this window "
              "read it. Sheet presets that copy deleted, not saved again: PresetA.");
    ASSERT_TRUE(load_defaults_file(fresh).ok());
    EXPECT_EQ(fresh.sheet_presets.names, (QStringList{"PresetB", "PresetC"}));

    // The custom colours the same way.
    prompter->messages.clear();
    a.sname->setText("Gold");
    a.ink_editor->yellow->setText("80");
    a.PushButton1->click();
    a.PushButton2->click();
    b.sname->setText("Grey");
    b.ink_editor->black->setText("50");
    b.PushButton1->click();
    b.PushButton2->click();
    EXPECT_EQ(prompter->messages,
              (QStringList{"Colors saved.", "Colors saved.\nspot.txt was saved by another "
                                            "copy of mergix after this window read it. Colors "
                                            "kept from that copy: Gold."}));
    // The colours merge in the same order as the presets: the window's own first, then those kept
    // from the other copy.
    EXPECT_EQ(read_file("spot.txt"), "Grey|0-0 0 0 .50\r\nGold|0-0 0 .80 0");
    ASSERT_EQ(b.spot_box->rowCount(), 2);
    EXPECT_EQ(b.spot_box->item(1, 0)->text(), "Gold");
}

// A defaults.txt that could not be read as the window opened is never written over with what the window
// holds: Clear refuses while it still cannot be read, and a save once the disk reads again keeps its presets.
TEST_F(DefaultsWindow, AFailedReadIsNeverSavedOver) {
    QDir().mkpath(path("defaults.txt")); // a folder in the file's place cannot be read as a file
    settings.sql_connection = {"sql.example", "3307", "jobs", "anna", ""}; // as the start read them
    defaults_window w(settings);
    EXPECT_EQ(prompter->messages, QStringList{"Unable to open defaults folder"});
    EXPECT_EQ(w.paper_names->rowCount(), 0);

    // The user agrees to the clearing, and it is still refused: the font and SQL lines that Clear
    // has to keep cannot be read.
    prompter->yes_no_answers = {true};
    w.clear_button->click();
    EXPECT_TRUE(prompter->messages.last().startsWith("Unable to clear defaults.txt: the file cannot be read"))
        << prompter->messages.last().toStdString();

    // The disk reads again: the file holds what it held.
    QDir().rmdir(path("defaults.txt"));
    write_file("defaults.txt", two_whole_presets());
    QTest::keyClicks(w.set_name, "Job");
    w.sh_wd->setText("100");
    w.sh_ht->setText("100");
    w.add_button->click();
    w.save_button->click();
    EXPECT_EQ(prompter->messages.last(),
              "defaults.txt could not be read before; Sheet presets it holds were kept: A4, Big.");
    // The window's own preset comes first and the file's follow. The window had opened empty, so
    // it must not take A4 and Big for presets that the user deleted.
    EXPECT_EQ(names(w.paper_names), (QStringList{"Job", "A4", "Big"}));
    program_settings fresh;
    fresh.defaults_file = path("defaults.txt");
    ASSERT_TRUE(load_defaults_file(fresh).ok());
    EXPECT_EQ(fresh.sheet_presets.names, (QStringList{"Job", "A4", "Big"}));
    EXPECT_EQ(fresh.sql_connection.host, "sql.example"); // the start's, which the window kept
    w.reject();
}

// Lines of defaults.txt that do not read as written are told as the window opens, and neither a save nor a
// Clear replaces them without a yes.
TEST_F(DefaultsWindow, LinesNotReadAsWrittenAreReplacedOnlyAfterAYes) {
    // A comma where the decimal point belongs spoils one value of Big. The line is number 19: the
    // font and SQL lines, 14 lines of A4, then the type, the unit and this width. The whole preset
    // is left out and not shown with a missing width.
    const QByteArray broken = QByteArray(two_whole_presets()).replace("Big:sh_wd:26", "Big:sh_wd:26,5");
    write_file("defaults.txt", broken);
    defaults_window w(settings);
    ASSERT_EQ(prompter->messages.size(), 1);
    EXPECT_EQ(prompter->messages.first(),
              "defaults.txt was not read as written:\nLine 19 of defaults.txt holds "
              "no number for sh_wd (\"26,5\"): preset Big was left out.");
    EXPECT_EQ(names(w.paper_names), QStringList{"A4"});

    w.set_name->setText("Job");
    w.sh_wd->setText("100");
    w.sh_ht->setText("100");
    w.add_button->click();
    // Save asks just whether to replace the file. Clear asks first whether to clear at all, so it
    // needs a Yes before the No that counts here. Either way the file has to stay byte for byte
    // the same.
    for (QPushButton* button : {w.save_button, w.clear_button}) {
        prompter->yes_no_answers =
            button == w.clear_button ? std::deque<bool>{true, false} : std::deque<bool>{false};
        button->click();
        EXPECT_TRUE(prompter->messages.last().endsWith("Replace it anyway ?"))
            << prompter->messages.last().toStdString();
        EXPECT_EQ(read_file("defaults.txt"), broken);
    }
    EXPECT_TRUE(w.save_button->isEnabled());
    prompter->yes_no_answers = {true};
    w.save_button->click();
    EXPECT_FALSE(w.save_button->isEnabled());
    const defaults_contents saved = parse_defaults_text(QString::fromUtf8(read_file("defaults.txt")));
    // The presets that could be read are kept, followed by the new one. Big is gone, which is what
    // the Yes agreed to, and a file without faults is left.
    EXPECT_EQ(saved.sheets.names, (QStringList{"A4", "Job"}));
    EXPECT_TRUE(saved.faults.isEmpty());
    w.reject();
}

// spot.txt by hand: two blanks between values are one gap; a comma decimal, a value past 1 and a value of two
// numbers are told and left out, and SAVE writes over them only after a yes.
TEST_F(DefaultsWindow, SpotLinesNotReadAsWrittenAreToldAndKept) {
    // The two blanks in Gold stand right after the cyan. Counted as two gaps, they would push the
    // remaining values one ink further.
    const QByteArray hand = "Gold|1-0  1 1 0\r\nComma|1-0,95 0 0 0\r\nTwo|1-95 100\r\nWarm|0-0 .5 .5 0";
    write_file("spot.txt", hand);
    defaults_window w(settings);
    ASSERT_EQ(prompter->messages.size(), 1);
    EXPECT_EQ(prompter->messages.first(),
              "spot.txt was not read as written:\n"
              "Line 2 of spot.txt holds no color value (a flag 0 or 1, \"-\", four fractions from 0 to 1) "
              "(\"1-0,95 0 0 0\").\n"
              "Line 3 of spot.txt holds no color value (a flag 0 or 1, \"-\", four fractions from 0 to 1) "
              "(\"1-95 100\").");
    ASSERT_EQ(w.spot_box->rowCount(), 2);
    // The reader declared in print/spot_colors.h has to agree with the window: the same two
    // colours, with Gold as 0 1 1 0.
    const std::vector<spot_color> read = read_spot_colors(path("spot.txt"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Gold");
    EXPECT_EQ((std::array<double, 4>{read[0].c, read[0].m, read[0].y, read[0].k}),
              (std::array<double, 4>{0, 1, 1, 0}));

    prompter->yes_no_answers = {false};
    w.PushButton2->click();
    EXPECT_EQ(read_file("spot.txt"), hand);
    prompter->yes_no_answers = {true};
    w.PushButton2->click();
    // Gold keeps its double blank, since a value that was not edited is written back as it was
    // read and is not rebuilt from its numbers.
    EXPECT_EQ(read_file("spot.txt"), "Gold|1-0  1 1 0\r\nWarm|0-0 .5 .5 0");
    EXPECT_EQ(prompter->messages.last(), "Colors saved.");
    w.reject();
}

// On a disk whose reads of defaults.txt fail, the window opens empty and neither Clear nor a save touches
// the file; once the disk reads again, a save keeps every preset the file holds.
TEST_F(DefaultsWindow, AReadThatFailsOnTheDiskThenASaveKeepsEveryPreset) {
    const QString folder = path("data");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The same file as seen beside the failing folder: it can still be read here while reads
    // through the folder itself fail.
    const QString backing = folder + ".backing/defaults.txt";
    const int code =
        mergix_test::checked_on_faulty_disk(folder.toStdString(), [&](mergix_test::faulty_disk& disk) {
            settings.defaults_file = folder + "/defaults.txt";
            settings.spot_file = folder + "/spot.txt";
            QFile file(settings.defaults_file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(two_whole_presets());
            file.close();
            // Set after the file has been written and before the window is made, so that the very
            // first read by the window already fails.
            disk.fail("read", "defaults.txt");
            defaults_window w(settings);
            EXPECT_EQ(prompter->messages, QStringList{"Unable to open defaults folder"});
            EXPECT_EQ(w.paper_names->rowCount(), 0);
            prompter->yes_no_answers = {true};
            w.clear_button->click();
            EXPECT_TRUE(prompter->messages.last().startsWith(
                "Unable to clear defaults.txt: the file cannot be read"));
            w.set_name->setText("Job");
            w.sh_wd->setText("100");
            w.sh_ht->setText("100");
            w.add_button->click();
            // The unreadable file may hold presets the window has not seen, so the save must not
            // replace it. The bytes read from the backing folder show that neither Clear nor this
            // save changed it.
            w.save_button->click();
            EXPECT_TRUE(
                prompter->messages.last().startsWith("Unable to save defaults.txt: the file cannot be read"));
            QFile kept(backing);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), two_whole_presets());
            kept.close();

            disk.heal();
            // The refused save left the change pending, so the same button works once reads
            // succeed. It reads the file first and puts A4 and Big behind Job.
            w.save_button->click();
            EXPECT_FALSE(w.save_button->isEnabled());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            const defaults_contents saved = parse_defaults_text(QString::fromUtf8(kept.readAll()));
            EXPECT_EQ(saved.sheets.names, (QStringList{"Job", "A4", "Big"}));
            w.reject();
        });
    // Where the machine cannot provide such a disk the test is skipped, which must be told apart
    // from a failure; any other code but 0 is one.
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}

// defaults.txt as a Windows editor saves it: "Unicode" (UTF-16 with its mark) reads whole and is saved back
// as UTF-8; Windows-1252 has its line told, and Clear asks before it drops that line with the presets.
TEST_F(DefaultsWindow, Utf16AndWindows1252FilesThroughSaveAndClear) {
    const QString text = QString::fromUtf8(two_whole_presets());
    // FF FE marks little-endian UTF-16. The code units are appended in the byte order of the
    // machine, two bytes for each.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    write_file("defaults.txt", utf16);
    {
        defaults_window w(settings);
        EXPECT_TRUE(prompter->messages.isEmpty()) << prompter->messages.join('|').toStdString();
        EXPECT_EQ(names(w.paper_names), (QStringList{"A4", "Big"}));
        EXPECT_EQ(w.sql_host->text(), "sql.example");
        // Reading another encoding is no change in itself, so a field is edited here to have
        // something to save.
        w.font_size->setText("11");
        w.save_button->click();
        EXPECT_FALSE(w.save_button->isEnabled());
        const QByteArray saved = read_file("defaults.txt");
        EXPECT_TRUE(
            saved.startsWith("default_font~Courier,Bold,11\r\ndefault_sql~sql.example,3307,jobs,anna,\r\n"))
            << saved.toStdString();
        // Only the preset blocks are compared, because the font line has changed with the new
        // size.
        EXPECT_EQ(parse_defaults_text(QString::fromUtf8(saved)).sheets.blocks,
                  parse_defaults_text(text).sheets.blocks);
        w.reject();
    }

    // F6 followed by "g" is not valid UTF-8. The new line is number 22, after the 2 leading lines
    // and the 19 preset lines, and its name is shown with U+FFFD in place of the byte.
    const QByteArray latin = two_whole_presets() + "B\xF6gen:type:sheet\r\n";
    write_file("defaults.txt", latin);
    defaults_window w(settings);
    EXPECT_EQ(prompter->messages.last(),
              "defaults.txt was not read as written:\nLine 22 of defaults.txt holds "
              "bytes that are no text: preset B\uFFFDgen was left out.");
    // The first answer is for the clearing and the second for replacing a file that was not read
    // in full. A No to the second still has to leave all bytes in place.
    prompter->yes_no_answers = {true, false};
    w.clear_button->click();
    EXPECT_EQ(read_file("defaults.txt"), latin);
    prompter->yes_no_answers = {true, true};
    w.clear_button->click();
    // The font is still spelt courier: Clear keeps the line of the file and not the spelling the
    // window shows.
    EXPECT_EQ(read_file("defaults.txt"),
              "default_font~courier,Bold,12\r\ndefault_sql~sql.example,3307,jobs,anna,\r\n");
    EXPECT_EQ(w.paper_names->rowCount(), 0);
    w.reject();
}
