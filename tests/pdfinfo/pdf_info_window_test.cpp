// The PDF information window under the offscreen platform: a PDF picked with "Select" and one dropped, the
// summary and the box table shown in turn, refused page numbers and files, and its pictures.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "pdfinfo/info_fixtures.h"
#include "pdfinfo/pdf_info_window.h"
#include "support/qt_print.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::info_page;

namespace {

// Drives the information window as a user would and reads the results back from its widgets. Each
// test builds a window on the fixture's settings, starts an analysis by "Select" or a drop, and
// waits for it to end before looking at the report or the table. File choices are queued in the
// scripted prompter beforehand, and the messages it records are checked by their position in the
// test.
class InfoWindow : public ::testing::Test {
protected:
    // The expected texts are in millimetres: 612 pt / 72 * 25.4 = 215.900.
    void SetUp() override { settings.pref_unit = "mm"; }

    // Runs the event loop until the analysis ends, and gives false after 30 seconds. Callers
    // assert on it, since later checks would read an unfinished window.
    static bool wait(const pdf_info& w) {
        return QTest::qWaitFor([&w] { return !w.analysing(); }, 30000);
    }

    // A cell without an item reads as empty text, so the blank row that closes a page's boxes can
    // be compared like the others.
    static QStringList row(const QTableWidget* list, int r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) {
            const QTableWidgetItem* item = list->item(r, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    program_settings settings;
    // Has to be declared before prompts, which is initialised from it.
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
};

} // namespace

TEST_F(InfoWindow, SelectedAndDroppedPdfsReportedAndTheirBoxesListed) {
    pdf_info w(settings);
    w.show();
    EXPECT_EQ(w.windowTitle(), "PDF Information");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.TabPanel1->tabText(0), "PDF INFO");
    EXPECT_TRUE(w.content->isVisible());
    EXPECT_FALSE(w.property_list->isVisible());
    EXPECT_EQ(w.page_no->text(), "1");
    EXPECT_TRUE(w.action_button->accepts({"/tmp/Job.PDF"}));
    EXPECT_FALSE(w.action_button->accepts({"/tmp/notes.txt"}));
    mergix_test::save_window_picture(w, "pdf_info_empty.png");

    const std::string letter = mergix_test::make_info_pdf(
        "letter.pdf", {{{{"/MediaBox", "[0 0 612 792]"}, {"/TrimBox", "[9 9 603 783]"}}, 0}});
    // Queued before the click, which asks for the file.
    prompts->open_answers.push_back({QString::fromStdString(letter)});
    w.PushButton16->click();
    ASSERT_TRUE(wait(w));
    EXPECT_EQ(prompts->dialog_filters.value(0), "PDF (*.pdf *.PDF)");
    EXPECT_EQ(w.pdf_file->text(), "letter.pdf");
    EXPECT_EQ(w.content->toPlainText(),
              "Page Size : 215.900 x 279.400 mm     Rotation : 0\n\nPage Count : 1");
    EXPECT_EQ(w.content->alignment(), Qt::AlignHCenter);

    w.view_bbox->click();
    EXPECT_TRUE(w.property_list->isVisible());
    EXPECT_FALSE(w.content->isVisible());
    // Media box, trim box and the closing blank row; the page has no crop box, so none is listed.
    ASSERT_EQ(w.property_list->rowCount(), 3);
    EXPECT_EQ(row(w.property_list, 0), (QStringList{"Media Box", "1", "0.00", "0.00", "215.90", "279.40"}));
    // The last two cells are width and height, not the right and top edges: 603 - 9 = 594 pt is
    // 209.55 mm, and 783 - 9 = 774 pt is 273.05 mm.
    EXPECT_EQ(row(w.property_list, 1), (QStringList{"Trim Box", "1", "3.18", "3.18", "209.55", "273.05"}));
    EXPECT_EQ(row(w.property_list, 2), (QStringList{"", "", "", "", "", ""}));
    w.page_no->setText("2");
    w.view_bbox->click();
    EXPECT_EQ(prompts->messages.value(0), "There is no page 2 in this PDF: it has 1 page.");
    // A refused page also clears the rows of the page listed before.
    EXPECT_EQ(w.property_list->rowCount(), 0);

    // Dropped: pages that differ give the table, set to the left.
    const std::string mixed = mergix_test::make_info_pdf(
        "mixed.pdf", {{{{"/MediaBox", "[0 0 612 792]"}}, 0},
                      {{{"/MediaBox", "[0 0 842 595]"}, {"/CropBox", "[10 10 832 585]"}}, 90}});
    w.action_button->dropped({QString::fromStdString(mixed), QString::fromStdString(letter)}); // the first
    EXPECT_TRUE(w.content->isVisible());
    ASSERT_TRUE(wait(w));
    EXPECT_EQ(w.pdf_file->text(), "mixed.pdf");
    // Page 2 counts by its crop box, 822 x 575 pt, turned to 202.847 x 289.983 mm. Widths and
    // heights are compared apart, so Min takes its width from page 2 and its height from page 1.
    EXPECT_EQ(w.content->toPlainText(),
              "Page Size - Min : 202.847 x 279.400 mm     Max : 215.900 x 289.983 mm\n"
              "Page Count : 2     Different Page Orientation\n\n"
              "Page\tSize (mm) & Orientation\n"
              "1\t\t215.900 x 279.400\t0\n"
              "2\t\t202.847 x 289.983\t90\n");
    EXPECT_EQ(w.content->alignment(), Qt::AlignLeft);
    w.page_no->clear();
    w.view_bbox->click();
    // An empty page number lists all pages: media box and blank row for page 1, media box, crop
    // box and blank row for page 2.
    EXPECT_EQ(w.property_list->rowCount(), 2 + 3);
    // The table leaves the box unturned, so width and height stand the other way round than in the
    // report.
    EXPECT_EQ(row(w.property_list, 3), (QStringList{"Crop Box", "2", "3.53", "3.53", "289.98", "202.85"}));
    mergix_test::save_window_picture(w, "pdf_info_boxes.png");

    // Another file while the table is on show: the table lists the new file's boxes, never the old ones.
    prompts->open_answers.push_back({QString::fromStdString(letter)});
    w.PushButton16->click();
    // Checked before the wait: the old rows go as soon as the new file is chosen.
    EXPECT_EQ(w.property_list->rowCount(), 0);
    ASSERT_TRUE(wait(w));
    EXPECT_TRUE(w.property_list->isVisible());
    ASSERT_EQ(w.property_list->rowCount(), 3);
    EXPECT_EQ(row(w.property_list, 1), (QStringList{"Trim Box", "1", "3.18", "3.18", "209.55", "273.05"}));
    // The report is renewed too while the table hides it.
    EXPECT_EQ(w.content->toPlainText(),
              "Page Size : 215.900 x 279.400 mm     Rotation : 0\n\nPage Count : 1");
    w.view_page->click();
    EXPECT_FALSE(w.property_list->isVisible());
    EXPECT_TRUE(w.content->toPlainText().startsWith("Page Size : 215.900"));
    mergix_test::save_window_picture(w, "pdf_info_report.png");
}

TEST_F(InfoWindow, FilesThatCannotBeReadAreReportedAndShowNothing) {
    pdf_info w(settings);
    const std::string good = mergix_test::make_info_pdf("good.pdf", {{{{"/MediaBox", "[0 0 612 792]"}}, 0}});
    // A good file comes first, so that anything left over from it would show after the failure.
    w.action_button->dropped({QString::fromStdString(good)});
    ASSERT_TRUE(wait(w));
    ASSERT_EQ(w.analysis().pc, 1);
    w.view_bbox->click();
    ASSERT_EQ(w.property_list->rowCount(), 2);

    const QString damaged = QString::fromStdString(mergix_test::output_path("damaged.pdf"));
    QFile junk(damaged);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The header is that of a PDF, so the file is told as damaged rather than as not a PDF.
    junk.write("%PDF-1.4 nothing else");
    junk.close();
    w.action_button->dropped({damaged});
    ASSERT_TRUE(wait(w));
    EXPECT_EQ(prompts->messages.value(0), "Unable to read damaged.pdf: the file is damaged.");
    // The failed reading replaces the earlier result, whose page count was 1.
    EXPECT_EQ(w.analysis().pc, 0);
    EXPECT_TRUE(w.content->toPlainText().isEmpty());
    EXPECT_TRUE(w.pdf_file->text().isEmpty());
    EXPECT_EQ(w.property_list->rowCount(), 0);
    // Nothing analysed: "View Page" shows nothing, "Bounding Box" says why it lists nothing.
    w.view_page->click();
    EXPECT_TRUE(w.content->toPlainText().isEmpty());
    w.view_bbox->click();
    // Second in the list, which shows that "View Page" gave no message of its own.
    EXPECT_EQ(prompts->messages.value(1), "No PDF has been analysed yet.");

    // A cancelled "Select" keeps nothing new.
    prompts->open_answers.push_back({});
    w.PushButton16->click();
    EXPECT_TRUE(w.pdf_in().isEmpty());
    // Still the two messages from above: cancelling is not reported.
    EXPECT_EQ(prompts->messages.size(), 2);
}
