// The designer window under the offscreen platform: opening and closing, editing element rows cell by
// cell, the style panel and the gradient editor through their controls, row reordering, Save and Load,
// and the run status shown by the polling timer.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/job_script.h"
#include "designer/variable_data_window.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

class VariableDataWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program_settings& g = settings;
        g.font_names = {"Arial", "Helvetica", "Courier"};
        g.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
        g.default_font = "Helvetica";
        g.pref_unit = "mm";
        // Each test has its own colour list: the tests of a program may run side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        g.spot_file = QString::fromStdString(mergix_test::output_path("window_spot_" + test + ".txt"));
        QFile spot(g.spot_file);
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
            w->form().elements.push_back(make_element_row({type}));
        }
        w->show_form();
        return w;
    }

    static void click_cell(QTableWidget* table, int row, int column) {
        const QRect rect = table->visualItemRect(table->item(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // True while a cell of the table is open for typing.
    static bool editor_open(QTableWidget* table) {
        for (QWidget* editor : table->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return true;
            }
        }
        return false;
    }

    scripted_prompter* prompts = nullptr;
};

} // namespace

TEST_F(VariableDataWindow, OpensInAKnownState) {
    settings.pref_unit = "in";
    variable_data w(settings);
    EXPECT_EQ(w.variable_box->horizontalHeaderItem(1)->text(), "X (in)");
    EXPECT_EQ(w.variable_box->horizontalHeaderItem(5)->text(), "Max.Wd");
    EXPECT_EQ(w.lunits1->text(), "in");
    EXPECT_EQ(w.variable_box->rowCount(), 0);
    EXPECT_EQ(w.var_start->text(), "[");
    EXPECT_EQ(w.var_end->text(), "]");
    EXPECT_EQ(w.text_label->text(), "e.g. ABC [Var. Field]");
    EXPECT_EQ(w.data_button->text(), "Select Data File");
    EXPECT_FALSE(w.field_names->isEnabled());
    EXPECT_TRUE(w.progress->isHidden());
    EXPECT_TRUE(w.vtext_align->isHidden());
    EXPECT_TRUE(w.gradient_box->isHidden());
    EXPECT_EQ(w.font_name->currentText(), "Helvetica");
    EXPECT_EQ(w.text_color_picker->currentText(), "Black");
    EXPECT_EQ(w.stroke_color_picker->currentText(), "None");
    EXPECT_GE(w.text_color_picker->findText("S-Gold"), 0);
    EXPECT_TRUE(w.use_as_template->isChecked());
    EXPECT_EQ(w.form().crow, -1);
    EXPECT_TRUE(w.thread_timer.isActive());
    EXPECT_EQ(w.thread_timer.interval(), 1000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.frame[i]->index(), i);
        EXPECT_TRUE(w.frame[i]->isHidden());
    }
    w.place_frame(QRect(10, 10, 320, 452));
    EXPECT_FALSE(w.frame[3]->isHidden());
}

TEST_F(VariableDataWindow, OneInstanceThatCloseEnds) {
    settings.pref_unit = "cm";
    variable_data* first = variable_data_instance(settings);
    EXPECT_EQ(variable_data_instance(settings), first);
    settings.pref_unit = "pt";
    first->form().elements.push_back(make_element_row({"Text"}));
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.pref_unit, "cm");
    variable_data* second = variable_data_instance(settings);
    EXPECT_TRUE(second->form().elements.empty());
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(VariableDataWindow, EditsElementRowsCellByCell) {
    auto w = window_with_rows({"EAN 13", "Text"});
    w->show();
    w->form().elements[0][col_size] = "10,2.00,0";
    w->show_form();
    click_cell(w->variable_box, 0, col_x);
    EXPECT_EQ(w->form().crow, 0);
    EXPECT_TRUE(editor_open(w->variable_box));
    EXPECT_EQ(w->variable_box->horizontalHeaderItem(9)->text(), "S,B,G");
    EXPECT_EQ(w->stroke_label->text(), "Barcode Color");
    EXPECT_FALSE(w->Label40->isHidden());

    // A committed edit goes into the job and runs the rules of its column.
    w->variable_box->item(0, col_x)->setText("-5");
    EXPECT_EQ(w->form().elements[0][col_x], "-5");
    EXPECT_EQ(w->mtext_align->currentText(), "Right");
    w->variable_box->item(0, col_max_wd)->setText("30");
    EXPECT_EQ(w->variable_box->item(0, col_size)->text(), "8,2.00,0");

    // The Align cell takes the code of the alignment menus.
    w->vtext_align->setCurrentIndex(2);
    w->variable_box_CellClick(0, col_align);
    EXPECT_EQ(w->variable_box->item(0, col_align)->text(), "RT");

    // Long texts and conditions go through the text dialog; cancelling keeps the cell.
    std::optional<QString> answer = QString("x > 1");
    w->text_dialog = [&](const QString&) { return answer; };
    w->variable_box_CellClick(1, col_if);
    EXPECT_EQ(w->form().elements[1][col_if], "x > 1");
    answer.reset();
    w->variable_box_CellClick(1, col_if);
    EXPECT_EQ(w->variable_box->item(1, col_if)->text(), "x > 1");
    EXPECT_EQ(w->variable_box->horizontalHeaderItem(9)->text(), "Size");
}

TEST_F(VariableDataWindow, StylePanelWritesTheSelectedRow) {
    auto w = window_with_rows({"Text", "Rectangle"});
    w->variable_box_CellClick(1, col_type);
    w->text_color_picker->setCurrentIndex(w->text_color_picker->findText("Red"));
    EXPECT_EQ(w->variable_box->item(1, col_color)->text(), "0 1 1 0,None,.25,100,100,0");
    EXPECT_TRUE(w->variable_box->item(0, col_color)->text().isEmpty());

    w->fill_opacity_slider->setValue(30);
    EXPECT_EQ(w->fill_opacity->text(), "30");
    w->fill_opacity->setText("55.5");
    EXPECT_EQ(w->fill_opacity_slider->value(), 55);
    EXPECT_EQ(w->fill_opacity->text(), "55");
    // Typed key by key, the slider already stands at 55 when the decimals come, so they stay.
    w->fill_opacity->selectAll();
    QTest::keyClicks(w->fill_opacity, "55.5");
    EXPECT_EQ(w->fill_opacity->text(), "55.5");
    w->fill_opacity->setText("55");
    w->stroke_color_picker->setCurrentIndex(w->stroke_color_picker->findText("S-Gold"));
    w->stroke_width->setText("1.5");
    EXPECT_EQ(w->form().elements[1][col_color], "0 1 1 0,S-Gold,1.5,55,100,0");

    // Clicking the other row shows its (empty) cell and writes nothing; the first row keeps its cell.
    w->form().elements[0][col_color] = "0 .5 0 0,None,1,40,100,1";
    w->show_form();
    w->variable_box_CellClick(0, col_type);
    EXPECT_EQ(w->text_color_picker->currentText(), "Custom");
    EXPECT_EQ(w->fill_opacity->text(), "40");
    EXPECT_EQ(w->fill_opacity_slider->value(), 40);
    EXPECT_EQ(w->form().elements[0][col_color], "0 .5 0 0,None,1,40,100,1");
}

TEST_F(VariableDataWindow, GradientEditorThroughItsControls) {
    auto w = window_with_rows({"Rectangle"});
    w->variable_box_CellClick(0, col_type);
    w->gr_add->click();
    EXPECT_EQ(w->gradient_box->rowCount(), 1);
    EXPECT_FALSE(w->linear->isEnabled());
    w->text_color_picker->setCurrentIndex(w->text_color_picker->findText("Cyan"));
    w->gr_add->click();
    EXPECT_TRUE(w->linear->isChecked());
    EXPECT_EQ(w->gradient_box->item(1, 1)->text(), "1");
    EXPECT_FALSE(w->ang_menu->isHidden());
    w->ang_menu->setCurrentIndex(1);
    EXPECT_EQ(w->ang_rad->text(), "90");
    w->text_color_picker->setCurrentIndex(w->text_color_picker->findText("Gradient"));
    EXPECT_EQ(w->form().elements[0][col_color],
              "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1%text_col@Gradient%"
              "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0");

    w->Radial->setChecked(true);
    EXPECT_FALSE(w->linear->isChecked());
    EXPECT_EQ(w->ang_rad->text(), "1.02");
    EXPECT_EQ(w->ang_rad_label->text(), "Radius");
    EXPECT_TRUE(w->ang_menu->isHidden());
    w->gradient_box->selectRow(0);
    w->gr_del->click();
    EXPECT_EQ(w->gradient_box->rowCount(), 1);
    EXPECT_FALSE(w->Radial->isChecked());
    EXPECT_FALSE(w->Radial->isEnabled());
    w->stroke_width->setText("2");
    EXPECT_TRUE(w->form().elements[0][col_color].startsWith("linear@0%radial@0%"));
    EXPECT_TRUE(w->form().elements[0][col_color].endsWith(",None,2,100,100,0"));
}

TEST_F(VariableDataWindow, ArrowsMoveTheCurrentRow) {
    auto w = window_with_rows({"Text", "Rectangle", "Circle"});
    w->UpDownArrows1.down->click();
    EXPECT_EQ(w->variable_box->item(0, 0)->text(), "Text");
    w->variable_box_CellClick(0, col_type);
    w->UpDownArrows1.down->click();
    w->UpDownArrows1.down->click();
    EXPECT_EQ(w->variable_box->item(2, 0)->text(), "Text");
    EXPECT_EQ(w->variable_box->item(0, 0)->text(), "Rectangle");
    EXPECT_EQ(w->variable_box->currentRow(), 2);
    w->UpDownArrows1.up->click();
    EXPECT_EQ(w->variable_box->item(1, 0)->text(), "Text");
    EXPECT_EQ(w->form().crow, 1);
}

TEST_F(VariableDataWindow, SaveAndLoadThroughTheButtons) {
    const QString path = QString::fromStdString(mergix_test::output_path("window_job.txt"));
    QFile::remove(path);
    auto w = window_with_rows({"Text", "Code 128"});
    w->form().elements[0][col_text] = "Invoice #[No]";
    w->show_form();
    w->prefix_text->setText("No. ");
    w->reg_mark->setCurrentIndex(3);
    EXPECT_FALSE(w->rm_width->text().isEmpty());
    w->layout->setChecked(true);
    EXPECT_EQ(w->gutterx->text(), "0.00");
    w->cols->setText("3");

    prompts->save_answers.push_back("");
    w->save_settings->click();
    EXPECT_FALSE(QFile::exists(path));
    prompts->save_answers.push_back(path);
    w->save_settings->click();
    ASSERT_TRUE(QFile::exists(path));

    variable_data loaded(settings);
    int dialogs = 0;
    loaded.form().custom_color_dialog = [&](const QString&) {
        ++dialogs;
        return QString();
    };
    prompts->open_answers.push_back({path});
    loaded.load_settings->click();
    EXPECT_EQ(loaded.form().elements, w->form().elements);
    EXPECT_EQ(loaded.variable_box->item(0, col_text)->text(), "Invoice #[No]");
    EXPECT_EQ(loaded.prefix_text->text(), "No. ");
    EXPECT_EQ(loaded.reg_mark->currentIndex(), 3);
    EXPECT_TRUE(loaded.layout->isChecked());
    EXPECT_EQ(loaded.cols->text(), "3");
    EXPECT_EQ(loaded.form().crow, 0);
    EXPECT_EQ(loaded.variable_box->currentRow(), 0);
    EXPECT_EQ(dialogs, 0);

    const QString bad = QString::fromStdString(mergix_test::output_path("not_a_job.txt"));
    QFile file(bad);
    file.open(QIODevice::WriteOnly);
    file.write("something else\n");
    file.close();
    prompts->open_answers.push_back({bad});
    loaded.load_settings->click();
    EXPECT_EQ(prompts->messages.last(), "Invalid file.");
    EXPECT_EQ(loaded.form().elements.size(), 2u);
}

TEST_F(VariableDataWindow, RunReportsThroughTheTimer) {
    auto w = window_with_rows({"Text"});
    w->pg_qty->setText("3");
    const QString log = QString::fromStdString(mergix_test::output_path("window_run_error.txt"));
    QFile(log).open(QIODevice::WriteOnly);
    std::atomic<bool> release{false};
    QString seen_text;
    w->form().elements[0][col_text] = "before";
    w->show_form();
    ASSERT_TRUE(w->start_generation([&](const job_snapshot& m, run_status& status) {
        seen_text = m.m_var[0][col_text];
        status.set_card(2);
        while (!release) {
            QThread::msleep(1);
        }
        status.end("/out/job_variable.pdf", log, 0);
    }));
    // Edits while the run goes on do not reach it; a second start and a close are refused.
    w->variable_box->item(0, col_text)->setText("after");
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
    const QString path = QString::fromStdString(mergix_test::output_path("window_data.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name\tCity\r\nAnn\tParis\r\nBob\tRome\r\n");
    file.close();
    auto w = window_with_rows({"Text", "Rectangle"});
    prompts->open_answers.push_back({path});
    prompts->yes_no_answers.push_back(true);
    w->data_button->click();
    EXPECT_EQ(w->datafile_name->text(), "window_data.txt");
    EXPECT_EQ(w->data_button->text(), "Clear Data File");
    EXPECT_TRUE(w->field_names->isEnabled());
    ASSERT_EQ(w->field_names->count(), 3);
    EXPECT_EQ(w->data().records.rows.size(), 2u);

    w->field_names->setCurrentIndex(2);
    w->variable_box_CellClick(0, col_text);
    EXPECT_EQ(w->form().elements[0][col_text], "[City]");
    EXPECT_EQ(w->field_names->currentIndex(), 0);

    // A click in the data viewer does not move the element editors to another row.
    w->data_list->setRowCount(2);
    emit w->data_list->cellClicked(1, 0);
    EXPECT_EQ(w->form().data_crow, 1);
    EXPECT_EQ(w->form().crow, 0);
    w->font_name->setCurrentIndex(2);
    EXPECT_EQ(w->form().elements[0][col_font], "Courier*");
    EXPECT_TRUE(w->form().elements[1][col_font].isEmpty());
}
