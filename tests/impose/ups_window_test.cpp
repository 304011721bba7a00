// The n-up window: its places and start values, the option interlocks, the presets, and a user's run from
// the file choice to the output, re-read.
#include "impose/ups_fixtures.h"
#include "impose/ups_window.h"
#include "print/frame_fixtures.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/text_input_dialog.h"
#include "ui/common/tool_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

class UpsWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    program_settings settings;
    mergix_test::scripted_prompts prompts;
    scripted_prompter* prompter = prompts.get();

    void SetUp() override {
        settings.pref_unit = QStringLiteral("mm");
        settings.default_font = QStringLiteral("Helvetica");
        settings.spot_file = dir.filePath(QStringLiteral("spot.txt"));
    }

    void save_picture(QWidget& w, const std::string& name) {
        EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path(name))));
    }
};

QRect window_place(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Ticked, enabled and (where it matters) shown flags of a box, as "+e" style text: ticked or not, enabled,
// hidden.
std::string flags(const QCheckBox* b) {
    std::string s = b->isChecked() ? "ticked" : "unticked";
    s += b->isEnabled() ? "" : " disabled";
    s += b->isHidden() ? " hidden" : "";
    return s;
}

} // namespace

TEST_F(UpsWindow, OpensAtItsPlacesWithItsStartValues) {
    ups_window w(settings);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.windowTitle(), "PLAXON VAVO RIR EDAZ");
    const std::pair<const QWidget*, QRect> places[] = {
        {w.TabPanel1, {50, 29, 800, 525}},    {w.help_button, {785, 19, 50, 20}},
        {w.sh_wd, {164, 147, 65, 22}},        {w.prt_ht, {263, 178, 65, 22}},
        {w.set_names, {161, 114, 164, 20}},   {w.cut_color_picker, {164, 275, 97, 20}},
        {w.rows, {568, 114, 60, 22}},         {w.cg, {778, 179, 60, 22}},
        {w.centre_page, {485, 256, 169, 20}}, {w.action_button, {258, 454, 396, 78}},
        {w.pdf_file, {349, 420, 299, 22}},    {w.cut_marks, {520, 385, 89, 20}},
        {w.turn, {695, 385, 106, 20}},        {w.opa_dia, {149, 416, 40, 22}},
        {w.job_desc, {489, 285, 315, 22}},    {w.unit_label[10], {195, 417, 31, 20}},
    };
    for (const auto& [widget, rect] : places) {
        EXPECT_EQ(window_place(widget), rect) << widget->metaObject()->className();
    }
    w.progress->show();
    EXPECT_EQ(window_place(w.progress), QRect(269, 506, 374, 20));
    w.progress->hide();

    // "Custom" sizes, the mark sizes in mm, the layout options as the window opens them.
    EXPECT_EQ(w.set_names->currentText(), "Custom");
    EXPECT_EQ(w.sh_wd->text(), "320.00");
    EXPECT_EQ(w.prt_wd->text(), "310.00");
    EXPECT_EQ(w.bleed_offset->text(), "1.00");
    EXPECT_EQ(w.t_margin->text(), "12.50");
    EXPECT_EQ(w.w_margin->text(), "2.00");
    EXPECT_EQ(w.cut_mark_color, "0 0 0 1");
    EXPECT_EQ(w.cut_color_picker->findText(QStringLiteral("None")), -1); // marks always print
    EXPECT_EQ(w.cut_color_picker->findText(QStringLiteral("White")), -1);
    EXPECT_NE(w.cut_color_picker->findText(QStringLiteral("Custom")), -1);
    EXPECT_EQ(flags(w.turn), "ticked");
    EXPECT_EQ(flags(w.duplex), "ticked");
    EXPECT_EQ(flags(w.head), "unticked");
    EXPECT_EQ(flags(w.sheet_centre), "unticked hidden");
    EXPECT_EQ(flags(w.fill_blanks), "unticked hidden");
    EXPECT_EQ(flags(w.side_lay), "unticked disabled hidden"); // side-lay marks belong to a plate
    EXPECT_FALSE(w.plate_desc->isEnabled());
    EXPECT_TRUE(w.progress->isHidden());
    save_picture(w, "ups_window.png");
}

TEST_F(UpsWindow, PresetsShowInThePreferredUnit) {
    settings.pref_unit = QStringLiteral("in");
    settings.sheet_presets.names = {QStringLiteral("A4 sheet")};
    settings.sheet_presets.blocks = {
        QStringLiteral("A4 sheet:type:sheet\rA4 sheet:pref_unit:mm\rA4 sheet:sh_wd:210\rA4 sheet:sh_ht:297\r"
                       "A4 sheet:bottom_margin:\rA4 sheet:cut_mark_color:Cyan")};
    ups_window w(settings);
    EXPECT_EQ(w.set_names->currentText(), "A4 sheet");
    EXPECT_EQ(w.sh_wd->text(), "8.27");
    EXPECT_EQ(w.unit_label[0]->text(), "in");
    EXPECT_EQ(w.cut_mark_color, w.cut_color_picker->cvalue.value(w.cut_color_picker->findText("Cyan")));
    w.left_margin->setText(QStringLiteral("1.00"));
    w.rows->setText(QStringLiteral("2"));
    w.set_names->setCurrentIndex(0); // "Custom"
    EXPECT_EQ(w.sh_wd->text(), "12.60");
    EXPECT_EQ(w.prt_ht->text(), "17.72");
    EXPECT_EQ(w.bleed_length->text(), "0.04");
    EXPECT_EQ(w.left_margin->text(), "");
    EXPECT_EQ(w.rows->text(), "");
    EXPECT_EQ(flags(w.auto_rotate), "ticked");
    EXPECT_EQ(w.auto_rotate->text(), "Auto Rotate");
}

TEST_F(UpsWindow, LayoutModesInterlock) {
    ups_window w(settings);
    w.show();
    // Ticking mixed from the opening runs the no-mode steps first, then locks the modes.
    w.mixed->setChecked(true);
    EXPECT_EQ(flags(w.turn), "unticked disabled");
    EXPECT_EQ(flags(w.tumble), "unticked disabled");
    EXPECT_EQ(flags(w.auto_rotate), "unticked disabled");
    EXPECT_EQ(flags(w.head), "unticked disabled");
    EXPECT_EQ(flags(w.duplex), "ticked");
    w.mixed->setChecked(false);
    EXPECT_EQ(flags(w.turn), "unticked");
    EXPECT_EQ(flags(w.auto_rotate), "ticked");
    EXPECT_EQ(flags(w.head), "unticked");

    // Work and turn, then work and tumble over it.
    w.duplex->setChecked(false);
    EXPECT_EQ(flags(w.flip_back), "unticked disabled");
    w.turn->setChecked(true);
    EXPECT_EQ(flags(w.mixed), "unticked disabled");
    EXPECT_EQ(flags(w.head), "ticked");
    EXPECT_EQ(flags(w.duplex), "ticked disabled");
    EXPECT_EQ(flags(w.flip_back), "unticked");
    EXPECT_EQ(flags(w.sheet_centre), "ticked");
    EXPECT_EQ(flags(w.fill_blanks), "unticked");
    w.tumble->setChecked(true);
    EXPECT_EQ(flags(w.turn), "unticked");
    EXPECT_EQ(flags(w.head), "unticked disabled");
    EXPECT_EQ(flags(w.fill_blanks), "ticked hidden");
    EXPECT_EQ(w.read_form().tumble, true);
    w.tumble->setChecked(false); // no mode
    EXPECT_EQ(flags(w.mixed), "unticked");
    EXPECT_EQ(flags(w.duplex), "ticked");
    EXPECT_EQ(flags(w.sheet_centre), "unticked hidden");
    EXPECT_EQ(flags(w.fill_blanks), "unticked hidden");

    // Head to head and mixed exclude each other.
    w.head->setChecked(true);
    EXPECT_EQ(flags(w.mixed), "unticked disabled");
    w.head->setChecked(false);
    EXPECT_EQ(flags(w.mixed), "unticked");
    EXPECT_TRUE(w.turn->isEnabled());
}

TEST_F(UpsWindow, GridMarginAndMarkOptions) {
    ups_window w(settings);
    w.show();
    w.turn->setChecked(false);
    w.left_margin->setText(QStringLiteral("10"));
    w.xg->setText(QStringLiteral("5"));
    w.centre_page->setChecked(true);
    EXPECT_EQ(w.left_margin->text(), "");
    EXPECT_FALSE(w.xg->isEnabled());
    EXPECT_EQ(flags(w.inner), "ticked");
    EXPECT_EQ(flags(w.sheet_centre), "ticked");
    w.equal_margins->setChecked(true); // unticks the centring, which gives the fields back
    EXPECT_EQ(flags(w.centre_page), "unticked");
    EXPECT_TRUE(w.xg->isEnabled());
    EXPECT_EQ(flags(w.inner), "unticked");
    EXPECT_EQ(flags(w.sheet_centre), "unticked hidden");
    w.equal_margins->setChecked(false);

    w.rows->setText(QStringLiteral(" "));
    EXPECT_EQ(flags(w.auto_rotate), "unticked");
    EXPECT_EQ(w.auto_rotate->text(), "Rotate");
    w.rows->clear();
    EXPECT_EQ(w.auto_rotate->text(), "Auto Rotate");

    w.sh_ht->setText(QString());
    QTest::mouseClick(w.BevelButton1, Qt::LeftButton);
    EXPECT_EQ(w.sh_wd->text(), "");
    EXPECT_EQ(w.sh_ht->text(), "320.00");
    w.percent->setChecked(true);
    EXPECT_EQ(w.unit_label[6]->text(), "%");
    w.percent->setChecked(false);
    EXPECT_EQ(w.unit_label[6]->text(), "mm");

    // OPA and L marks: one at a time, the white margin only for OPA.
    w.opa->setChecked(true);
    w.w_margin->setText(QStringLiteral("5"));
    w.lmark->setChecked(true);
    EXPECT_EQ(flags(w.opa), "unticked");
    EXPECT_EQ(w.opalabel4->text(), "Mark Length");
    EXPECT_EQ(w.w_margin->text(), "");
    EXPECT_FALSE(w.w_margin->isEnabled());
    w.opa->setChecked(true);
    EXPECT_EQ(flags(w.lmark), "unticked");
    EXPECT_EQ(w.opalabel4->text(), "OPA Dia");
    EXPECT_EQ(w.w_margin->text(), "2.00");
    w.inner->setChecked(true);
    w.cut_marks->setChecked(false);
    EXPECT_EQ(flags(w.inner), "unticked");
}

TEST_F(UpsWindow, UserRunFromTheFileChoiceToTheOutput) {
    const std::string in = ups_test::marked_pdf("cards.pdf", 2, 200, 300);
    ups_window w(settings);
    w.show();
    // A missing size is refused before the dialog.
    w.prt_ht->setText(QString());
    QTest::mouseClick(w.action_button, Qt::LeftButton);
    EXPECT_EQ(prompter->messages, QStringList{"Please specify Sheet size and Print area"});
    w.prt_ht->setText(QStringLiteral("450"));
    prompter->messages.clear();

    // Plain n-up: 2 x 2 copies with cut marks and a job description, chosen in the open dialog.
    w.turn->setChecked(false);
    w.duplex->setChecked(false);
    w.rows->setText(QStringLiteral("2"));
    w.columns->setText(QStringLiteral("2"));
    w.job_desc->setText(QStringLiteral("[filename] [pageof]"));
    w.opa->setChecked(true);
    prompter->open_answers.push_back({QString::fromStdString(in)});
    QSignalSpy finished(w.run(), &tool_run::finished);
    QTest::mouseClick(w.action_button, Qt::LeftButton);
    EXPECT_FALSE(w.action_button->isEnabled()); // refuses a second start while it runs
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(prompter->messages, QStringList{"cards_ups.pdf file created with 2 columns and 2 rows."});
    EXPECT_TRUE(w.action_button->isEnabled());
    EXPECT_EQ(w.action_button->text(), "Voroza Pages");
    EXPECT_EQ(w.pdf_file->text(), "");

    const std::string out = ups_output(QString::fromStdString(in)).toStdString();
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(frame_test::page_count(out), 2);
    const auto cells = ups_test::placements(out, 2);
    ASSERT_EQ(cells.size(), 4u);
    const double sheet_w = 907.09, grid = 400;
    EXPECT_NEAR(cells[0].x, (sheet_w - grid) / 2, 0.01);
    EXPECT_NE(pdftest::page_text(out, 2).find("cards.pdf 2 of 2"), std::string::npos);
    save_picture(w, "ups_window_after_run.png");

    // A drop of files that are no PDFs starts nothing.
    w.action_button->dropped({QStringLiteral("/tmp/notes.txt")});
    EXPECT_TRUE(w.action_button->isEnabled());

    // Settings are read once, before the run: a description without a size, or rows the sheet cannot
    // hold, are told and write nothing over the last output.
    prompter->messages.clear();
    const std::string before = pdftest::read_file(out);
    w.job_desc_size->setText(QStringLiteral("0"));
    w.action_button->dropped({QString::fromStdString(in)});
    EXPECT_EQ(prompter->messages, QStringList{"Please enter a text size for the job description."});
    w.job_desc_size->setText(QStringLiteral("-10")); // a size typed with a sign prints all the same
    w.rows->setText(QStringLiteral("9"));
    prompter->messages.clear();
    w.action_button->dropped({QString::fromStdString(in)});
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(prompter->messages, QStringList{"cards.pdf: Sheet size is small."});
    EXPECT_EQ(pdftest::read_file(out), before);
}

TEST_F(UpsWindow, DragsShowWhetherTheyArePdfsAndTheJobLabelEditsTheDescription) {
    ups_window w(settings);
    EXPECT_TRUE(w.action_button->accepts({QStringLiteral("/x/REPORT.PDF")}));
    EXPECT_FALSE(w.action_button->accepts({QStringLiteral("/x/notes.txt"), QStringLiteral("/x/a.pdf")}));
    EXPECT_FALSE(w.action_button->accepts({QStringLiteral("/x/folder")}));

    w.job_desc->setText(QStringLiteral("[filename]"));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<get_input*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TextArea1->setPlainText(QStringLiteral("[filename] [pageof]"));
        dialog->ok_button->click();
    });
    QTest::mouseClick(w.Label38, Qt::LeftButton);
    EXPECT_EQ(w.job_desc->text(), "[filename] [pageof]");
}

// A preset's lengths are run as they are stored, not as the fields round them: in an inch window a sheet
// stored as 320 x 450 mm (by the defaults window in mm, or in inches to twelve digits) is 320 x 450 mm on
// the sheet, never the 12.60 x 17.72 in it shows.
TEST_F(UpsWindow, APresetRunsAtTheLengthsStoredNotTheRoundedOnesShown) {
    const std::string in = ups_test::marked_pdf("stored.pdf", 1, 200, 300);
    settings.pref_unit = QStringLiteral("in");
    settings.sheet_presets.names = {QStringLiteral("Metric"), QStringLiteral("Inch"),
                                    QStringLiteral("Exponent")};
    settings.sheet_presets.blocks = {
        QStringLiteral("Metric:type:sheet\rMetric:pref_unit:mm\rMetric:sh_wd:320.00\rMetric:sh_ht:450.00\r"
                       "Metric:prt_wd:310.00\rMetric:prt_ht:440.00\rMetric:bleed:0.00\r"
                       "Metric:bleed_length:1.00\rMetric:bleed_offset:1.00\rMetric:cut_mark_color:Black"),
        QStringLiteral("Inch:type:sheet\rInch:pref_unit:in\rInch:sh_wd:12.5984251969\r"
                       "Inch:sh_ht:17.7165354331\rInch:prt_wd:12.2047244094\rInch:prt_ht:17.3228346457\r"
                       "Inch:bleed:0.00\rInch:bleed_length:0.0393700787402\rInch:bleed_offset:0.04\r"
                       "Inch:cut_mark_color:Black"),
        // As a length field still being typed in is stored.
        QStringLiteral("Exponent:type:sheet\rExponent:pref_unit:mm\rExponent:sh_wd:3.2e2\r"
                       "Exponent:sh_ht:4.5E2\rExponent:prt_wd:310\rExponent:prt_ht:440\rExponent:bleed:0\r"
                       "Exponent:bleed_length:1e0\rExponent:bleed_offset:1")};
    ups_window w(settings);
    w.show();
    QSignalSpy finished(w.run(), &tool_run::finished);
    for (const char* preset : {"Metric", "Inch", "Exponent"}) {
        SCOPED_TRACE(preset);
        w.set_names->setCurrentText(QString::fromLatin1(preset));
        EXPECT_EQ(w.sh_wd->text(), "12.60");
        EXPECT_EQ(w.sh_ht->text(), "17.72");
        EXPECT_EQ(w.bleed_length->text(), "0.04");
        w.turn->setChecked(false);
        w.duplex->setChecked(false);
        w.rows->setText(QStringLiteral("1"));
        w.columns->setText(QStringLiteral("1"));
        prompter->messages.clear();
        w.action_button->dropped({QString::fromStdString(in)});
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(prompter->messages, QStringList{"stored_ups.pdf file created with 1 columns and 1 rows."});
        const std::string out = ups_output(QString::fromStdString(in)).toStdString();
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        const auto [width, height] = ups_test::media_size(out, 1);
        EXPECT_NEAR(width, 907.09, 0.005);   // 320 mm
        EXPECT_NEAR(height, 1275.59, 0.005); // 450 mm
    }
}

// A preset that holds a length out of range shows it as stored, and the run refuses it by name rather than
// run it as the 0 it would convert to.
TEST_F(UpsWindow, APresetLengthOutOfRangeIsRefusedByName) {
    const std::string in = ups_test::marked_pdf("preset_range.pdf", 1, 200, 300);
    settings.sheet_presets.names = {QStringLiteral("Huge bleed")};
    settings.sheet_presets.blocks = {QStringLiteral(
        "Huge bleed:type:sheet\rHuge bleed:pref_unit:mm\rHuge bleed:sh_wd:320\rHuge bleed:sh_ht:450\r"
        "Huge bleed:prt_wd:310\rHuge bleed:prt_ht:440\rHuge bleed:bleed:1e400\rHuge bleed:bleed_length:1\r"
        "Huge bleed:bleed_offset:1\rHuge bleed:cut_mark_color:Black")};
    ups_window w(settings);
    w.show();
    w.set_names->setCurrentText(QStringLiteral("Huge bleed"));
    EXPECT_EQ(w.bleed->text(), "1e400");
    w.cut_marks->setChecked(true);
    w.rows->setText(QStringLiteral("1"));
    w.columns->setText(QStringLiteral("1"));
    prompter->messages.clear();
    w.action_button->dropped({QString::fromStdString(in)});
    EXPECT_EQ(prompter->messages,
              QStringList{"Bleed \"1e400\" is out of range: a length is at most 1000000.00 mm."});
    EXPECT_FALSE(std::filesystem::exists(ups_output(QString::fromStdString(in)).toStdString()));
}
