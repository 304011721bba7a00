// The PDF viewer window under the offscreen platform: its places and opening state, a PDF opened through
// its button and paged, zoomed and measured, a margin box dragged and saved, refused drops, and pictures.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/window_places.h"
#include "pdf/pdf_tools.h"
#include "pdfinfo/pdf_info_window.h"
#include "print/view_pdf_fixture.h"
#include "shell/tool_table.h"
#include "support/peak_memory.h"
#include "support/qt_print.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/wait_for_picture.h"
#include "support/window_picture.h"
#include "viewer/pdf_view_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace mergix;
using mergix_test::page_spec;

namespace {

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override { settings.pref_unit = "mm"; }

    // Letter, A4 landscape, Letter turned.
    QString three_pages() {
        return QString::fromStdString(mergix_test::make_view_pdf(
            "three.pdf", {page_spec{mergix_test::letter}, page_spec{"[0 0 842 595]"},
                          page_spec{mergix_test::letter, nullptr, 90}}));
    }

    program_settings settings;
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
};

} // namespace

TEST_F(ViewerWindow, OpensEmptyWithItsControlsInPlace) {
    settings.pref_unit = "in";
    pdf_view w(settings);
    EXPECT_EQ(w.windowTitle(), "PDF VIEW");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.TabPanel1->tabText(0), "PDF VIEW");
    EXPECT_EQ(w.pdf_view_button->text(), "Select PDF");
    EXPECT_EQ(w.view_res->text(), "150");
    EXPECT_EQ(w.page_field->text(), "1");
    EXPECT_EQ(w.unit_label->text(), "Units : in");
    EXPECT_EQ(w.live->text(), "LIve Zoom");
    EXPECT_TRUE(w.live->isChecked());
    EXPECT_EQ(w.zoom->value(), 100);
    EXPECT_FALSE(w.save_margins->isEnabled());
    EXPECT_FALSE(w.pdf_file1->isEnabled());
    for (QWidget* nav : std::initializer_list<QWidget*>{w.first_button, w.Prev_button, w.next_button,
                                                        w.last_button, w.go_button, w.page_field}) {
        EXPECT_FALSE(nav->isEnabled());
    }
    for (QLineEdit* field : {w.px_0, w.py_0, w.px_1, w.py_1, w.px_2, w.py_2, w.px_3, w.py_3}) {
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(field->isReadOnly());
    }
    EXPECT_EQ(w.measure_mode->itemText(3), "margins");
    // Dragged files turn the button green for a PDF in any letter case, red for anything else.
    EXPECT_TRUE(w.pdf_view_button->accepts({"/tmp/Job.PDF"}));
    EXPECT_FALSE(w.pdf_view_button->accepts({"/tmp/photo.jpg"}));
    EXPECT_EQ(w.anchor->currentText(), "Top Left");
    EXPECT_EQ(w.points().c_point, 1); // the first click sets point 1
    EXPECT_EQ(w.p1_label->styleSheet(), "color: #000000;");
    EXPECT_EQ(w.p2_label->styleSheet(), "color: #A0A0A0;");
    EXPECT_TRUE(w.successive->isEnabled());
    w.show();
    mergix_test::expect_places(w, nullptr, -1,
                               {{"help_button", {785, 20, 50, 19}},
                                {"TabPanel1", {50, 29, 796, 519}},
                                {"zoom", {410, 330, 171, 23}},
                                {"px_1", {665, 390, 60, 22}},
                                {"py_3", {740, 450, 60, 22}},
                                {"clear_button", {807, 450, 35, 20}},
                                {"hor", {60, 529, 321, 15}},
                                {"ver", {382, 67, 15, 460}},
                                {"view_res", {525, 257, 38, 22}},
                                {"page_field", {691, 257, 40, 22}},
                                {"next_button", {737, 258, 40, 20}},
                                {"go_button", {687, 285, 40, 20}},
                                {"pdf_canvas", {60, 68, 320, 460}},
                                {"pdf_view_button", {435, 142, 396, 78}},
                                {"measure_mode", {405, 450, 171, 20}},
                                {"anchor", {405, 360, 171, 20}},
                                {"save_margins", {665, 484, 135, 20}}});
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(w.Frame[static_cast<std::size_t>(i)]->isVisible());
        EXPECT_FALSE(w.box_line[static_cast<std::size_t>(i)]->isVisible());
    }
    // No PDF yet: the zoom and a click on the canvas change nothing.
    w.zoom->setValue(300);
    EXPECT_EQ(w.view().z_value, 1);
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(w.px_2->text().isEmpty());
    mergix_test::save_window_picture(w, "pdf_view_empty.png");
}

TEST_F(ViewerWindow, APdfOpenedPagedZoomedAndMeasured) {
    pdf_view w(settings);
    w.show();
    prompts->open_answers.push_back({three_pages()});
    w.pdf_view_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(prompts->dialog_filters.value(0), "PDF (*.pdf *.PDF)");
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 3 pages");
    EXPECT_TRUE(w.viewing());
    EXPECT_TRUE(w.next_button->isEnabled());
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1275, 1650));
    EXPECT_EQ(w.pdf_canvas->size(), QSize(325, 420));
    EXPECT_EQ(w.px_0->text(), "215.90");
    EXPECT_EQ(w.py_0->text(), "279.40");
    EXPECT_EQ(w.hor->geometry(), QRect(60, 68 + 420 + 5, 325, 15));
    EXPECT_EQ(w.ver->geometry(), QRect(60 + 325 + 5, 67, 15, 420));
    EXPECT_TRUE(w.Frame[0]->isVisible());
    // "1 Point" from the top-left corner: the click fills point 1 and the third row repeats it.
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(65, 84));
    EXPECT_EQ(w.px_1->text(), "43.18");
    EXPECT_EQ(w.py_3->text(), "55.88");
    EXPECT_TRUE(w.px_2->text().isEmpty());

    w.zoom->setValue(250);
    EXPECT_EQ(w.hor->minimum(), -382);
    EXPECT_EQ(w.hor->maximum(), 382);
    EXPECT_EQ(w.ver->maximum(), 495);
    EXPECT_EQ(w.view().pw_width, 510);
    w.hor->setValue(100);
    EXPECT_EQ(w.view().pc_x, 637.5 + 100);

    w.next_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.page_field->text(), "2");
    EXPECT_EQ(w.pdf_canvas->size(), QSize(325, 229));
    EXPECT_EQ(w.view().z_value, 1); // a new page is shown whole, the slider where it was
    EXPECT_EQ(w.zoom->value(), 250);
    EXPECT_EQ(w.px_0->text(), "297.04"); // 842 pt: the page's size, not its picture's whole pixels
    EXPECT_EQ(w.py_0->text(), "209.90");
    // The bars follow the page shown whole: they cannot move the view off it, and a click in the canvas's
    // lower-right corner measures inside the page.
    EXPECT_EQ(w.hor->maximum(), 0);
    EXPECT_EQ(w.ver->minimum(), 0);
    w.hor->setValue(100);
    EXPECT_DOUBLE_EQ(w.view().pc_x, 842.0 / 72 * 150 / 2);
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(324, 228));
    EXPECT_EQ(w.px_1->text(), "296.12");
    EXPECT_EQ(w.py_1->text(), "208.99");
    mergix_test::save_window_picture(w, "pdf_view_landscape.png");

    // A page number past the last is kept to the last page; Return in the field does what GO does.
    w.page_field->setText("9");
    QTest::keyClick(w.page_field, Qt::Key_Return);
    EXPECT_EQ(w.page_field->text(), "3");
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1650, 1275));
    w.Prev_button->click();
    w.Prev_button->click();
    w.Prev_button->click();
    EXPECT_EQ(w.page_field->text(), "1");
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));

    // Distances from the top-left corner: canvas points 1/5 and 2/5 of the way across and down.
    w.measure_mode->setCurrentIndex(1);
    EXPECT_EQ(w.anchor->currentText(), "Bottom Left");
    EXPECT_TRUE(w.successive->isEnabled());
    w.anchor->setCurrentIndex(0);
    EXPECT_EQ(w.p1_label->styleSheet(), "color: #000000;");
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(65, 84));
    EXPECT_EQ(w.px_1->text(), "43.18");
    EXPECT_EQ(w.py_1->text(), "55.88");
    EXPECT_EQ(w.p2_label->styleSheet(), "color: #000000;");
    EXPECT_EQ(w.p1_label->styleSheet(), "color: #A0A0A0;");
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(130, 168));
    EXPECT_EQ(w.px_2->text(), "86.36");
    EXPECT_EQ(w.py_2->text(), "111.76");
    EXPECT_EQ(w.px_3->text(), "43.18");
    EXPECT_EQ(w.py_3->text(), "55.88");
    // A resolution typed but not rendered: clicks go on measuring with the picture's own.
    w.view_res->setText("300");
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(130, 168));
    EXPECT_EQ(w.px_2->text(), "86.36");
    w.clear_button->click();
    EXPECT_TRUE(w.px_1->text().isEmpty());
    QTest::mouseClick(w.p1_label, Qt::LeftButton);
    EXPECT_EQ(w.points().c_point, 1);
    mergix_test::save_window_picture(w, "pdf_view_measured.png");
}

TEST_F(ViewerWindow, AMarginBoxDraggedAndSaved) {
    pdf_view w(settings);
    w.show();
    QApplication::processEvents();
    w.open_pdf(three_pages());
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    w.measure_mode->setCurrentIndex(3);
    EXPECT_EQ(w.p1_label->text(), "Left Top");
    EXPECT_EQ(w.p2_label->text(), "Right Bottom");
    EXPECT_FALSE(w.anchor->isEnabled());
    EXPECT_TRUE(w.save_margins->isEnabled());

    // Dragged from the lower right to the upper left and past the canvas's right edge on the way.
    const QPoint canvas = w.pdf_canvas->pos();
    QTest::mousePress(w.pdf_canvas, Qt::LeftButton, {}, QPoint(260, 336));
    EXPECT_TRUE(w.box_line[0]->isVisible());
    QTest::mouseMove(&w, canvas + QPoint(500, 200));
    QTest::mouseMove(&w, canvas + QPoint(65, 84));
    mergix_test::save_window_picture(w, "pdf_view_margin_box.png");
    QTest::mouseRelease(&w, Qt::LeftButton, {}, canvas + QPoint(65, 84));
    EXPECT_FALSE(w.box_line[0]->isVisible());
    EXPECT_EQ(w.px_1->text(), "43.18");
    EXPECT_EQ(w.py_1->text(), "55.88");
    EXPECT_EQ(w.px_2->text(), "43.18");
    EXPECT_EQ(w.py_2->text(), "55.88");
    EXPECT_EQ(w.p2_label->styleSheet(), "color: #000000;");

    w.save_margins->click();
    EXPECT_EQ(prompts->messages.value(0), "Margins saved.\nCan be used in Resize module for cropping.");
    EXPECT_EQ(settings.crop_margins, (std::array<QString, 4>{"43.18", "55.88", "43.18", "55.88"}));
}

TEST_F(ViewerWindow, UnreadableFilesLeaveTheShownPdf) {
    pdf_view w(settings);
    const QString good = three_pages();
    w.open_pdf(good);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    const QString folder = QString::fromStdString(mergix_test::output_path("bad/"));
    QFile junk(folder + "damaged.pdf");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 nothing else");
    junk.close();

    w.pdf_view_button->dropped({folder + "damaged.pdf"});
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    w.pdf_canvas->dropped({folder + "photo.jpg"});
    prompts->open_answers.push_back({}); // the dialog cancelled
    w.pdf_view_button->click();
    EXPECT_EQ(prompts->messages, (QStringList{"Unable to read damaged.pdf: the file is damaged.",
                                              "photo.jpg is not a PDF file."}));
    EXPECT_EQ(w.view_pdf(), good);
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 3 pages");
    EXPECT_TRUE(w.next_button->isEnabled());
    EXPECT_FALSE(w.pdf_canvas->picture().isNull());

    // A second file in place of the first.
    const QString one =
        QString::fromStdString(mergix_test::make_view_pdf("one.pdf", {page_spec{mergix_test::a4}}));
    w.page_field->setText("3");
    settings.crop_margins = {"1.00", "2.00", "3.00", "4.00"};
    w.pdf_canvas->dropped({one}); // a drop on the canvas keeps the saved margins
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(settings.crop_margins[3], "4.00");
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 1 page");
    EXPECT_EQ(w.page_field->text(), "1");
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1240, 1753));
    w.close();
    EXPECT_FALSE(w.viewing());
}

// What the viewer cannot show it names: a file protected by a password or without pages (in the words of
// every tool's input check), a resolution outside what it renders (with the range), a page of no size.
TEST_F(ViewerWindow, SaysWhyAFileAPageOrAResolutionIsRefused) {
    pdf_view w(settings);
    w.show();
    const QString good = three_pages();
    w.open_pdf(good);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    ASSERT_EQ(w.pdf_canvas->picture().size(), QSize(1275, 1650));

    const std::string folder = mergix_test::output_path("refused/");
    const std::string empty = folder + "empty.pdf";
    pdftest::write_raw_pdf(empty,
                           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const std::string locked = folder + "locked.pdf";
    ASSERT_EQ(std::system(("qpdf --encrypt secret owner 256 -- " + pdftest::quoted(good.toStdString()) + " " +
                           pdftest::quoted(locked))
                              .c_str()),
              0);
    for (const std::string& file : {locked, empty}) {
        w.pdf_view_button->dropped({QString::fromStdString(file)});
        ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    }
    EXPECT_EQ(prompts->messages,
              (QStringList{"locked.pdf is protected by a password.", "empty.pdf has no pages."}));
    EXPECT_EQ(w.view_pdf(), good);

    // A resolution outside 18...1200 dpi renders nothing: the field goes back to the picture's.
    prompts->messages.clear();
    for (const char* typed : {"2400", "10", "abc"}) {
        w.view_res->setText(typed);
        QTest::mouseClick(w.go_button, Qt::LeftButton);
        EXPECT_FALSE(w.pdf_canvas->rendering()) << typed;
        EXPECT_EQ(w.view_res->text(), "150") << typed;
    }
    EXPECT_EQ(prompts->messages, QStringList(3, "Resolution must be between 18 and 1200 dpi."));
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1275, 1650));
    w.view_res->setText("300");
    QTest::mouseClick(w.next_button, Qt::LeftButton);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(3508, 2479));

    // A page of no width says so, whatever the resolution.
    prompts->messages.clear();
    w.view_res->setText("150");
    const QString flat =
        QString::fromStdString(mergix_test::make_view_pdf("flat.pdf", {page_spec{"[0 0 0 792]"}}));
    w.pdf_view_button->dropped({flat});
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(prompts->messages, QStringList{"Page 1 has no size."});
    EXPECT_TRUE(w.pdf_canvas->picture().isNull());
    mergix_test::save_window_picture(w, "pdf_view_no_size.png");
}

// A file is read behind the window.
TEST_F(ViewerWindow, AFileOpensBehindTheWindow) {
    pdf_view w(settings);
    w.show();
    w.open_pdf(three_pages());
    // The call came back before the file was read.
    EXPECT_EQ(w.pdf_view_button->text(), "Select PDF");
    EXPECT_TRUE(w.pdf_canvas->rendering());
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 3 pages");
    EXPECT_EQ(w.px_0->text(), "215.90");
}

namespace {

using mergix_test::peak_kb;
using mergix_test::reset_peak_kb;

// Whether the canvas shows a dark pixel at canvas point `at`.
bool dark_on_canvas(pdf_canvas_widget& canvas, QPoint at) {
    return qGray(canvas.grab().toImage().pixel(at)) < 128;
}

} // namespace

// Pages too large to be drawn whole at the resolution asked are drawn in the part shown, again as the view
// zooms: Letter at 1200 dpi, a page of 200 inches a side at 150 dpi. Each measures true at every zoom.
TEST_F(ViewerWindow, EveryResolutionShowsLargePagesAPartAtATime) {
    pdf_view w(settings);
    w.show();
    // A 10 pt black square in the middle of a Letter page.
    w.open_pdf(QString::fromStdString(mergix_test::make_view_pdf(
        "letter_mark.pdf", {page_spec{mergix_test::letter, nullptr, 0, "0 g 301 391 10 10 re f"}})));
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    const long before = reset_peak_kb();
    for (const char* typed : {"900", "1200", "1e3"}) {
        SCOPED_TRACE(typed);
        w.view_res->setText(typed);
        w.go_button->click();
        ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
        const page_picture& shown = w.pdf_canvas->shown_picture();
        EXPECT_EQ(shown.res, std::string(typed) == "1e3" ? 1000 : std::atof(typed));
        EXPECT_FALSE(shown.whole);
        EXPECT_LE(double(shown.image.width()) * shown.image.height(), max_part_pixels);
        EXPECT_EQ(w.px_0->text(), "215.90");
        EXPECT_EQ(w.py_0->text(), "279.40");
        EXPECT_TRUE(dark_on_canvas(*w.pdf_canvas, QPoint(162, 210)));
    }
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();
    w.view_res->setText("1200");
    w.go_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    // Zoomed in ten times the part shown is drawn anew, at 1200 dpi itself.
    w.zoom->setValue(1000);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    const page_picture& part = w.pdf_canvas->shown_picture();
    EXPECT_NEAR(part.image.width() / part.covers.width(), 1, 1e-9);
    EXPECT_LE(part.covers.width(), 612.0 / 72 * 1200 / 10 + 2);
    EXPECT_TRUE(dark_on_canvas(*w.pdf_canvas, QPoint(162, 210)));
    EXPECT_FALSE(dark_on_canvas(*w.pdf_canvas, QPoint(100, 140))); // 6 pt off the square's edge
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(162, 210));
    EXPECT_EQ(w.px_1->text(), "107.92"); // half a canvas point left of the middle, 0.03 mm at this zoom
    EXPECT_EQ(w.py_1->text(), "139.70");
    mergix_test::save_window_picture(w, "pdf_view_letter_1200_zoomed.png");
    // Scrolled, the part that comes into view is drawn.
    w.hor->setValue(w.hor->maximum());
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_TRUE(w.pdf_canvas->shown_picture().covers.right() >= 612.0 / 72 * 1200 - 1);
    EXPECT_LT(peak_kb() - before, 400 * 1024);

    // 200 inches a side, a 200 pt square in the middle: it opens at 150 dpi.
    w.view_res->setText("150");
    w.open_pdf(QString::fromStdString(mergix_test::make_view_pdf(
        "huge.pdf", {page_spec{"[0 0 14400 14400]", nullptr, 0, "0 g 7100 7100 200 200 re f"}})));
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();
    EXPECT_FALSE(w.pdf_canvas->shown_picture().whole);
    EXPECT_EQ(w.px_0->text(), "5080.00");
    EXPECT_EQ(w.py_0->text(), "5080.00");
    EXPECT_EQ(w.pdf_canvas->size(), QSize(325, 325));
    EXPECT_TRUE(dark_on_canvas(*w.pdf_canvas, QPoint(162, 162)));
    EXPECT_FALSE(dark_on_canvas(*w.pdf_canvas, QPoint(150, 150)));
    mergix_test::save_window_picture(w, "pdf_view_200_inches.png");
    w.zoom->setValue(100);
    w.zoom->setValue(1000);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_NEAR(w.pdf_canvas->shown_picture().image.width() / w.pdf_canvas->shown_picture().covers.width(), 1,
                1e-9);
    EXPECT_TRUE(dark_on_canvas(*w.pdf_canvas, QPoint(150, 150)));
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(w.px_1->text(), "2287.56"); // 0.45 of the page from its left edge, and a canvas point
    EXPECT_EQ(w.py_1->text(), "2287.56");
    EXPECT_LT(peak_kb() - before, 400 * 1024);
}

// A page that no resolution of the range shows whole or in parts beyond some resolution: the page shown
// stays, the fields go back to it, and the message names the highest resolution the page takes.
TEST_F(ViewerWindow, APageTooLargeForTheResolutionLeavesThePageShown) {
    pdf_view w(settings);
    w.show();
    // 14400 units of 75,000 pt a side.
    const std::string path = mergix_test::write_box_pdf(
        mergix_test::output_path("page_view/vast.pdf"),
        {mergix_test::box_page{{{"/MediaBox", mergix_test::letter}}},
         mergix_test::box_page{{{"/MediaBox", "[0 0 14400 14400]"}, {"/UserUnit", "75000"}}}});
    w.open_pdf(QString::fromStdString(path));
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    QTest::mouseClick(w.pdf_canvas, Qt::LeftButton, {}, QPoint(65, 84));
    const QString measured = w.px_1->text();
    w.next_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(
        prompts->messages,
        QStringList{"Page 2 cannot be shown at 150 dpi: the highest resolution it can take is 66 dpi."});
    EXPECT_EQ(w.pdf_canvas->picture_page(), 1);
    EXPECT_EQ(w.page_field->text(), "1");
    EXPECT_EQ(w.view_res->text(), "150");
    EXPECT_EQ(w.px_0->text(), "215.90");
    EXPECT_TRUE(w.Frame[0]->isVisible());
    EXPECT_EQ(w.px_1->text(), measured);
    mergix_test::save_window_picture(w, "pdf_view_page_too_large.png");
    // At the resolution named, the page shows.
    w.view_res->setText("66");
    w.next_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.pdf_canvas->picture_page(), 2);
    EXPECT_EQ(w.px_0->text(), "381000000.00");
}

TEST_F(ViewerWindow, TheLauncherRowsOpenTheViewerAndTheInformationWindow) {
    for (const auto& [index, name] : {std::pair{130, "pdf_view"}, std::pair{115, "pdf_info"}}) {
        const auto tools = tool_table();
        const auto row =
            std::find_if(tools.begin(), tools.end(), [i = index](const auto& t) { return t.index == i; });
        ASSERT_NE(row, tools.end());
        ASSERT_TRUE(row->make) << name;
        QDialog* window = row->make(settings, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), name);
        EXPECT_EQ(row->make(settings, nullptr), window); // one window while it is open
        window->close();
        QApplication::processEvents();
    }
}

// Pages are drawn from the file on disk: once it has been written over, replaced or removed, the viewer
// shows no page of another file under the one it opened, and says so; opened again, it shows the file as
// it is now.
TEST_F(ViewerWindow, AFileChangedOnDiskIsToldAndShowsAgainWhenReopened) {
    pdf_view w(settings);
    w.show();
    const std::string a4 = mergix_test::make_view_pdf("a4.pdf", {page_spec{mergix_test::a4}});
    for (const char* change : {"written over", "replaced", "removed"}) {
        SCOPED_TRACE(change);
        prompts->messages.clear();
        std::vector<page_spec> pages(70, page_spec{mergix_test::letter});
        const QString path = QString::fromStdString(mergix_test::make_view_pdf("changed.pdf", pages));
        w.pdf_view_button->dropped({path});
        ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
        ASSERT_EQ(w.pdf_view_button->text(), "PDF Loaded - 70 pages");
        const std::string target = path.toStdString();
        if (std::string(change) == "written over") {
            std::ofstream(target, std::ios::binary | std::ios::trunc) << pdftest::read_file(a4);
        } else if (std::string(change) == "replaced") {
            ASSERT_EQ(
                std::system(("cp " + pdftest::quoted(a4) + " " + pdftest::quoted(target + ".new") +
                             " && mv " + pdftest::quoted(target + ".new") + " " + pdftest::quoted(target))
                                .c_str()),
                0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        for (const char* page : {"2", "68"}) {
            w.page_field->setText(page);
            QTest::mouseClick(w.go_button, Qt::LeftButton);
            ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
            EXPECT_TRUE(w.pdf_canvas->picture().isNull()) << page;
            EXPECT_TRUE(w.px_0->text().isEmpty()) << page;
        }
        EXPECT_EQ(prompts->messages,
                  QStringList(2, "changed.pdf has changed since it was opened: open it again to see it as it "
                                 "is now."));
        if (std::string(change) != "removed") {
            w.pdf_view_button->dropped({path});
            ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
            EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 1 page");
            EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1240, 1753));
        }
    }
    mergix_test::save_window_picture(w, "pdf_view_changed_on_disk.png");
}

// A file put in the place of the one open, or written over it, of the same size and with its time of change
// set back to the old one's (as a copy that keeps times, or a restore, leaves it) is another file too: the
// viewer says so as it does of any change, for a file it holds (up to 8 MB) and one it reads as pages are
// shown, and opened again it shows the new file.
TEST_F(ViewerWindow, AFileReplacedByOneOfItsSizeAndTimeIsToldAsChanged) {
    pdf_view w(settings);
    w.show();
    std::string noise(12 << 20, 'x'); // a comment that does not compress: the file is read as it is shown
    std::uint32_t seed = 1;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>('!' + (seed >> 24) % 90);
    }
    for (const bool large : {false, true}) {
        for (const char* change : {"renamed over it", "written over it"}) {
            SCOPED_TRACE(std::string(large ? "read as shown, " : "held, ") + change);
            prompts->messages.clear();
            std::vector<page_spec> pages(70, page_spec{mergix_test::letter});
            if (large) {
                pages[2].content = "%" + noise + "\n0 g 40 40 50 50 re f";
            }
            const QString path = QString::fromStdString(mergix_test::make_view_pdf("same_size.pdf", pages));
            const std::string target = path.toStdString();
            ASSERT_EQ(QFileInfo(path).size() > (8 << 20), large);
            w.pdf_view_button->dropped({path});
            ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
            ASSERT_EQ(w.pdf_canvas->picture().size(), QSize(1275, 1650));
            // The same file with every page turned to landscape: the same bytes but for the boxes' order.
            std::string turned = pdftest::read_file(target);
            for (std::size_t at = 0; (at = turned.find("612 792", at)) != std::string::npos; at += 7) {
                turned.replace(at, 7, "792 612");
            }
            const std::string kept = target + ".times";
            ASSERT_EQ(
                std::system(("touch -r " + pdftest::quoted(target) + " " + pdftest::quoted(kept)).c_str()),
                0);
            const std::string written = std::string(change) == "renamed over it" ? target + ".new" : target;
            {
                std::fstream out(written, std::ios::binary | std::ios::in | std::ios::out);
                if (!out) {
                    out.open(written, std::ios::binary | std::ios::out);
                }
                out << turned;
            }
            ASSERT_EQ(
                std::system(("touch -r " + pdftest::quoted(kept) + " " + pdftest::quoted(written)).c_str()),
                0);
            if (written != target) {
                ASSERT_EQ(std::rename(written.c_str(), target.c_str()), 0);
            }
            ASSERT_EQ(QFileInfo(path).size(), static_cast<qint64>(turned.size()));
            for (const char* page : {"2", "68"}) {
                w.page_field->setText(page);
                QTest::mouseClick(w.go_button, Qt::LeftButton);
                ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
                EXPECT_TRUE(w.pdf_canvas->picture().isNull()) << page;
            }
            EXPECT_EQ(prompts->messages,
                      QStringList(2,
                                  "same_size.pdf has changed since it was opened: open it again to see it as "
                                  "it is now."));
            w.pdf_view_button->dropped({path});
            ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
            EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 70 pages");
            EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1650, 1275));
        }
    }
    mergix_test::save_window_picture(w, "pdf_view_replaced_same_size.png");
}

// Files dropped together: the first PDF among them is shown, on the button as on the page, and the
// information window analyses it; a drop without a PDF is told.
TEST_F(ViewerWindow, TheFirstPdfOfTheFilesDroppedIsShown) {
    const auto drop = [](QWidget* target, const QStringList& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : files) {
            urls << QUrl::fromLocalFile(f);
        }
        mime.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    };
    const QString folder = QString::fromStdString(mergix_test::output_path("dropped/"));
    const QString three = three_pages();
    const QString one =
        QString::fromStdString(mergix_test::make_view_pdf("one.pdf", {page_spec{mergix_test::a4}}));
    pdf_view w(settings);
    w.show();
    // Dragged over the button, files that hold a PDF turn its caption green, others red.
    for (const auto& [files, colour] :
         {std::pair{QStringList{folder + "photo.jpg", three}, "color: rgb(0, 255, 0);"},
          std::pair{QStringList{folder + "photo.jpg", folder + "notes.txt"}, "color: rgb(255, 0, 0);"}}) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : files) {
            urls << QUrl::fromLocalFile(f);
        }
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.pdf_view_button, &enter);
        EXPECT_EQ(w.pdf_view_button->styleSheet(), colour);
    }
    drop(w.pdf_view_button, {folder + "photo.jpg", three, one});
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.view_pdf(), three);
    drop(w.pdf_canvas, {folder + "notes.txt", one});
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.view_pdf(), one);
    drop(w.pdf_canvas, {folder + "notes.txt", folder + "photo.jpg"});
    EXPECT_EQ(prompts->messages, QStringList{"notes.txt is not a PDF file."});
    EXPECT_EQ(w.view_pdf(), one);

    pdf_info info(settings);
    info.show();
    drop(info.action_button, {folder + "notes.txt", three});
    ASSERT_TRUE(QTest::qWaitFor([&info] { return !info.analysing(); }, 30000));
    EXPECT_EQ(info.pdf_file->text(), "three.pdf");
    EXPECT_EQ(info.analysis().pc, 3);
}

// A long file whose tree's root counts two pages more than it holds is opened with that count, read only as
// far as its first pages; the last page asked for through the button has it read whole, shows the last
// page it holds, and the caption and the page field count its own pages.
TEST_F(ViewerWindow, ALongFileCountedWrongByItsRootShowsItsOwnLastPage) {
    constexpr int count = 70000;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        pdftest::stream("0 0 1 rg 100 100 400 500 re f")};
    std::string kids;
    for (int n = 0; n < count; ++n) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(count + 2) + " /Kids [" + kids + "] >>";
    const std::string path = mergix_test::output_path("viewer/counted_wrong.pdf");
    pdftest::write_raw_pdf(path, objects);
    pdf_view w(settings);
    w.show();
    prompts->open_answers.push_back({QString::fromStdString(path)});
    w.pdf_view_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 70002 pages");
    QTest::mouseClick(w.last_button, Qt::LeftButton);
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join("\n").toStdString();
    EXPECT_EQ(w.pdf_view_button->text(), "PDF Loaded - 70000 pages");
    EXPECT_EQ(w.page_field->text(), "70000");
    EXPECT_EQ(w.pdf_canvas->picture().size(), QSize(1275, 1650));
    w.Prev_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(w.pdf_canvas));
    EXPECT_EQ(w.page_field->text(), "69999");
    mergix_test::save_window_picture(w, "pdf_view_counted_wrong.png");
}
