// The page canvas: a page rendered behind it and painted fitted to the canvas, the newest page asked for
// shown, a failed render leaving the picture, presses passed on to the window, and the frame lines.
#include "print/view_pdf_fixture.h"
#include "support/test_paths.h"
#include "support/wait_for_picture.h"
#include "ui/common/pdf_canvas_widget.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;
using namespace mergix_test;

namespace {

// The window under the canvas: counts the presses that reach it.
class press_counter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// Two pages: Letter with the black square near its lower-left corner, and a slow square page.
QString two_pages() {
    static const std::string path =
        make_view_pdf("canvas.pdf", {{letter}, {"[0 0 1400 1400]", nullptr, 0, slow_content(1400, 600)}});
    return QString::fromStdString(path);
}

} // namespace

TEST(PdfCanvas, ShowsThePageFittedAndPassesPressesOn) {
    press_counter window;
    preview_view view;
    pdf_canvas_widget canvas(view, &window);
    std::vector<QPoint> clicks;
    canvas.clicked = [&clicks](int x, int y) { clicks.emplace_back(x, y); };

    QSignalSpy opened(&canvas, &pdf_canvas_widget::document_opened);
    canvas.open_document(two_pages());
    EXPECT_TRUE(canvas.rendering());
    ASSERT_TRUE(wait_for_picture(&canvas));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).value(0).toInt(), 2);
    canvas.request_page(1, 72);
    EXPECT_TRUE(canvas.rendering());
    ASSERT_TRUE(wait_for_picture(&canvas));
    ASSERT_EQ(canvas.picture().size(), QSize(612, 792));
    EXPECT_EQ(canvas.picture_page(), 1);
    EXPECT_EQ(canvas.picture_resolution(), 72);
    view.fit(612, 792);
    canvas.setFixedSize(view.canvas_size());
    EXPECT_EQ(canvas.size(), QSize(320, 414));
    window.resize(340, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The square 40...90 pt from the page's left and bottom edges, scaled by 320 / 612; white elsewhere.
    const QImage shown = canvas.grab().toImage();
    EXPECT_TRUE(shown.save(QString::fromStdString(output_path("pdf_canvas.png"))));
    EXPECT_LT(qGray(shown.pixel(34, 380)), 64);
    EXPECT_EQ(qGray(shown.pixel(160, 100)), 255);
    EXPECT_EQ(qGray(shown.pixel(0, 200)), 0); // the outline

    // Zoomed 200 % and scrolled to the lower-left corner: the square twice as large.
    EXPECT_EQ(view.set_zoom(200), QSize(153, 198));
    view.scroll(-153, 198);
    const QImage zoomed = canvas.grab().toImage();
    EXPECT_LT(qGray(zoomed.pixel(68, 346)), 64);
    EXPECT_EQ(qGray(zoomed.pixel(30, 346)), 255);
    EXPECT_EQ(qGray(zoomed.pixel(110, 346)), 255);

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(clicks, std::vector<QPoint>{QPoint(30, 40)});
    EXPECT_EQ(window.presses, 1);
}

TEST(PdfCanvas, ShowsTheNewestPageAndKeepsItsPictureOnFailure) {
    preview_view view;
    pdf_canvas_widget canvas(view);
    QSignalSpy ready(&canvas, &pdf_canvas_widget::picture_ready);
    QSignalSpy failed(&canvas, &pdf_canvas_widget::render_failed);

    canvas.open_document(two_pages());
    ASSERT_TRUE(wait_for_picture(&canvas));
    canvas.request_page(2, 150);
    QTest::qWait(50);
    canvas.request_page(1, 72);
    ASSERT_TRUE(wait_for_picture(&canvas));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(canvas.picture_page(), 1);
    EXPECT_EQ(canvas.picture().size(), QSize(612, 792));

    const QString junk = QString::fromStdString(output_path("page_view/junk.pdf"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no PDF");
    file.close();
    // A file that cannot be read: its message, and the file open before goes on rendering.
    QSignalSpy open_failed(&canvas, &pdf_canvas_widget::open_failed);
    canvas.open_document(junk);
    ASSERT_TRUE(wait_for_picture(&canvas));
    ASSERT_EQ(open_failed.count(), 1);
    EXPECT_EQ(open_failed.at(0).value(0).toString(), "junk.pdf is not a PDF file.");
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(canvas.picture_page(), 1);
    EXPECT_EQ(canvas.picture().size(), QSize(612, 792));
    canvas.request_page(2, 18);
    ASSERT_TRUE(wait_for_picture(&canvas));
    EXPECT_EQ(canvas.picture_page(), 2);
    EXPECT_EQ(failed.count(), 0);
}

TEST(PdfCanvas, FrameLinesOnTheCanvasEdges) {
    QWidget area;
    std::array<preview_line*, 4> frame{};
    for (int i = 0; i < 4; ++i) {
        frame[i] = new preview_line(i, &area);
        EXPECT_TRUE(frame[i]->isHidden());
    }
    place_frame(frame, QRect(0, 0, 320, 452));
    EXPECT_EQ(frame[0]->geometry(), QRect(0, 0, 1, 451));
    EXPECT_EQ(frame[1]->geometry(), QRect(0, 451, 319, 1));
    EXPECT_EQ(frame[2]->geometry(), QRect(319, 0, 1, 451));
    EXPECT_EQ(frame[3]->geometry(), QRect(0, 0, 319, 1));
    EXPECT_EQ(frame[3]->index(), 3);
    EXPECT_FALSE(frame[2]->isHidden());
}
