// The designer window's template preview and print layout tab under the offscreen platform: the sheet
// presets at opening, a template loaded and paged through, a click placing the selected row, a refused
// drop, and the window's pictures with a template shown.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "generator/run_test_support.h"
#include "support/test_paths.h"
#include "support/wait_for_picture.h"
#include "support/window_click.h"
#include "support/window_picture.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace mergix;

namespace {

// An A4 PDF of `pages` pages, a black square on each.
QString a4_pdf(const std::string& name, int pages) {
    const std::string path = mergix_test::output_path("preview_window/" + name);
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595.276 841.89] >>");
        page.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
        page.replaceKey("/Contents", q.newStream("0 g 60 600 200 200 re f 0 0 1 rg 300 100 150 80 re f"));
        helper.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return QString::fromStdString(path);
}

// A page of 400 x 300 pt with a black 20 pt square whose centre is (210, 110) in page space, with the
// crop box and the turn given.
QString square_pdf(const std::string& name, const char* crop, int rotate) {
    const std::string path = mergix_test::output_path("preview_window/" + name);
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 400 300] >>");
    if (crop != nullptr) {
        page.replaceKey("/CropBox", QPDFObjectHandle::parse(crop));
    }
    if (rotate != 0) {
        page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    }
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    page.replaceKey("/Contents", q.newStream("0 g 200 100 20 20 re f"));
    QPDFPageDocumentHelper(q).addPage(q.makeIndirectObject(page), false);
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return QString::fromStdString(path);
}

// The mean position of the pixels that `wanted` takes, or none.
template <typename Pick>
std::optional<QPointF> centre_of(int width, int height, Pick wanted) {
    double x = 0, y = 0;
    long n = 0;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            if (wanted(i, j)) {
                x += i;
                y += j;
                ++n;
            }
        }
    }
    if (n == 0) {
        return std::nullopt;
    }
    return QPointF(x / n, y / n);
}

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        settings.font_names = {"Arial", "Helvetica", "Courier"};
        settings.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
        settings.default_font = "Helvetica";
        settings.pref_unit = "mm";
        settings.spot_file = QString::fromStdString(mergix_test::output_path("preview_window/spot.txt"));
        QFile spot(settings.spot_file);
        spot.open(QIODevice::WriteOnly);
        spot.write("Gold|1-0 .2 .8 .1\r\n");
        spot.close();
        settings.sheet_presets.names = {"A4", "SRA3"};
        settings.sheet_presets.blocks = {
            "A4:type:sheet\rA4:pref_unit:mm\rA4:sh_wd:210\rA4:sh_ht:297\rA4:prt_wd:200\rA4:prt_ht:287",
            "SRA3:type:sheet\rSRA3:pref_unit:mm\rSRA3:sh_wd:320\rSRA3:sh_ht:450"};
        auto scripted = std::make_unique<scripted_prompter>();
        prompts = scripted.get();
        install_prompter(std::move(scripted));
    }

    program_settings settings;
    scripted_prompter* prompts = nullptr;
};

} // namespace

TEST_F(PreviewWindow, OpensWithTheFirstSheetPreset) {
    variable_data w(settings);
    designer_layout_tab& l = w.layout_tab();
    ASSERT_EQ(l.set_names->count(), 3);
    EXPECT_EQ(l.set_names->itemText(0), "Custom");
    EXPECT_EQ(l.set_names->currentText(), "A4");
    EXPECT_EQ(l.sheetx->text(), "210.00");
    EXPECT_EQ(l.printy->text(), "287.00");
    EXPECT_EQ(l.cols->text(), "1");
    l.set_names->setCurrentIndex(2);
    EXPECT_EQ(l.sheety->text(), "450.00");
    EXPECT_FALSE(l.sheetx->isEnabled()); // layout mode is off
    l.layout->setChecked(true);
    EXPECT_TRUE(l.sheetx->isEnabled());
    EXPECT_EQ(l.max_x->text(), "0.00");
    EXPECT_FALSE(w.template_tab().first_button->isEnabled());
}

TEST_F(PreviewWindow, ATemplateShownPagedAndMeasured) {
    variable_data w(settings);
    designer_template_tab& t = w.template_tab();
    w.form().job.elements.push_back(make_element_row({"Text"}));
    w.form().editor.crow = 0;
    t.set_measure_mode(0);

    prompts->open_answers.push_back({a4_pdf("three.pdf", 3)});
    t.pdf_view_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_view_button->text(), "PDF Loaded - 3 pages");
    EXPECT_TRUE(t.next_button->isEnabled());
    EXPECT_EQ(t.page_field->text(), "1");
    EXPECT_EQ(t.pdf_canvas->size(), QSize(320, 452));
    EXPECT_EQ(t.pdf_canvas->picture().size(), QSize(1240, 1753));
    EXPECT_EQ(t.px_0->text(), "210.00"); // the page, not its picture
    EXPECT_EQ(t.py_0->text(), "297.00");

    t.next_button->click();
    EXPECT_EQ(t.page_field->text(), "2");
    t.page_field->setText("9");
    t.go_button->click();
    EXPECT_EQ(t.page_field->text(), "3"); // no page past the last
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_canvas->picture_page(), 3);

    // A click in the canvas's middle places the selected row there, measured from the bottom-left corner.
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(160, 226));
    EXPECT_EQ(t.px_1->text(), "105.00");
    EXPECT_EQ(t.py_1->text(), "148.50");
    EXPECT_EQ(w.form().job.elements[0][1], "105.00");
    EXPECT_EQ(w.form().job.elements[0][2], "148.50");
    // A resolution typed but not yet rendered: the click measures with the picture's own resolution.
    t.view_res->setText("300");
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(160, 226));
    EXPECT_EQ(t.px_1->text(), "105.00");
    EXPECT_EQ(t.py_1->text(), "148.50");
    t.view_res->setText("150");

    t.zoom->setValue(200);
    EXPECT_EQ(t.hor->maximum(), 310);
    EXPECT_EQ(t.ver->minimum(), -438);

    w.show();
    w.TabPanel1->setCurrentIndex(1);
    QApplication::processEvents();
    t.zoom->setValue(100);
    EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path("designer_preview.png"))));
    w.TabPanel1->setCurrentIndex(3);
    w.layout_tab().layout->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path("designer_print_layout.png"))));

    // A file that is no PDF: a message; the shown document, its page and its navigation stay.
    t.preview_DropObject({QStringLiteral("/tmp/photo.jpg")});
    EXPECT_EQ(prompts->messages.value(0), "Template is not a PDF file.");
    EXPECT_TRUE(t.viewing());
    EXPECT_TRUE(t.next_button->isEnabled());
    EXPECT_FALSE(t.pdf_canvas->picture().isNull());
    t.first_button->click();
    EXPECT_EQ(t.page_field->text(), "1");

    // A damaged PDF is reported and leaves nothing half loaded.
    const QString damaged = QString::fromStdString(mergix_test::output_path("preview_window/damaged.pdf"));
    QFile junk(damaged);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 nothing else");
    junk.close();
    t.preview_DropObject({damaged});
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_TRUE(prompts->messages.value(1).contains("damaged.pdf"));
    EXPECT_FALSE(t.viewing());
    EXPECT_FALSE(t.go_button->isEnabled());
}

TEST_F(PreviewWindow, ClicksWithoutAPictureDoNothing) {
    variable_data w(settings);
    designer_template_tab& t = w.template_tab();
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(t.px_1->text().isEmpty());
    EXPECT_EQ(t.measuring().c_point, 1);
    t.zoom->setValue(300);
    EXPECT_DOUBLE_EQ(t.view().z_value, 1);
}

// A run that writes the file the preview shows: the caption, the page count and the page buttons follow
// the file as the run left it.
TEST_F(PreviewWindow, ThePreviewFollowsTheFileARunWrote) {
    const QString tpl = a4_pdf("refresh/card.pdf", 1);
    const QString output = a4_pdf("refresh/card_variable.pdf", 3);
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    designer_template_tab& t = w.template_tab();
    prompts->open_answers.push_back({output});
    t.pdf_view_button->click();
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_view_button->text(), "PDF Loaded - 3 pages");

    w.form().job.elements.push_back(
        make_element_row({"Text", "10", "10", "LB", "0", "", "", "one", "Helvetica", "10", "0 0 0 1"}));
    w.elements_tab().pg_qty->setText("1");
    prompts->open_answers.push_back({tpl});
    const qsizetype before = prompts->messages.size();
    w.action_button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->messages.size() > before; }, 60000));
    EXPECT_EQ(prompts->messages.mid(before).join("|"), "card_variable.pdf created.");
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));

    EXPECT_TRUE(t.pdf_view_button->text().startsWith("PDF Loaded - 1 "))
        << t.pdf_view_button->text().toStdString();
    t.last_button->click();
    EXPECT_EQ(t.page_field->text(), "1");
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_canvas->picture_page(), 1);
    EXPECT_EQ(prompts->messages.size(), before + 1); // nothing could not be rendered
    w.close();
}

// A page asked for while another file opens waits for that file, which opens and shows its first page.
TEST_F(PreviewWindow, APageAskedForWhileAFileOpensLeavesTheFileOpening) {
    variable_data w(settings);
    designer_template_tab& t = w.template_tab();
    t.load_preview(a4_pdf("opening/three.pdf", 3));
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    t.load_preview(a4_pdf("opening/two.pdf", 2));
    t.show_page(page_step::last);
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_view_button->text(), "PDF Loaded - 2 pages");
    EXPECT_EQ(t.page_field->text(), "1");
    EXPECT_EQ(t.pdf_canvas->picture_page(), 1);
}

// A row added with "+" is placed by a click on the preview at once, as the measuring boxes tell, and the
// run draws it where the click was on the page: on a plain page, one with a crop box and turned ones. "-"
// leaves no row to place, and the boxes say so.
TEST_F(PreviewWindow, ARowAddedIsPlacedByAClickWhereTheRunDrawsIt) {
    settings.pref_unit = "pt";
    struct Case {
        const char* name;
        const char* crop;
        int rotate;
        bool run = true;
        double x = 0, y = 0; // without a run: where the square's centre lies from the shown bottom-left
    };
    const Case cases[] = {{"place/plain.pdf", nullptr, 0},
                          {"place/cropped.pdf", "[50 40 350 260]", 0},
                          {"place/turned.pdf", nullptr, 90},
                          {"place/cropped_turned.pdf", "[50 40 350 260]", 90},
                          // Crop boxes beyond the media box, shown within it: larger, partly off it, corners
                          // swapped. The click reads where the square lies on the page shown.
                          {"place/crop_larger.pdf", "[-60 -30 300 500]", 0, false, 210, 110},
                          {"place/crop_partly_off_turned.pdf", "[150 50 600 400]", 90, false, 60, 190},
                          {"place/crop_swapped_turned.pdf", "[350 260 50 40]", 270, false, 150, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tpl = square_pdf(c.name, c.crop, c.rotate);
        variable_data w(settings);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        designer_elements_tab& e = w.elements_tab();
        designer_template_tab& t = w.template_tab();
        EXPECT_FALSE(t.enter_x->isEnabled());
        // A red rectangle of 6 x 6 pt, anchored at its bottom-left corner.
        e.variable_type->setCurrentIndex(e.variable_type->findText("Rectangle"));
        EXPECT_EQ(mergix_test::click_in_window(e.PushButton1), e.PushButton1);
        QTest::keyClick(e.variable_box->viewport()->focusWidget(), Qt::Key_Escape);
        w.form().set_cell(0, col_max_wd, "6");
        w.form().set_cell(0, col_leading, "6");
        e.text_color_picker->setCurrentIndex(e.text_color_picker->findText("Red"));
        ASSERT_EQ(w.form().job.elements[0][col_align], "LB");

        w.TabPanel1->setCurrentIndex(1);
        EXPECT_TRUE(t.enter_x->isEnabled());
        EXPECT_TRUE(t.enter_x->isChecked());
        prompts->open_answers.push_back({tpl});
        EXPECT_EQ(mergix_test::click_in_window(t.pdf_view_button), t.pdf_view_button);
        ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
        const QImage picture = t.pdf_canvas->picture();
        const auto square = centre_of(picture.width(), picture.height(),
                                      [&](int x, int y) { return qGray(picture.pixel(x, y)) < 60; });
        ASSERT_TRUE(square);
        const QPoint at(qRound(square->x() * t.pdf_canvas->width() / picture.width()),
                        qRound(square->y() * t.pdf_canvas->height() / picture.height()));
        QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, at);
        EXPECT_FALSE(w.form().job.elements[0][col_x].isEmpty());
        EXPECT_FALSE(w.form().job.elements[0][col_y].isEmpty());
        mergix_test::save_window_picture(
            w, "designer_placed_" + QFileInfo(QString::fromLatin1(c.name)).baseName().toStdString() + ".png");
        if (!c.run) {
            EXPECT_NEAR(w.form().job.elements[0][col_x].toDouble(), c.x, 1.5);
            EXPECT_NEAR(w.form().job.elements[0][col_y].toDouble(), c.y, 1.5);
            continue;
        }

        w.TabPanel1->setCurrentIndex(0);
        prompts->open_answers.push_back({tpl});
        const qsizetype before = prompts->messages.size();
        EXPECT_EQ(mergix_test::click_in_window(w.action_button), w.action_button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->messages.size() > before; }, 60000));
        QString output = tpl;
        output.replace(".pdf", "_variable.pdf");
        EXPECT_EQ(prompts->messages.last(), QFileInfo(output).fileName() + " created.");
        // At 72 dpi a pixel is a point: the rectangle's centre lies 3 pt right of and 3 pt above the click,
        // which was the square's centre.
        const pdftest::Pixmap page = pdftest::render(output.toStdString(), 1, 72);
        const auto red = centre_of(page.width, page.height, [&](int x, int y) {
            return page.channel(x, y, 0) > 180 && page.channel(x, y, 1) < 80 && page.channel(x, y, 2) < 80;
        });
        ASSERT_TRUE(red);
        const double scale = double(page.width) / picture.width();
        EXPECT_NEAR(red->x(), square->x() * scale + 3, 1.5);
        EXPECT_NEAR(red->y(), square->y() * scale - 3, 1.5);

        e.variable_box->selectRow(0);
        EXPECT_EQ(mergix_test::click_in_window(e.PushButton2), e.PushButton2);
        EXPECT_FALSE(t.enter_x->isEnabled());
        EXPECT_FALSE(t.enter_x->isChecked());
        prompts->yes_no_answers = {true};
    }
}
