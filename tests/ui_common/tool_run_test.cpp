// The tool frame's widgets part on a small tool window: controls and drops refused while a job runs and
// back after it, the busy caption, progress and file name on the controls, the job's own message through
// the prompter, a window that will not close mid-job, and the finished PDF handed to the viewer only when
// the view preference is set.
#include "print/frame_fixtures.h"
#include "support/test_paths.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"
#include "ui/common/tool_window.h"
#include "ui_common_fixture.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <future>
#include <memory>

using namespace mergix;
using mergix_test::ui_common_test;

namespace {

// A tool window as the tools build theirs: an action button that takes dropped PDFs, a list button, a
// file-name field and a progress bar.
struct small_tool {
    tool_window window;
    drop_button* action;
    QPushButton* remove;
    QLineEdit* file;
    QProgressBar* progress;
    tool_run* run;
    QStringList dropped;

    explicit small_tool(program_settings& settings) : window(settings) {
        window.setFixedSize(420, 160);
        window.setWindowTitle("Blank Pages");
        action = place(new drop_button("Add Blank Pages", &window), 20, 20, 380, 60);
        action->dropped = [this](const QStringList& files) { dropped << files; };
        progress = place(new QProgressBar(action), 20, 46, 340, 10);
        progress->hide();
        remove = place(new QPushButton("-", &window), 20, 100, 40, 24);
        file = place(new QLineEdit(&window), 80, 100, 320, 24);
        run =
            new tool_run(window, {.action = action, .progress = progress, .item = file, .inputs = {remove}});
    }
};

// Drops `file` on `target` as the desktop would; true when the drop was taken.
bool drop(QWidget* target, const QString& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return enter.isAccepted() && dropped.isAccepted();
}

// A job that says where it is and then waits for `release`.
job waiting_job(std::shared_future<void> release, const QString& message = "report_blank.pdf file created.") {
    job j;
    j.run = [release, message](job_context& ctx) -> result<QString> {
        ctx.set_item(QStringLiteral("report.pdf"));
        ctx.tell(QStringLiteral("Reading report.pdf"));
        ctx.progress(2, 5, QStringLiteral("Laying out pages."));
        release.wait();
        return message;
    };
    return j;
}

} // namespace

TEST_F(ui_common_test, ToolRunRefusesInputWhileAJobRunsAndGivesItBackAfter) {
    small_tool tool(settings);
    tool.window.show();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    QSignalSpy finished(tool.run, &tool_run::finished);
    ASSERT_TRUE(tool.run->start(waiting_job(released)));

    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.action->text() == "Laying out pages."; }, 5000));
    EXPECT_FALSE(tool.action->isEnabled());
    EXPECT_FALSE(tool.remove->isEnabled());
    EXPECT_TRUE(tool.progress->isVisible());
    EXPECT_EQ(tool.progress->value(), 2);
    EXPECT_EQ(tool.progress->maximum(), 5);
    EXPECT_EQ(tool.file->text(), "report.pdf");
    EXPECT_FALSE(drop(tool.action, "/tmp/other.pdf"));
    EXPECT_TRUE(tool.dropped.isEmpty());
    EXPECT_FALSE(tool.run->start(waiting_job(released)));
    EXPECT_EQ(prompter->messages, QStringList{"Reading report.pdf"}); // told while the job waited
    tool.window.grab().save(QString::fromStdString(mergix_test::output_path("tool_run_busy.png")));

    release.set_value();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(tool.action->isEnabled());
    EXPECT_TRUE(tool.remove->isEnabled());
    EXPECT_EQ(tool.action->text(), "Add Blank Pages");
    EXPECT_FALSE(tool.progress->isVisible());
    EXPECT_EQ(tool.progress->value(), 0);
    EXPECT_TRUE(tool.file->text().isEmpty());
    EXPECT_EQ(prompter->messages, (QStringList{"Reading report.pdf", "report_blank.pdf file created."}));
    EXPECT_TRUE(drop(tool.action, "/tmp/other.pdf"));
    EXPECT_EQ(tool.dropped, QStringList{"/tmp/other.pdf"});
}

TEST_F(ui_common_test, ToolRunKeepsTheWindowOpenWhileAJobRuns) {
    const std::string folder = frame_test::fresh_folder("close");
    const QString out = QString::fromStdString(folder + "/report_blank.pdf");
    std::promise<void> release;
    small_tool tool(settings);
    QSignalSpy finished(tool.run, &tool_run::finished);
    job j = waiting_job(release.get_future().share());
    j.run = [inner = j.run, out](job_context& ctx) -> result<QString> {
        if (auto s = ctx.outputs().start_pdf(ctx.document(), out); !s) {
            return failure(s.message());
        }
        static_cast<void>(ctx.document().append_page());
        return inner(ctx); // ends without finishing the PDF: nothing may remain of it
    };
    ASSERT_TRUE(tool.run->start(j));
    tool.window.reject();
    EXPECT_FALSE(tool.window.close());
    EXPECT_FALSE(tool.window.is_closed());
    EXPECT_EQ(prompter->messages.count("The job is still running. Please wait until it has finished."), 2);

    release.set_value();
    ASSERT_TRUE(finished.wait(10000));
    tool.window.reject();
    EXPECT_TRUE(tool.window.is_closed());
    EXPECT_TRUE(frame_test::listing(folder).empty());

    // A window destroyed mid-job (the program ends) stops the job and leaves no file behind.
    auto doomed = std::make_unique<small_tool>(settings);
    job endless;
    endless.run = [out](job_context& ctx) -> result<QString> {
        if (auto s = ctx.outputs().start_pdf(ctx.document(), out); !s) {
            return failure(s.message());
        }
        while (!ctx.cancelled()) {
            static_cast<void>(ctx.document().append_page());
            QThread::msleep(1);
        }
        return failure(QStringLiteral("Stopped."));
    };
    ASSERT_TRUE(doomed->run->start(endless));
    QTest::qWait(20);
    doomed.reset();
    EXPECT_TRUE(frame_test::listing(folder).empty());
}

TEST_F(ui_common_test, ToolRunOpensTheLastPdfOnlyWhenViewVorozadIsSet) {
    const std::string folder = frame_test::fresh_folder("view");
    const QString a = QString::fromStdString(folder + "/a_ups.pdf");
    const QString b = QString::fromStdString(folder + "/b_ups.pdf");
    const QString list = QString::fromStdString(folder + "/index.txt");
    QStringList opened;
    const output_viewer previous = install_output_viewer([&](const QString& file) {
        opened << file;
        EXPECT_FALSE(prompter->messages.isEmpty()); // after the job's message
    });
    const struct {
        bool view;
        bool fails;
        QStringList expected;
    } cases[] = {
        {false, false, {}},
        {true, false, {b}},
        {true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view ? "view" : "no view") + (c.fails ? ", fails" : ""));
        opened.clear();
        prompter->messages.clear();
        settings.view_vorozad = c.view;
        small_tool tool(settings);
        QSignalSpy finished(tool.run, &tool_run::finished);
        job j;
        j.outputs = {a, b, list};
        j.run = [&c, a, b, list](job_context& ctx) -> result<QString> {
            for (const QString& out : {a, b}) {
                if (auto s = ctx.outputs().start_pdf(ctx.document(), out); !s) {
                    return failure(s.message());
                }
                static_cast<void>(ctx.document().append_page());
                if (auto s = ctx.outputs().finish_pdf(ctx.document()); !s) {
                    return failure(s.message());
                }
                if (auto s = ctx.finish_item(); !s) {
                    return failure(s.message());
                }
            }
            if (auto s = ctx.outputs().write_file(list, "a_ups.pdf\nb_ups.pdf\n"); !s) {
                return failure(s.message());
            }
            return c.fails ? result<QString>(failure(QStringLiteral("Sheet size is small.")))
                           : result<QString>(QStringLiteral("2 files vorozad."));
        };
        ASSERT_TRUE(tool.run->start(j));
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(prompter->messages, QStringList{c.fails ? "Sheet size is small." : "2 files vorozad."});
        EXPECT_EQ(opened, c.expected);
    }
    install_output_viewer(previous);
}
