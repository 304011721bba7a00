// A card job made in the designer window the way a user makes it: rows added with "+" and the type list
// (texts, a bar code, a QR code, a picture, a rectangle),
// cells typed into the element table, a data field put into a text through the field menu, the data file
// chosen on the data tab, the job saved, loaded into a new window and run from the action button. The
// output is read back as a print shop reads it.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "generator/decode_barcode.h"
#include "generator/run_test_support.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"
#include "support/window_click.h"
#include "ui/common/qt_prompter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

class UserJob : public ::testing::Test {
protected:
    void SetUp() override {
        settings.font_names = {"DejaVu Sans"};
        settings.font_styles = {"Normal"};
        settings.default_font = "DejaVu Sans";
        settings.pref_unit = "pt";
        settings.spot_file = QString::fromStdString(mergix_test::output_path("spot.txt"));
        auto scripted = std::make_unique<scripted_prompter>();
        prompts = scripted.get();
        install_prompter(std::move(scripted));
    }

    // Drops `file` on `target` as a drag from a file manager does.
    static void drop_on(QWidget* target, const QString& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

    // Shows the window, active, with one Text row added through its button.
    static void show_with_text_row(variable_data& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        designer_elements_tab& e = w.elements_tab();
        e.variable_type->setCurrentIndex(e.variable_type->findText("Text"));
        QTest::mouseClick(e.PushButton1, Qt::LeftButton);
    }

    static QString output(const std::string& name) {
        return QString::fromStdString(mergix_test::output_path(name));
    }

    // The cell editor open in the table, or null.
    static QLineEdit* open_editor(QTableWidget* table) {
        for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }

    // Types over the text of the open cell editor and commits it with Return.
    static void type_in_open_editor(QTableWidget* table, const QString& text) {
        QLineEdit* editor = open_editor(table);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor from the event loop.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return open_editor(table) == nullptr; }, mergix_test::hang_limit_ms(0.1)));
    }

    static void click_cell(QTableWidget* table, int row, int column) {
        table->scrollToItem(table->item(row, column));
        const QRect rect = table->visualItemRect(table->item(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static void type_in_cell(QTableWidget* table, int row, int column, const QString& text) {
        click_cell(table, row, column);
        type_in_open_editor(table, text);
    }

    // Chooses a type in the type menu and presses "+", then types the position into the X cell that opens
    // and the Y cell, and the width and height when given.
    static int add_row(designer_elements_tab& e, const QString& type, const QString& x, const QString& y,
                       const QString& width = {}, const QString& height = {}) {
        const int index = e.variable_type->findText(type);
        EXPECT_GE(index, 0) << type.toStdString();
        e.variable_type->setCurrentIndex(index);
        QTest::mouseClick(e.PushButton1, Qt::LeftButton);
        QTableWidget* table = e.variable_box;
        const int row = table->rowCount() - 1;
        EXPECT_EQ(table->item(row, col_type)->text(), type);
        type_in_open_editor(table, x);
        type_in_cell(table, row, col_y, y);
        if (!width.isEmpty()) {
            type_in_cell(table, row, col_max_wd, width);
            type_in_cell(table, row, col_leading, height);
        }
        return row;
    }

    // Puts a data field of the field menu into a row's text, as a click on the Text cell does.
    static void insert_field(designer_elements_tab& e, int row, const QString& field) {
        const int index = e.field_names->findText(field);
        ASSERT_GT(index, 0) << field.toStdString();
        e.field_names->setCurrentIndex(index);
        click_cell(e.variable_box, row, col_text);
    }

    void choose_data_file(variable_data& w, const QString& path) {
        w.TabPanel1->setCurrentIndex(2);
        prompts->open_answers.push_back({path});
        prompts->yes_no_answers.push_back(true); // the first line names the fields
        QTest::mouseClick(w.data_tab().data_file->data_button, Qt::LeftButton);
        w.TabPanel1->setCurrentIndex(0);
    }

    program_settings settings;
    scripted_prompter* prompts = nullptr;
};

} // namespace

TEST_F(UserJob, BuiltSavedLoadedAndRunThroughTheWindow) {
    const QString data = output("people.txt");
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name\tCode\r\nAnn\tA-1001\r\nBob\tB-2002\r\nCy\tC-3003\r\n");
    }
    const QString picture = output("logo.png");
    {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
    }
    const std::string tpl = runtest::template_pdf("user_card.pdf", {{300, 200}});
    const QString job_file = output("user_job.txt");
    QFile::remove(job_file);

    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    designer_elements_tab& e = w.elements_tab();
    QTableWidget* table = e.variable_box;
    choose_data_file(w, data);
    ASSERT_EQ(w.data().records.rows.size(), 3u);
    EXPECT_EQ(e.pg_qty->text(), "3");

    // A text with the record's name: typed words, then the field from the field menu.
    const int text = add_row(e, "Text", "20", "170");
    type_in_cell(table, text, col_text, "Card for ");
    insert_field(e, text, "Name");
    EXPECT_EQ(table->item(text, col_text)->text(), "Card for [Name]");

    // A bar code of the record's code.
    const int code = add_row(e, "Code 128", "20", "40", "160", "50");
    insert_field(e, code, "Code");
    EXPECT_EQ(table->item(code, col_text)->text(), "[Code]");

    // A picture: a file name, looked up in the template's folder. The new row is aligned left-top.
    const int image = add_row(e, "Image", "200", "80", "60", "60");
    type_in_cell(table, image, col_text, "logo.png");
    EXPECT_EQ(table->item(image, col_text)->text(), "logo.png");
    // A QR code of the record's name, and a blue rectangle: both chosen from the type list.
    const int qr = add_row(e, "QR Code", "240", "190", "50", "50");
    insert_field(e, qr, "Name");
    EXPECT_EQ(table->item(qr, col_text)->text(), "[Name]");
    const int box = add_row(e, "Rectangle", "200", "110", "40", "20");
    click_cell(table, box, col_type);
    e.text_color_picker->setCurrentIndex(e.text_color_picker->findText("Blue"));
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_TRUE(w.grab().save(output("user_job_built.png")));

    prompts->save_answers.push_back(job_file);
    QTest::mouseClick(e.save_settings, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(job_file));

    // A new window: the job loaded, the data file chosen again, the template picked in the run dialog.
    variable_data loaded(settings);
    loaded.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&loaded));
    prompts->open_answers.push_back({job_file});
    QTest::mouseClick(loaded.elements_tab().load_settings, Qt::LeftButton);
    EXPECT_EQ(loaded.form().job.elements, w.form().job.elements);
    ASSERT_EQ(loaded.elements_tab().variable_box->rowCount(), 5);
    EXPECT_EQ(loaded.elements_tab().variable_box->item(text, col_text)->text(), "Card for [Name]");
    // The style panel shows the current row (the first), not the last style of the saved window: a style
    // change keeps that row's colours.
    designer_elements_tab& le = loaded.elements_tab();
    EXPECT_EQ(le.text_color_picker->currentText(), "Black");
    const QString first_colour = loaded.form().job.elements[0][col_color];
    le.stroke_width->selectAll();
    QTest::keyClicks(le.stroke_width, "2");
    EXPECT_EQ(loaded.form().job.elements[0][col_color].section(',', 0, 1), first_colour.section(',', 0, 1));
    EXPECT_EQ(loaded.form().job.elements[0][col_color].section(',', 2, 2), "2");
    loaded.form().job.elements[0][col_color] = first_colour;
    choose_data_file(loaded, data);
    EXPECT_EQ(loaded.elements_tab().pg_qty->text(), "3");

    prompts->open_answers.push_back({QString::fromStdString(tpl)});
    const qsizetype before = prompts->messages.size();
    QTest::mouseClick(loaded.action_button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->messages.size() > before; }, 60000))
        << "no end message";
    // The output lies by the data file and is named after the template and the data file.
    EXPECT_EQ(prompts->messages.mid(before).join("|").toStdString(),
              "user_card_people_variable.pdf created.");
    EXPECT_TRUE(loaded.grab().save(output("user_job_run.png")));

    const std::string pdf = runtest::in_folder(data.toStdString(), "user_card_people_variable.pdf");
    ASSERT_TRUE(runtest::exists(pdf));
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    ASSERT_EQ(runtest::read_pages(pdf).size(), 3u);
    const char* names[] = {"Ann", "Bob", "Cy"};
    const char* codes[] = {"A-1001", "B-2002", "C-3003"};
    for (int page = 1; page <= 3; ++page) {
        const std::string shown = pdftest::page_text(pdf, page);
        EXPECT_NE(shown.find(std::string("Card for ") + names[page - 1]), std::string::npos) << shown;
        EXPECT_NE(shown.find("P1"), std::string::npos) << shown; // the template page under the card

        // The picture fills its box: 60 x 60 pt, left at 200 and top at 80 on a page 200 pt high.
        const pdftest::Pixmap low = pdftest::render(pdf, page, 72);
        int red = 0;
        for (int y = 120; y < 180; ++y) {
            for (int x = 200; x < 260; ++x) {
                red += low.channel(x, y, 0) > 200 && low.channel(x, y, 1) < 80 && low.channel(x, y, 2) < 80;
            }
        }
        EXPECT_GT(red, 3000) << "page " << page;

        // The rectangle: 40 x 20 pt, left at 200 and its foot at 110 (typing its Y chose the bottom anchor),
        // filled with CMYK blue (cyan and magenta full), which renders a dark blue.
        int blue = 0;
        for (int y = 72; y < 88; ++y) {
            for (int x = 202; x < 238; ++x) {
                blue +=
                    low.channel(x, y, 2) > 100 && low.channel(x, y, 0) < 100 && low.channel(x, y, 1) < 100;
            }
        }
        EXPECT_GT(blue, 500) << "page " << page;
#ifdef MERGIX_HAVE_ZXING
        // Each code decoded from its own part of the page: the Code 128 left, the QR code top right.
        const pdftest::Pixmap sharp = pdftest::render(pdf, page, 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(sharp);
        const auto decode_in = [&](int left_pt, int top_pt, int width_pt, int height_pt) {
            const int scale_left = left_pt * 300 / 72;
            const int scale_top = top_pt * 300 / 72;
            const int w_px = std::min(width_pt * 300 / 72, sharp.width - scale_left);
            const int h_px = std::min(height_pt * 300 / 72, sharp.height - scale_top);
            return mergix_test::decode_barcode(gray.data() + scale_top * sharp.width + scale_left, w_px, h_px,
                                               sharp.width);
        };
        EXPECT_EQ(decode_in(0, 140, 195, 60), QString::fromLatin1(codes[page - 1])) << "page " << page;
        EXPECT_EQ(decode_in(230, 0, 70, 70), QString::fromLatin1(names[page - 1])) << "page " << page;
#else
        (void)codes;
#endif
    }
    loaded.close();
    w.close();
}

// A sheet length typed past what any length can be keeps its text when the field is left, and the run
// refuses it by its name before anything is written; it never runs as 0.
TEST_F(UserJob, ASheetLengthOutOfRangeIsRefusedByName) {
    const std::string tpl = runtest::template_pdf("length_refused/card.pdf", {{300, 200}});
    variable_data w(settings);
    ASSERT_NO_FATAL_FAILURE(show_with_text_row(w));
    w.TabPanel1->setCurrentIndex(3);
    designer_layout_tab& l = w.layout_tab();
    l.layout->setChecked(true);
    l.marginl->setFocus();
    l.marginl->selectAll();
    QTest::keyClicks(l.marginl, "1e400");
    EXPECT_EQ(mergix_test::click_in_window(l.cols), l.cols); // leaves the field
    EXPECT_EQ(l.marginl->text(), "1e400");
    EXPECT_EQ(w.form().job.settings.marginl, "1e400");
    EXPECT_TRUE(w.grab().save(output("designer_length_refused.png")));
    w.TabPanel1->setCurrentIndex(0);
    prompts->open_answers.push_back({QString::fromStdString(tpl)});
    const qsizetype before = prompts->messages.size();
    QTest::mouseClick(w.action_button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->messages.size() > before; }, 60000));
    EXPECT_EQ(prompts->messages.mid(before),
              QStringList{"Margin L \"1e400\" is out of range: a length is at most 2834645.67 pt."});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tpl).replace("card.pdf", "card_variable.pdf")));
}

// A template dropped while a run is going is told to wait; once the run ends that box goes before the
// run's own message shows, so the user never sees the two at once. Real message boxes, found on screen.
TEST_F(UserJob, TheWaitingBoxGoesBeforeTheRunsOwnMessage) {
    const std::string tpl = runtest::template_pdf("waiting/card.pdf", {{300, 200}});
    variable_data w(settings);
    ASSERT_NO_FATAL_FAILURE(show_with_text_row(w));
    designer_elements_tab& e = w.elements_tab();
    type_in_open_editor(e.variable_box, "20");
    e.pg_qty->selectAll();
    QTest::keyClicks(e.pg_qty, "100000");

    const QString waiting = QStringLiteral("A job is being generated. Please wait until it has finished.");
    QStringList closing_seen;
    bool waiting_seen = false;
    bool both_at_once = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* waiting_box = nullptr;
        QMessageBox* other = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                (box->text() == waiting ? waiting_box : other) = box;
            }
        }
        waiting_seen = waiting_seen || waiting_box;
        if (other) {
            closing_seen << other->text();
            both_at_once = both_at_once || waiting_box;
            other->button(QMessageBox::Ok)->click();
        } else if (waiting_box && !closing_seen.isEmpty()) {
            waiting_box->button(QMessageBox::Ok)->click(); // left up by the run's end
        }
    });
    watch.start(10);
    auto previous = install_prompter(std::make_unique<qt_prompter>());
    drop_on(w.action_button, QString::fromStdString(tpl));
    ASSERT_TRUE(w.run_active());
    drop_on(w.action_button, QString::fromStdString(tpl)); // returns once the waiting box has gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing_seen.isEmpty() && !w.run_active(); }, 120000));
    install_prompter(std::move(previous));
    EXPECT_TRUE(waiting_seen);
    EXPECT_FALSE(both_at_once);
    EXPECT_EQ(closing_seen, QStringList{"card_variable.pdf created."});
}
