// The designer window under the offscreen platform: opening and closing, editing element rows cell by
// cell, the style panel and the gradient editor through their controls, row reordering, Save and Load,
// and the run status shown by the polling timer.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/job_script.h"
#include "designer/variable_data_window.h"
#include "designer_window_support.h"
#include "support/modal_window.h"
#include "support/test_paths.h"
#include "support/window_click.h"
#include "support/window_picture.h"
#include "window_places.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace mergix;
using mergix_test::click_cell;
using mergix_test::data_file;
using mergix_test::editor_open;

namespace {

class VariableDataWindow : public ::testing::Test {
protected:
    void SetUp() override {
        settings = mergix_test::designer_test_settings();
        QFile spot(settings.spot_file);
        spot.open(QIODevice::WriteOnly);
        spot.write("Gold|1-0 .2 .8 .1\r\n");
        spot.close();
        auto scripted = std::make_unique<scripted_prompter>();
        prompts = scripted.get();
        install_prompter(std::move(scripted));
    }

    program_settings settings;

    // A window whose table holds rows of the given types.
    std::unique_ptr<variable_data> window_with_rows(const QStringList& types) {
        auto w = std::make_unique<variable_data>(settings);
        for (const QString& type : types) {
            w->form().job.elements.push_back(make_element_row({type}));
        }
        w->show_form();
        return w;
    }

    scripted_prompter* prompts = nullptr;
};

} // namespace

TEST_F(VariableDataWindow, OpensInAKnownState) {
    settings.pref_unit = "in";
    variable_data w(settings);
    designer_elements_tab& e = w.elements_tab();
    EXPECT_EQ(e.variable_box->horizontalHeaderItem(1)->text(), "X (in)");
    EXPECT_EQ(e.variable_box->horizontalHeaderItem(5)->text(), "Max.Wd");
    EXPECT_EQ(w.layout_tab().lunits1->text(), "in");
    EXPECT_EQ(e.variable_box->rowCount(), 0);
    EXPECT_EQ(w.data_tab().var_start->text(), "[");
    EXPECT_EQ(w.data_tab().var_end->text(), "]");
    EXPECT_EQ(e.text_label->text(), "e.g. ABC [Var. Field]");
    EXPECT_EQ(w.data_tab().data_file->data_button->text(), "Select Data File");
    EXPECT_FALSE(e.field_names->isEnabled());
    EXPECT_TRUE(w.progress->isHidden());
    EXPECT_TRUE(e.vtext_align->isHidden());
    EXPECT_TRUE(e.gradient_box->isHidden());
    EXPECT_EQ(e.font_name->currentText(), "Helvetica");
    EXPECT_EQ(e.text_color_picker->currentText(), "Black");
    EXPECT_EQ(e.stroke_color_picker->currentText(), "None");
    EXPECT_GE(e.text_color_picker->findText("S-Gold"), 0);
    // The type list: every type a user can add, in the list's order, the first chosen.
    QStringList type_list;
    for (int i = 0; i < e.variable_type->count(); ++i) {
        type_list << e.variable_type->itemText(i);
    }
    EXPECT_EQ(type_list,
              (QStringList{"Next Page",   "Add Pages",   "Variable",       "Text",        "Text Kern",
                           "Text Fit",    "Text Circle", "Text Vertical",  "Text Split",  "Text Swing",
                           "Text Random", "Text Para",   "Text Transform", "Text Repeat", "Text Fill",
                           "Text Clip",   "Start Clip",  "Clip",           "Set Clip",    "End Clip",
                           "Image",       "PDF",         "PDF Function",   "Code 128",    "EAN 13",
                           "UPC A",       "Code 39",     "Code i25",       "QR Code",     "Data Matrix",
                           "Line",        "Rectangle",   "Circle",         "Tick"}));
    EXPECT_EQ(e.variable_type->currentText(), "Next Page");
    EXPECT_TRUE(e.use_as_template->isChecked());
    EXPECT_EQ(w.form().editor.crow, -1);
    EXPECT_TRUE(w.thread_timer.isActive());
    EXPECT_EQ(w.thread_timer.interval(), 1000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.template_tab().frame[i]->index(), i);
        EXPECT_TRUE(w.template_tab().frame[i]->isHidden());
    }
    w.template_tab().place_frame(QRect(10, 10, 320, 452));
    EXPECT_FALSE(w.template_tab().frame[3]->isHidden());
}

// The frame: a window of 900 x 600 that keeps its size, the four tabs with the first shown, the HELP button
// and the footer at their places, the script button and the full type list never shown.
TEST_F(VariableDataWindow, FrameAtItsFixedPlaces) {
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.windowTitle(), "Variable Data");
    EXPECT_EQ(w.TabPanel1->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < w.TabPanel1->count(); ++i) {
        tabs << w.TabPanel1->tabText(i);
    }
    EXPECT_EQ(tabs, (QStringList{"VARIABLE SETTING", "VIEW TEMPLATE", "SELECT / VIEW DATA", "PRINT LAYOUT"}));
    mergix_test::expect_places(w, w.TabPanel1, -1,
                               {{"TabPanel1", {50, 29, 800, 519}},
                                {"help_button", {785, 20, 50, 19}},
                                {"copyright_label", {705, 560, 141, 20}}});
    EXPECT_EQ(w.help_button->text(), "HELP");
    EXPECT_FALSE(w.copyright_label->text().isEmpty());
    EXPECT_TRUE(w.script_button->isHidden());
    EXPECT_TRUE(w.variable_type_full->isHidden());
    EXPECT_EQ(w.variable_type_full->count(), 34);
    EXPECT_EQ(w.variable_type_full->currentText(), "Next Page");
    // Escape leaves the window and its job alone.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.close();
}

TEST_F(VariableDataWindow, OneInstanceThatCloseEnds) {
    settings.pref_unit = "cm";
    variable_data* first = variable_data_instance(settings);
    EXPECT_EQ(variable_data_instance(settings), first);
    settings.pref_unit = "pt";
    first->form().job.elements.push_back(make_element_row({"Text"}));
    prompts->yes_no_answers = {true};
    first->close();
    EXPECT_EQ(prompts->messages, QStringList{"Quit without saving changes ?"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.pref_unit, "cm");
    variable_data* second = variable_data_instance(settings);
    EXPECT_TRUE(second->form().job.elements.empty());
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closing over edits that no Save or Load holds asks first, as the defaults window does; No keeps the
// window and its job.
TEST_F(VariableDataWindow, ClosingAsksBeforeDroppingUnsavedEdits) {
    const QString path = QString::fromStdString(mergix_test::output_path("unsaved_job.txt"));
    QFile::remove(path);
    {
        variable_data untouched(settings);
        untouched.show();
        untouched.close();
        EXPECT_FALSE(untouched.isVisible());
        EXPECT_TRUE(prompts->messages.isEmpty());
    }
    variable_data w(settings);
    w.show();
    designer_elements_tab& e = w.elements_tab();
    QTest::keyClicks(e.prefix_text, "No. ");
    w.close();
    EXPECT_EQ(prompts->messages, QStringList{"Quit without saving changes ?"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(e.prefix_text->text(), "No. ");
    mergix_test::save_window_picture(w, "designer_unsaved_close.png");
    w.form().job.elements.push_back(make_element_row({"Text"}));
    w.show_form();
    prompts->save_answers.push_back(path);
    e.save_settings->click();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(prompts->messages.size(), 1);

    // A job just loaded holds nothing to lose; one loaded into a table that holds rows joins them, and
    // what the table then holds is saved nowhere.
    variable_data loaded(settings);
    loaded.show();
    prompts->open_answers.push_back({path});
    loaded.elements_tab().load_settings->click();
    EXPECT_EQ(loaded.elements_tab().prefix_text->text(), "No. ");
    loaded.close();
    EXPECT_FALSE(loaded.isVisible());
    EXPECT_EQ(prompts->messages.size(), 1);

    variable_data joined(settings);
    joined.show();
    prompts->open_answers = {{path}, {path}};
    joined.elements_tab().load_settings->click();
    joined.elements_tab().load_settings->click();
    EXPECT_EQ(joined.form().job.elements.size(), 2u);
    // The second Load appends its rows and says so.
    ASSERT_EQ(prompts->messages.size(), 2);
    EXPECT_EQ(prompts->messages.last(),
              "1 element row of " + QFileInfo(path).fileName() +
                  " was appended to the table; its other settings were not loaded.");
    prompts->yes_no_answers = {true};
    joined.close();
    EXPECT_FALSE(joined.isVisible());
    EXPECT_EQ(prompts->messages.size(), 3);
    EXPECT_EQ(prompts->messages.last(), "Quit without saving changes ?");
}

TEST_F(VariableDataWindow, HelpShowsTheVariableDataHelp) {
    variable_data w(settings);
    EXPECT_EQ(mergix_test::title_of_modal_opened_by(w.help_button), "VARIABLE DATA - Help");
    EXPECT_TRUE(prompts->messages.isEmpty());
    w.close();
}

TEST_F(VariableDataWindow, EditsElementRowsCellByCell) {
    auto w = window_with_rows({"EAN 13", "Text"});
    designer_elements_tab& e = w->elements_tab();
    w->show();
    w->form().job.elements[0][col_size] = "10,2.00,0";
    w->show_form();
    click_cell(e.variable_box, 0, col_x);
    EXPECT_EQ(w->form().editor.crow, 0);
    EXPECT_TRUE(editor_open(e.variable_box));
    EXPECT_EQ(e.variable_box->horizontalHeaderItem(9)->text(), "S,B,G");
    EXPECT_EQ(e.stroke_label->text(), "Barcode Color");
    EXPECT_FALSE(e.Label40->isHidden());

    // A committed edit goes into the job and runs the rules of its column.
    e.variable_box->item(0, col_x)->setText("-5");
    EXPECT_EQ(w->form().job.elements[0][col_x], "-5");
    EXPECT_EQ(e.mtext_align->currentText(), "Right");
    e.variable_box->item(0, col_max_wd)->setText("30");
    EXPECT_EQ(e.variable_box->item(0, col_size)->text(), "8,2.00,0");

    // The Align cell takes the code of the alignment menus.
    e.vtext_align->setCurrentIndex(2);
    e.variable_box_CellClick(0, col_align);
    EXPECT_EQ(e.variable_box->item(0, col_align)->text(), "RT");

    // Long texts and conditions go through the text dialog; cancelling keeps the cell.
    std::optional<QString> answer = QString("x > 1");
    e.text_dialog = [&](const QString&) { return answer; };
    e.variable_box_CellClick(1, col_if);
    EXPECT_EQ(w->form().job.elements[1][col_if], "x > 1");
    answer.reset();
    e.variable_box_CellClick(1, col_if);
    EXPECT_EQ(e.variable_box->item(1, col_if)->text(), "x > 1");
    EXPECT_EQ(e.variable_box->horizontalHeaderItem(9)->text(), "Size");
}

TEST_F(VariableDataWindow, StylePanelWritesTheSelectedRow) {
    auto w = window_with_rows({"Text", "Rectangle"});
    designer_elements_tab& e = w->elements_tab();
    e.variable_box_CellClick(1, col_type);
    e.text_color_picker->setCurrentIndex(e.text_color_picker->findText("Red"));
    EXPECT_EQ(e.variable_box->item(1, col_color)->text(), "0 1 1 0,None,.25,100,100,0");
    EXPECT_TRUE(e.variable_box->item(0, col_color)->text().isEmpty());

    e.fill_opacity_slider->setValue(30);
    EXPECT_EQ(e.fill_opacity->text(), "30");
    e.fill_opacity->setText("55.5");
    EXPECT_EQ(e.fill_opacity_slider->value(), 55);
    EXPECT_EQ(e.fill_opacity->text(), "55");
    // Typed key by key, the slider already stands at 55 when the decimals come, so they stay.
    e.fill_opacity->selectAll();
    QTest::keyClicks(e.fill_opacity, "55.5");
    EXPECT_EQ(e.fill_opacity->text(), "55.5");
    e.fill_opacity->setText("55");
    e.stroke_color_picker->setCurrentIndex(e.stroke_color_picker->findText("S-Gold"));
    e.stroke_width->setText("1.5");
    EXPECT_EQ(w->form().job.elements[1][col_color], "0 1 1 0,S-Gold,1.5,55,100,0");

    // Clicking the other row shows its (empty) cell and writes nothing; the first row keeps its cell.
    w->form().job.elements[0][col_color] = "0 .5 0 0,None,1,40,100,1";
    w->show_form();
    e.variable_box_CellClick(0, col_type);
    EXPECT_EQ(e.text_color_picker->currentText(), "Custom");
    EXPECT_EQ(e.fill_opacity->text(), "40");
    EXPECT_EQ(e.fill_opacity_slider->value(), 40);
    EXPECT_EQ(w->form().job.elements[0][col_color], "0 .5 0 0,None,1,40,100,1");
}

TEST_F(VariableDataWindow, GradientEditorThroughItsControls) {
    auto w = window_with_rows({"Rectangle"});
    designer_elements_tab& e = w->elements_tab();
    e.variable_box_CellClick(0, col_type);
    e.gr_add->click();
    EXPECT_EQ(e.gradient_box->rowCount(), 1);
    EXPECT_FALSE(e.linear->isEnabled());
    e.text_color_picker->setCurrentIndex(e.text_color_picker->findText("Cyan"));
    e.gr_add->click();
    EXPECT_TRUE(e.linear->isChecked());
    EXPECT_EQ(e.gradient_box->item(1, 1)->text(), "1");
    EXPECT_FALSE(e.ang_menu->isHidden());
    e.ang_menu->setCurrentIndex(1);
    EXPECT_EQ(e.ang_rad->text(), "90");
    e.text_color_picker->setCurrentIndex(e.text_color_picker->findText("Gradient"));
    EXPECT_EQ(w->form().job.elements[0][col_color],
              "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1%text_col@Gradient%"
              "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0");

    e.Radial->setChecked(true);
    EXPECT_FALSE(e.linear->isChecked());
    EXPECT_EQ(e.ang_rad->text(), "1.02");
    EXPECT_EQ(e.ang_rad_label->text(), "Radius");
    EXPECT_TRUE(e.ang_menu->isHidden());
    e.gradient_box->selectRow(0);
    e.gr_del->click();
    EXPECT_EQ(e.gradient_box->rowCount(), 1);
    EXPECT_FALSE(e.Radial->isChecked());
    EXPECT_FALSE(e.Radial->isEnabled());
    e.stroke_width->setText("2");
    EXPECT_TRUE(w->form().job.elements[0][col_color].startsWith("linear@0%radial@0%"));
    EXPECT_TRUE(w->form().job.elements[0][col_color].endsWith(",None,2,100,100,0"));
}

TEST_F(VariableDataWindow, ArrowsMoveTheCurrentRow) {
    auto w = window_with_rows({"Text", "Rectangle", "Circle"});
    designer_elements_tab& e = w->elements_tab();
    e.UpDownArrows1.down->click();
    EXPECT_EQ(e.variable_box->item(0, 0)->text(), "Text");
    e.variable_box_CellClick(0, col_type);
    e.UpDownArrows1.down->click();
    e.UpDownArrows1.down->click();
    EXPECT_EQ(e.variable_box->item(2, 0)->text(), "Text");
    EXPECT_EQ(e.variable_box->item(0, 0)->text(), "Rectangle");
    EXPECT_EQ(e.variable_box->currentRow(), 2);
    e.UpDownArrows1.up->click();
    EXPECT_EQ(e.variable_box->item(1, 0)->text(), "Text");
    EXPECT_EQ(w->form().editor.crow, 1);
}

TEST_F(VariableDataWindow, SaveAndLoadThroughTheButtons) {
    const QString path = QString::fromStdString(mergix_test::output_path("window_job.txt"));
    QFile::remove(path);
    auto w = window_with_rows({"Text", "Code 128"});
    designer_elements_tab& e = w->elements_tab();
    w->form().job.elements[0][col_text] = "Invoice #[No]";
    w->show_form();
    e.prefix_text->setText("No. ");
    w->layout_tab().reg_mark->setCurrentIndex(3);
    EXPECT_FALSE(w->layout_tab().rm_width->text().isEmpty());
    w->layout_tab().layout->setChecked(true);
    EXPECT_EQ(w->layout_tab().gutterx->text(), "0.00");
    w->layout_tab().cols->setText("3");

    prompts->save_answers.push_back("");
    e.save_settings->click();
    EXPECT_FALSE(QFile::exists(path));
    prompts->save_answers.push_back(path);
    e.save_settings->click();
    ASSERT_TRUE(QFile::exists(path));

    variable_data loaded(settings);

    designer_elements_tab& loaded_elements = loaded.elements_tab();
    int dialogs = 0;
    loaded.form().custom_color_dialog = [&](const QString&) {
        ++dialogs;
        return QString();
    };
    prompts->open_answers.push_back({path});
    loaded_elements.load_settings->click();
    EXPECT_EQ(loaded.form().job.elements, w->form().job.elements);
    EXPECT_EQ(loaded_elements.variable_box->item(0, col_text)->text(), "Invoice #[No]");
    EXPECT_EQ(loaded_elements.prefix_text->text(), "No. ");
    EXPECT_EQ(loaded.layout_tab().reg_mark->currentIndex(), 3);
    EXPECT_TRUE(loaded.layout_tab().layout->isChecked());
    EXPECT_EQ(loaded.layout_tab().cols->text(), "3");
    EXPECT_EQ(loaded.form().editor.crow, 0);
    EXPECT_EQ(loaded_elements.variable_box->currentRow(), 0);
    EXPECT_EQ(dialogs, 0);

    const QString bad = QString::fromStdString(mergix_test::output_path("not_a_job.txt"));
    QFile file(bad);
    file.open(QIODevice::WriteOnly);
    file.write("something else\n");
    file.close();
    prompts->open_answers.push_back({bad});
    loaded_elements.load_settings->click();
    EXPECT_EQ(prompts->messages.last(), "Invalid file.");
    EXPECT_EQ(loaded.form().job.elements.size(), 2u);
}

// A job file that is not whole, cut short anywhere or "variable_data" followed by bytes that are no job, is
// refused by name through the Load button, and the window keeps its job, the element rows included.
TEST_F(VariableDataWindow, LoadRefusesAJobFileThatIsNotWhole) {
    const QString saved = QString::fromStdString(mergix_test::output_path("whole_job.txt"));
    QFile::remove(saved);
    auto w = window_with_rows({"Text", "Code 128", "QR Code"});
    w->form().job.elements[0][col_text] = QString::fromUtf8("Gr\u00fc\u00dfe aus [City]");
    w->show_form();
    w->elements_tab().prefix_text->setText("No. ");
    w->layout_tab().layout->setChecked(true);
    w->layout_tab().cols->setText("4");
    prompts->save_answers.push_back(saved);
    w->elements_tab().save_settings->click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    ASSERT_GT(whole.size(), 500);

    std::mt19937 random(48);
    QByteArray noise(4000, 0);
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    const QString cut_short = " : the file ends before the job does; it may have been cut short. The job was "
                              "left as it was.";
    const QString no_text = " : the file holds bytes that are not text. The job was left as it was.";
    struct Case {
        QByteArray bytes;
        QString words;
    };
    std::vector<Case> cases;
    for (const int percent : {10, 25, 50, 75, 90, 99}) {
        cases.push_back({whole.left(whole.size() * percent / 100), cut_short});
    }
    cases.push_back({whole.left(whole.size() - 3), cut_short}); // all but the last item's "|"
    cases.push_back({"variable_data\r\n" + noise, no_text});
    cases.push_back({"variable_data\r\n" + noise + "|\r\n", no_text});
    cases.push_back({"variable_data\r\n" + QByteArray(noise).replace('\n', ' ').replace('\r', ' '), no_text});
    cases.push_back({whole + whole, " : the file holds more than one job. The job was left as it was."});
    // Random text that names no setting, on one line or on many.
    QByteArray letters = noise;
    for (char& c : letters) {
        c = static_cast<char>(' ' + static_cast<unsigned char>(c) % 95);
    }
    const QString no_job = " : the file holds no job. The job was left as it was.";
    cases.push_back({"variable_data\r\n" + letters, no_job});
    cases.push_back({"variable_data\r\n" + QByteArray(letters).replace('a', '\n'), no_job});

    for (const bool with_rows : {false, true}) {
        auto target = with_rows ? window_with_rows({"Line"}) : std::make_unique<variable_data>(settings);
        target->elements_tab().suffix_text->setText("/A");
        const QString before = write_script(target->form().job);
        int n = 0;
        for (const Case& c : cases) {
            const std::string name = "not_whole_" + std::to_string(++n) + ".txt";
            const QString path = QString::fromStdString(mergix_test::output_path(name));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
            out.close();
            prompts->open_answers.push_back({path});
            target->elements_tab().load_settings->click();
            EXPECT_EQ(prompts->messages.last(), "Unable to load " + QString::fromStdString(name) + c.words)
                << name;
            EXPECT_EQ(write_script(target->form().job), before) << name;
            EXPECT_EQ(target->elements_tab().variable_box->rowCount(), with_rows ? 1 : 0) << name;
            EXPECT_EQ(target->elements_tab().prefix_text->text(), "") << name;
        }
        if (!with_rows) {
            mergix_test::save_window_picture(*target, "designer_refused_load.png");
        }
    }

    // The whole file loads, and so does one written without its last line end's CR, or by hand with LF,
    // or with no line end after its last whole item.
    const qsizetype messages = prompts->messages.size();
    for (const QByteArray& bytes :
         {whole, whole.left(whole.size() - 2) + "\n", whole + "\r\n\r\n", whole.left(whole.size() - 2)}) {
        const QString path = QString::fromStdString(mergix_test::output_path("whole_again.txt"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        variable_data loaded(settings);
        prompts->open_answers.push_back({path});
        loaded.elements_tab().load_settings->click();
        EXPECT_EQ(loaded.form().job.elements, w->form().job.elements);
        EXPECT_EQ(loaded.layout_tab().cols->text(), "4");
    }
    EXPECT_EQ(prompts->messages.size(), messages);
}

// What the user types into a cell and leaves open goes into its own row whatever is clicked next: the arrows
// (which take no focus), Save, "++", closing the window (answered No), or nothing before the window goes.
TEST_F(VariableDataWindow, TextTypedIntoAnOpenCellStaysWithItsRow) {
    struct Case {
        const char* action;
        int row;     // the typed row's place afterwards
        size_t rows; // rows afterwards
    };
    const Case cases[] = {{"up", 0, 2},   {"down", 1, 2},  {"save", 1, 2},
                          {"copy", 1, 3}, {"close", 1, 2}, {"none", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string action = c.action;
        const QString saved =
            QString::fromStdString(mergix_test::output_path("open_cell_" + action + ".txt"));
        QFile::remove(saved);
        auto w = std::make_unique<variable_data>(settings);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        designer_elements_tab& e = w->elements_tab();
        e.variable_type->setCurrentIndex(e.variable_type->findText("Text"));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(mergix_test::click_in_window(e.PushButton1), e.PushButton1);
        }
        // "+" opened the new row's X cell; the text is typed and the cell left open.
        ASSERT_TRUE(editor_open(e.variable_box));
        QTest::keyClicks(QApplication::focusWidget(), "42.5");
        if (action == "up") {
            EXPECT_EQ(mergix_test::click_in_window(e.UpDownArrows1.up), e.UpDownArrows1.up);
        } else if (action == "down") {
            EXPECT_EQ(mergix_test::click_in_window(e.UpDownArrows1.down), e.UpDownArrows1.down);
        } else if (action == "save") {
            prompts->save_answers.push_back(saved);
            EXPECT_EQ(mergix_test::click_in_window(e.save_settings), e.save_settings);
        } else if (action == "copy") {
            EXPECT_EQ(mergix_test::click_in_window(e.PushButton4), e.PushButton4);
        } else if (action == "close") {
            const qsizetype before = prompts->messages.size();
            prompts->yes_no_answers = {false};
            w->close();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(prompts->messages.mid(before), QStringList{"Quit without saving changes ?"});
        } else {
            w.reset(); // goes with the cell open
            continue;
        }
        ASSERT_EQ(w->form().job.elements.size(), c.rows);
        EXPECT_EQ(w->form().job.elements[c.row][col_x], "42.5");
        EXPECT_EQ(w->form().job.elements[1 - c.row][col_x], "");
        EXPECT_EQ(e.variable_box->item(c.row, col_x)->text(), "42.5");
        if (action == "save") {
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains("Text\t42.5\t"));
            mergix_test::save_window_picture(*w, "designer_open_cell_saved.png");
        }
        prompts->yes_no_answers = {true};
    }
}

// Tab in an open cell goes on to the next cell of the row, from the cell "+" opened and from a clicked one,
// and each typed text lands in the cell it was typed into.
TEST_F(VariableDataWindow, TabGoesOnToTheNextCell) {
    variable_data w(settings);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    designer_elements_tab& e = w.elements_tab();
    e.variable_type->setCurrentIndex(e.variable_type->findText("Rectangle"));
    EXPECT_EQ(mergix_test::click_in_window(e.PushButton1), e.PushButton1);
    const auto type_and_tab = [](const char* text) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    };
    type_and_tab("11"); // X, opened by "+"
    type_and_tab("22"); // Y
    click_cell(e.variable_box, 0, col_max_wd);
    type_and_tab("33"); // Width
    type_and_tab("44"); // Height
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const element_row& row = w.form().job.elements[0];
    EXPECT_EQ(row[col_x], "11");
    EXPECT_EQ(row[col_y], "22");
    EXPECT_EQ(row[col_max_wd], "33");
    EXPECT_EQ(row[col_leading], "44");
    mergix_test::save_window_picture(w, "designer_tab_between_cells.png");
    prompts->yes_no_answers = {true};
}

// Every check box of every page toggles at a click at the middle of its place, as the user clicks it, also
// where its caption is much shorter than its place ("Old" is 100 wide).
TEST_F(VariableDataWindow, EveryCheckBoxTogglesAtAClickOnItsPlace) {
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    designer_elements_tab& e = w.elements_tab();
    e.variable_type->setCurrentIndex(e.variable_type->findText("Text"));
    EXPECT_EQ(mergix_test::click_in_window(e.PushButton1), e.PushButton1); // the measuring boxes take a row
    QStringList clicked;
    for (int tab = 0; tab < w.TabPanel1->count(); ++tab) {
        w.TabPanel1->setCurrentIndex(tab);
        if (tab == 3 && !w.layout_tab().layout->isChecked()) {
            EXPECT_EQ(mergix_test::click_in_window(w.layout_tab().layout), w.layout_tab().layout);
        }
        for (QCheckBox* box : w.TabPanel1->currentWidget()->findChildren<QCheckBox*>()) {
            if (!box->isVisible() || !box->isEnabled()) {
                continue;
            }
            SCOPED_TRACE(box->objectName().toStdString());
            const bool before = box->isChecked();
            EXPECT_EQ(mergix_test::click_in_window(box), box);
            EXPECT_NE(box->isChecked(), before);
            EXPECT_EQ(mergix_test::click_in_window(box), box);
            EXPECT_EQ(box->isChecked(), before);
            clicked << box->objectName();
        }
    }
    EXPECT_TRUE(clicked.contains("old_script"));
    EXPECT_TRUE(clicked.contains("enter_x"));
    EXPECT_GE(clicked.size(), 14) << clicked.join(", ").toStdString();
    mergix_test::save_window_picture(w, "designer_check_boxes.png");
    prompts->yes_no_answers = {true};
}

// A job whose element rows are in the other form than "Old" asks for is refused with what to do, through a
// click on Load, and the window keeps its job; with "Old" set as the rows want, the same file loads.
TEST_F(VariableDataWindow, AJobInTheOtherFormSaysHowToLoadIt) {
    const QByteArray older =
        "variable_data\r\nvariable_box~Text^10^20^*^*^*^*^a&&b$$c#H_Line^5|num_start~9|\r\n";
    const QByteArray current = "variable_data\r\nvariable_box~Text\t10\t20|num_start~9|\r\n";
    struct Case {
        QByteArray bytes;
        bool old;
        QString words;
    };
    const Case cases[] = {
        {older, false, " : its element rows are in the older form; tick Old and load it again."},
        {current, true, " : its element rows are in the current form; clear Old and load it again."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "other_form_" + std::to_string(++n) + ".txt";
        SCOPED_TRACE(name);
        const QString path = data_file(name.c_str(), c.bytes);
        for (const bool with_rows : {false, true}) {
            auto w = with_rows ? window_with_rows({"Circle"}) : std::make_unique<variable_data>(settings);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            designer_elements_tab& e = w->elements_tab();
            if (c.old) {
                EXPECT_EQ(mergix_test::click_in_window(e.old_script), e.old_script);
                ASSERT_TRUE(e.old_script->isChecked());
            }
            const QString before = write_script(w->form().job);
            prompts->open_answers.push_back({path});
            EXPECT_EQ(mergix_test::click_in_window(e.load_settings), e.load_settings);
            EXPECT_EQ(prompts->messages.last(), "Unable to load " + QString::fromStdString(name) + c.words +
                                                    " The job was left as it was.");
            EXPECT_EQ(write_script(w->form().job), before);
            EXPECT_EQ(e.variable_box->rowCount(), with_rows ? 1 : 0);

            // As the message says.
            EXPECT_EQ(mergix_test::click_in_window(e.old_script), e.old_script);
            const qsizetype messages = prompts->messages.size();
            prompts->open_answers.push_back({path});
            EXPECT_EQ(mergix_test::click_in_window(e.load_settings), e.load_settings);
            const bool appended = c.old && with_rows; // Old is cleared now: the rows join the table
            EXPECT_EQ(prompts->messages.size(), messages + (appended ? 1 : 0))
                << prompts->messages.last().toStdString();
            if (appended) {
                EXPECT_EQ(prompts->messages.last(), "1 element row of " + QString::fromStdString(name) +
                                                        " was appended to the table; its other settings "
                                                        "were not loaded.");
            }
            ASSERT_GE(w->form().job.elements.size(), 1u);
            // The older form replaces the table; the current one joins the rows there.
            const element_row& text = w->form().job.elements[!c.old || !with_rows ? 0 : 1];
            EXPECT_EQ(text,
                      make_element_row(c.old ? QStringList{"Text", "10", "20"}
                                             : QStringList{"Text", "10", "20", "", "", "", "", "a|b~c"}));
            EXPECT_EQ(e.variable_box->rowCount(), c.old ? 1 + with_rows : 2);
            if (n == 1 && !with_rows) {
                mergix_test::save_window_picture(*w, "designer_older_form_loaded.png");
            }
            prompts->yes_no_answers = {true};
            w->close();
        }
    }
}

// A job whose pop-up items name rows the menus here do not have (another machine's fonts or colours, an
// edited file) loads, and the Load button says which items were left without a choice; "-1", which Save
// writes for an empty menu, and a stroke gradient are no such items.
TEST_F(VariableDataWindow, ALoadedJobTellsTheMenuValuesThatNameNoRow) {
    struct Case {
        QByteArray items;
        bool old;
        QString rowless; // empty: no message
    };
    const Case cases[] = {
        {"num_start~7|font_name~999|reg_mark~77|stroke_color_picker~40|", false,
         "font_name~999, reg_mark~77, stroke_color_picker~40"},
        {"num_start~7|font_name~2|start~-1|stroke_color_picker~-1|rm_align~1|", false, ""},
        {"num_start~7|stroke_color_picker~Linear@1|colrow~-2|", false, "colrow~-2"},
        {"variable_box~Text^1|num_start~7|start~9|", true, "start~9"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "rowless_" + std::to_string(++n) + ".txt";
        SCOPED_TRACE(name);
        const QString path = data_file(name.c_str(), "variable_data\r\n" + c.items + "\r\n");
        variable_data w(settings);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        designer_elements_tab& e = w.elements_tab();
        if (c.old) {
            EXPECT_EQ(mergix_test::click_in_window(e.old_script), e.old_script);
        }
        const qsizetype before = prompts->messages.size();
        prompts->open_answers.push_back({path});
        EXPECT_EQ(mergix_test::click_in_window(e.load_settings), e.load_settings);
        EXPECT_EQ(e.num_start->text(), "7");
        const QStringList told = prompts->messages.mid(before);
        if (c.rowless.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
        } else {
            EXPECT_EQ(told,
                      QStringList{QString::fromStdString(name) +
                                  " is loaded, but no menu row stands for these of its values, so those "
                                  "menus were left without a choice: " +
                                  c.rowless + "."});
        }
        if (n == 1) {
            EXPECT_EQ(e.font_name->currentIndex(), -1);
            EXPECT_EQ(w.layout_tab().reg_mark->currentIndex(), -1);
            mergix_test::save_window_picture(w, "designer_rowless_menus.png");
        }
        w.close();
    }
}

// Jobs written by hand load as before through a click on Load: a last item without its "|", and a file
// without a line end after its items, are whole unless the file begins as Save begins every file.
TEST_F(VariableDataWindow, HandWrittenJobsLoadThroughTheLoadButton) {
    struct Case {
        QByteArray bytes;
        std::function<void(variable_data&)> check;
    };
    const Case cases[] = {
        {"variable_data\r\nvariable_box~Text\t10\r\n",
         [](variable_data& w) {
             ASSERT_EQ(w.form().job.elements.size(), 1u);
             EXPECT_EQ(w.form().job.elements[0], make_element_row({"Text", "10"}));
         }},
        {"variable_data\r\nprefix_text~a~b|of_pages\r\n",
         [](variable_data& w) {
             EXPECT_EQ(w.form().job.settings.prefix_text, "a");
             EXPECT_FALSE(w.form().job.settings.of_pages);
         }},
        {"variable_data\r\nfont_name~2.9\r\n",
         [](variable_data& w) { EXPECT_EQ(w.form().job.settings.font_name, 2); }},
        {"variable_data\r\nnum_start~5|NUM_START~7|",
         [](variable_data& w) { EXPECT_EQ(w.form().job.settings.num_start, "7"); }},
        {"variable_data\nkonstants~a^x`y#b|",
         [](variable_data& w) {
             EXPECT_EQ(w.form().job.constants, (std::vector<job_constant>{{"a", "x~y"}, {"b", ""}}));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "hand_written_" + std::to_string(++n) + ".txt";
        SCOPED_TRACE(name);
        variable_data w(settings);
        w.elements_tab().of_pages->setChecked(true);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QString path = QString::fromStdString(mergix_test::output_path(name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const qsizetype messages = prompts->messages.size();
        prompts->open_answers.push_back({path});
        QPushButton* load = w.elements_tab().load_settings;
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          load->mapTo(&w, load->rect().center()));
        EXPECT_EQ(prompts->messages.size(), messages)
            << prompts->messages.value(prompts->messages.size() - 1).toStdString();
        EXPECT_TRUE(prompts->open_answers.empty());
        c.check(w);
    }
}

TEST_F(VariableDataWindow, RunReportsThroughTheTimer) {
    auto w = window_with_rows({"Text"});
    w->elements_tab().pg_qty->setText("3");
    const QString log = QString::fromStdString(mergix_test::output_path("window_run_error.txt"));
    QFile(log).open(QIODevice::WriteOnly);
    std::atomic<bool> release{false};
    QString seen_text;
    w->form().job.elements[0][col_text] = "before";
    w->show_form();
    ASSERT_TRUE(w->start_generation([&](const job_snapshot& m, run_status& status) {
        seen_text = m.m_var[0][col_text];
        status.set_card(2);
        while (!release) {
            QThread::msleep(1);
        }
        status.end("/out/job_variable.pdf", log, 0, {}, {}, run_status::identity_at(log)); // the log it wrote
    }));
    // Edits while the run goes on do not reach it; a second start and a close are refused.
    w->elements_tab().variable_box->item(0, col_text)->setText("after");
    EXPECT_FALSE(w->start_generation([](const job_snapshot&, run_status&) {}));
    w->close();
    EXPECT_EQ(prompts->messages.last(), "A job is being generated. Please wait until it has finished.");
    QTest::qWait(20);
    w->thread_timer_Action();
    EXPECT_FALSE(w->progress->isHidden());
    EXPECT_EQ(w->progress->maximum(), 3);

    release = true;
    ASSERT_TRUE(w->create_variable.wait(5000));
    w->thread_timer_Action();
    EXPECT_EQ(seen_text, "before");
    EXPECT_EQ(prompts->messages.last(), "job_variable.pdf created.");
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(w->thread_timer.isActive());
    EXPECT_TRUE(w->progress->isHidden());
}

TEST_F(VariableDataWindow, DataFileFeedsTheFieldMenu) {
    const QString path = data_file("window_data.txt", "Name\tCity\r\nAnn\tParis\r\nBob\tRome\r\n");
    auto w = window_with_rows({"Text", "Rectangle"});
    designer_elements_tab& e = w->elements_tab();
    prompts->open_answers.push_back({path});
    prompts->yes_no_answers.push_back(true);
    w->data_tab().data_file->data_button->click();
    EXPECT_EQ(w->data_tab().data_file->datafile_name->text(), "window_data.txt");
    EXPECT_EQ(w->data_tab().data_file->data_button->text(), "Clear Data File");
    EXPECT_TRUE(e.field_names->isEnabled());
    ASSERT_EQ(e.field_names->count(), 3);
    EXPECT_EQ(w->data().records.rows.size(), 2u);

    e.field_names->setCurrentIndex(2);
    e.variable_box_CellClick(0, col_text);
    EXPECT_EQ(w->form().job.elements[0][col_text], "[City]");
    EXPECT_EQ(e.field_names->currentIndex(), 0);

    // A click in the data viewer does not move the element editors to another row.
    w->data_tab().viewer->data_list->setRowCount(2);
    emit w->data_tab().viewer->data_list->cellClicked(1, 0);
    EXPECT_EQ(w->form().editor.data_crow, 1);
    EXPECT_EQ(w->form().editor.crow, 0);
    e.font_name->setCurrentIndex(2);
    EXPECT_EQ(w->form().job.elements[0][col_font], "Courier*");
    EXPECT_TRUE(w->form().job.elements[1][col_font].isEmpty());

    // A line of 10 MB without a separator: the data are kept, and the user is told which line it is.
    w->data_tab().data_file->data_button->click(); // "Clear Data File"
    const QString long_line =
        data_file("long_line.txt", "Name\r\n" + QByteArray(10 << 20, 'x') + "\r\nAnn\r\n");
    prompts->open_answers.push_back({long_line});
    prompts->yes_no_answers.push_back(true);
    w->data_tab().data_file->data_button->click();
    EXPECT_EQ(prompts->messages.last(),
              "Line 2 : 10,485,760 characters with no field separator; no card prints a "
              "field of more than 1,048,576 characters.");
    EXPECT_EQ(w->data().records.rows.size(), 2u);
}

TEST_F(VariableDataWindow, DataTabWorksOnTheWindowsDataAndJob) {
    const QString path = data_file("tab_data.txt", "Name\tCity\r\nAnn\tParis\r\nBob\tRome\r\nCy\tOslo\r\n");
    variable_data w(settings);
    designer_data_tab& d = w.data_tab();
    prompts->open_answers.push_back({path});
    prompts->yes_no_answers.push_back(true);
    d.data_file->data_button->click();
    // The quantity follows the records while the template page is used; the viewer names them all.
    EXPECT_EQ(w.form().job.settings.pg_qty, "3");
    EXPECT_EQ(w.elements_tab().pg_qty->text(), "3");
    EXPECT_EQ(d.viewer->view_rows->text(), "1-3");
    d.viewer->view_data_button->click();
    ASSERT_EQ(d.viewer->data_list->rowCount(), 3);
    EXPECT_EQ(d.viewer->data_list->item(2, 1)->text(), "Oslo");

    // The grouping field is the job's setting, both ways.
    d.data_file->group->setText("2");
    EXPECT_EQ(w.form().job.settings.group, "2");
    w.form().set_text("group", "3*1");
    w.show_form();
    EXPECT_EQ(d.data_file->group->text(), "3*1");

    // Constants added on the page reach the job.
    d.constants->PushButton9->click();
    EXPECT_EQ(w.form().job.constants.size(), 1u);

    // Clearing the data file empties the viewer and the field menu and sets the quantity back.
    d.data_file->data_button->click();
    EXPECT_EQ(d.data_file->datafile_name->text(), "None");
    EXPECT_EQ(d.viewer->data_list->rowCount(), 0);
    EXPECT_EQ(w.form().job.settings.pg_qty, "1");
    EXPECT_EQ(w.form().job.settings.group, "1");
    EXPECT_FALSE(w.elements_tab().field_names->isEnabled());
    EXPECT_EQ(w.elements_tab().field_names->count(), 1);
}

TEST_F(VariableDataWindow, PictureOfEachTab) {
    auto w = window_with_rows({"Text", "Code 128"});
    w->show();
    for (int tab = 0; tab < w->TabPanel1->count(); ++tab) {
        w->TabPanel1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        const std::string name = "variable_data_tab" + std::to_string(tab + 1) + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString(mergix_test::output_path(name))));
    }
    w->close();
}

// Every visible control of the data tab, driven as the user drives it in the shown window.
TEST_F(VariableDataWindow, DataTabControlsWorkInTheWindow) {
    const QString path =
        data_file("tab_controls.txt", "Name,City\r\nAnn,\"Paris, FR\"\r\nBob,Rome\r\nCy,Oslo\r\nDi,Kyiv\r\n");
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.TabPanel1->setCurrentIndex(2);
    designer_data_tab& d = w.data_tab();
    data_viewer_widget& v = *d.viewer;

    // The field separator: a comma sets the quote and the file is read as CSV.
    d.data_file->field_sep->setText(",");
    EXPECT_EQ(d.data_file->text_sep->text(), "\"");
    EXPECT_TRUE(d.data_file->text_sep->isEnabled());
    prompts->open_answers.push_back({path});
    prompts->yes_no_answers.push_back(true);
    QTest::mouseClick(d.data_file->data_button, Qt::LeftButton);
    ASSERT_EQ(w.data().records.rows.size(), 4u);
    EXPECT_EQ(w.data().records.rows[0], (QStringList{"Ann", "Paris, FR"}));
    EXPECT_EQ(v.view_rows->text(), "1-4");

    // "Data Rows" is a page list: "o" gives "Odd"; "View Data" shows those records.
    v.view_rows->clear();
    QTest::keyClick(v.view_rows, Qt::Key_O);
    EXPECT_EQ(v.view_rows->text(), "Odd");
    QTest::mouseClick(v.view_data_button, Qt::LeftButton);
    ASSERT_EQ(v.data_list->rowCount(), 2);
    EXPECT_EQ(v.data_list->horizontalHeaderItem(1)->text(), "City");
    EXPECT_EQ(v.data_list->item(1, 0)->text(), "Cy");
    v.view_rows->selectAll();
    QTest::keyClicks(v.view_rows, "4-2");
    QTest::mouseClick(v.view_data_button, Qt::LeftButton);
    ASSERT_EQ(v.data_list->rowCount(), 3);
    EXPECT_EQ(v.data_list->item(0, 0)->text(), "Di");

    // A click in the list puts the row's record number into "Row Number"; a typed number selects its row.
    click_cell(v.data_list, 1, 1);
    EXPECT_EQ(v.row_number->text(), "3");
    EXPECT_EQ(w.form().editor.data_crow, 1);
    EXPECT_EQ(w.form().editor.crow, -1);
    v.row_number->selectAll();
    QTest::keyClicks(v.row_number, "2");
    ASSERT_EQ(v.data_list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(v.data_list->selectionModel()->selectedRows().first().row(), 2);

    // A press on the "Data File" label shows the file's path.
    QTest::mouseClick(d.data_file->datafile, Qt::LeftButton);
    EXPECT_EQ(prompts->messages.last(), "Data File Path :\r" + QDir::toNativeSeparators(path));

    EXPECT_TRUE(w.grab().save(
        QString::fromStdString(mergix_test::output_path("variable_data_data_tab_controls.png"))));
    w.close();
}

TEST_F(VariableDataWindow, OpensWithTheTemplatePlacedAndTheOneShotTimer) {
    variable_data w(settings);
    EXPECT_TRUE(w.elements_tab().place_template->isChecked());
    EXPECT_TRUE(w.form().job.settings.place_template);
    EXPECT_TRUE(w.Timer1.isSingleShot());
    EXPECT_EQ(w.Timer1.interval(), 100);
    EXPECT_TRUE(w.Timer1.isActive());
    QSignalSpy ticks(&w.Timer1, &QTimer::timeout);
    QTest::qWait(250);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_FALSE(w.Timer1.isActive());

    // "Pages" is a page list: "e" gives "Even", and "A" alone completes to "All".
    page_list* pages = w.elements_tab().pg_no;
    pages->clear();
    QTest::keyClick(pages, Qt::Key_E);
    EXPECT_EQ(pages->text(), "Even");
    EXPECT_EQ(w.form().job.settings.pg_no, "Even");
    EXPECT_EQ(pages->pages(5), ",2,4,");
    pages->setText("a");
    EXPECT_EQ(w.form().job.settings.pg_no, "All");
}

// A length written by hand with a decimal comma is refused by the Load button by its line and value, and
// the window keeps its sheet.
TEST_F(VariableDataWindow, LoadRefusesAHandWrittenLengthNotAsTheFieldsWriteIt) {
    const QString path = QString::fromStdString(mergix_test::output_path("comma_sheet.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("variable_data\r\nlayout~1|sheetx~320,5|cols~3|\r\n");
    file.close();
    variable_data w(settings);
    const QString sheet = w.layout_tab().sheetx->text();
    prompts->open_answers.push_back({path});
    w.elements_tab().load_settings->click();
    EXPECT_EQ(prompts->messages.last(), "Unable to load comma_sheet.txt : line 2 holds no length for sheetx "
                                        "(\"320,5\"). The job was left as it was.");
    EXPECT_EQ(w.layout_tab().sheetx->text(), sheet);
    EXPECT_FALSE(w.layout_tab().layout->isChecked());
}
