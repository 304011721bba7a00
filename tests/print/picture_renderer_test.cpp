// Pages rendered behind the window: the picture arrives by a signal while the event loop goes on, only the
// newest request is answered, and a file that cannot be read gives its message and no picture.
#include "pdf/pdf_tools.h"
#include "print/picture_renderer.h"
#include "print/view_pdf_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace mergix;
using namespace mergix_test;

namespace {

// Page 1 takes poppler most of a second at 150 dpi; pages 2 and 3 are quick.
QString slow_pdf() {
    static const std::string path = make_view_pdf(
        "slow.pdf", {{"[0 0 1400 1400]", nullptr, 0, slow_content(1400, 600)}, {a4}, {letter, nullptr, 90}});
    return QString::fromStdString(path);
}

} // namespace

TEST(PictureRenderer, APictureArrivesWhileTheEventLoopRuns) {
    picture_renderer renderer;
    int ticks = 0, ticks_at_arrival = -1;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    QObject::connect(&renderer, &picture_renderer::picture_ready, [&] { ticks_at_arrival = ticks; });
    QSignalSpy ready(&renderer, &picture_renderer::picture_ready);
    QSignalSpy failed(&renderer, &picture_renderer::render_failed);
    timer.start();

    QSignalSpy opened(&renderer, &picture_renderer::document_opened);
    renderer.open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));
    EXPECT_EQ(opened.at(0).value(0).toInt(), 3);
    QElapsedTimer clock;
    clock.start();
    renderer.request(1, 150);
    const qint64 asked = clock.elapsed();
    EXPECT_TRUE(renderer.busy());
    ASSERT_TRUE(ready.wait(120000));
    const qint64 arrived = clock.elapsed();

    // The request came back at once; the timer kept firing while the page rendered.
    EXPECT_LT(asked, arrived);
    EXPECT_GE(ticks_at_arrival, 1) << "rendered in " << arrived << " ms";
    EXPECT_FALSE(renderer.busy());
    EXPECT_EQ(failed.count(), 0);
    const page_picture& picture = renderer.picture();
    EXPECT_EQ(picture.page, 1);
    EXPECT_EQ(picture.res, 150);
    EXPECT_EQ(picture.image.size(), QSize(2916, 2916)); // trunc(150 / 72 x 1400)
}

TEST(PictureRenderer, TheNewestRequestWins) {
    picture_renderer renderer;
    QSignalSpy ready(&renderer, &picture_renderer::picture_ready);
    QSignalSpy opened(&renderer, &picture_renderer::document_opened);
    renderer.open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));

    // The slow page first, then, while it renders, two quick ones at once: only the last asked is shown,
    // and the slow page's picture, finished later, is dropped.
    renderer.request(1, 150);
    QTest::qWait(50);
    renderer.request(2, 72);
    renderer.request(3, 150);
    ASSERT_TRUE(ready.wait(120000));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(renderer.picture().page, 3);
    EXPECT_EQ(renderer.picture().image.size(), QSize(1650, 1275)); // Letter turned, at 150 dpi

    // A page asked and then the document let go: nothing arrives.
    renderer.request(1, 150);
    renderer.close_document();
    EXPECT_FALSE(renderer.busy());
    renderer.open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));
    renderer.request(2, 72);
    ASSERT_TRUE(ready.wait(120000));
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(renderer.picture().page, 2);
    EXPECT_EQ(renderer.picture().image.size(), QSize(595, 841));
}

TEST(PictureRenderer, AFileThatCannotBeReadGivesItsMessage) {
    const QString junk = QString::fromStdString(output_path("page_view/junk.pdf"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 nothing else");
    file.close();

    picture_renderer renderer;
    QSignalSpy ready(&renderer, &picture_renderer::picture_ready);
    QSignalSpy opened(&renderer, &picture_renderer::document_opened);
    QSignalSpy open_failed(&renderer, &picture_renderer::open_failed);
    QSignalSpy failed(&renderer, &picture_renderer::render_failed);
    struct Case {
        QString path;
        const char* message;
    };
    // Each cause in the words every tool uses for its input.
    const std::string empty = output_path("page_view/empty.pdf");
    pdftest::write_raw_pdf(empty,
                           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const std::string locked = output_path("page_view/locked.pdf");
    const std::string plain = pdftest::labels_pdf("plain.pdf", 1);
    ASSERT_EQ(std::system(("qpdf --encrypt secret owner 256 -- " + pdftest::quoted(plain) + " " +
                           pdftest::quoted(locked))
                              .c_str()),
              0);
    for (const Case& c : {Case{junk, "Unable to read junk.pdf: the file is damaged."},
                          Case{"/nonexistent/gone.pdf", "PDF gone.pdf not found"},
                          Case{QString::fromStdString(empty), "empty.pdf has no pages."},
                          Case{QString::fromStdString(locked), "locked.pdf is protected by a password."}}) {
        renderer.open_document(c.path);
        EXPECT_TRUE(renderer.busy());
        ASSERT_TRUE(open_failed.wait(30000)) << c.message;
        EXPECT_EQ(open_failed.takeLast().value(0).toString(), c.message);
        EXPECT_FALSE(renderer.busy());
    }
    // No file open: a page asked for says so.
    renderer.request(1, 150);
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(failed.takeLast().value(0).toString(), "No PDF is loaded.");
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(renderer.picture().image.isNull());
    EXPECT_EQ(renderer.picture().page, 0);
}

// A window closed while its page renders closes at once: the page ends on the render thread, unanswered.
TEST(PictureRenderer, ARendererLetGoWaitsForNoPage) {
    auto* renderer = new picture_renderer;
    QSignalSpy opened(renderer, &picture_renderer::document_opened);
    QSignalSpy ready(renderer, &picture_renderer::picture_ready);
    renderer->open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));
    QElapsedTimer clock;
    clock.start();
    renderer->request(1, 150);
    ASSERT_TRUE(ready.wait(120000));
    const qint64 render_ms = clock.elapsed();

    renderer->request(1, 150);
    QTest::qWait(20);
    clock.restart();
    delete renderer;
    const qint64 let_go_ms = clock.elapsed();
    EXPECT_LT(let_go_ms * 4, render_ms) << "a page renders in " << render_ms << " ms";
    QTest::qWait(static_cast<int>(render_ms) + 200); // the thread ends and goes
}

// The body of the test below, run as a program of its own: a window closed while its page renders, and the
// program ending at once after it.
TEST(PictureRenderer, EndingBody) {
    if (qEnvironmentVariableIsEmpty("MERGIX_ENDING_BODY"))
        GTEST_SKIP() << "run by ProgramEndsAfterALetGoPage";
    auto* renderer = new picture_renderer;
    QSignalSpy opened(renderer, &picture_renderer::document_opened);
    renderer->open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));
    renderer->request(1, 300); // four times the pixels of the page the test below times
    QTest::qWait(20);
    delete renderer;
}

// A program that ends while a page still renders for a window that has closed waits for the page and its
// document to go before the libraries they use go at exit: a document let go after them crashed the program
// on its way out.
TEST(PictureRenderer, ProgramEndsAfterALetGoPage) {
    picture_renderer renderer;
    QSignalSpy opened(&renderer, &picture_renderer::document_opened);
    QSignalSpy ready(&renderer, &picture_renderer::picture_ready);
    renderer.open_document(slow_pdf());
    ASSERT_TRUE(opened.wait(60000));
    QElapsedTimer clock;
    clock.start();
    renderer.request(1, 150);
    ASSERT_TRUE(ready.wait(120000));
    const qint64 render_ms = clock.elapsed();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MERGIX_ENDING_BODY", "1");
    child.setProcessEnvironment(env);
    clock.restart();
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PictureRenderer.EndingBody"});
    ASSERT_TRUE(child.waitForFinished(180000));
    const qint64 child_ms = clock.elapsed();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_GT(child_ms, render_ms) << "the child ended before its page could have rendered";
}
