// The tool frame's widgets part on a small tool window: controls and drops refused while a job runs and
// back after it, the busy caption, progress and file name on the controls, the job's own message through
// the prompter, a window closed mid-job that asks to stop it (and closes once it has stopped), the count in
// the busy caption where no bar shows it, and the finished PDF handed to the viewer only when the view
// preference is set.
#include "print/frame_fixtures.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"
#include "support/window_click.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/place.h"
#include "ui/common/qt_prompter.h"
#include "ui/common/tool_run.h"
#include "ui/common/tool_window.h"
#include "ui_common_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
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

// A user at the screen while a job runs, looking every 10 ms at the box that is up: once the stop question
// shows, the user leaves it there and lets the job go on to its end (`release`); the first other box is the
// job's message, read (noting whether the question was still on screen) and answered OK; a stop question
// still up after that is answered No when `no_after_message`. The buttons are clicked where they lie on
// screen.
class screen_user {
public:
    screen_user(std::promise<void>& release, const char* question_picture, const char* message_picture,
                bool no_after_message) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [=, this, &release] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            if (box->text() == tool_run::stop_question()) {
                if (!question) {
                    question = box;
                    save(box, question_picture);
                    release.set_value();
                } else if (no_after_message && !told.isEmpty()) {
                    for (QAbstractButton* b : box->buttons()) {
                        if (b->text() == "No") {
                            mergix_test::click_in_window(b);
                        }
                    }
                }
            } else if (told.isEmpty()) {
                told = box->text();
                question_up_with_message = question && question->isVisible();
                save(box, message_picture);
                mergix_test::click_in_window(box->button(QMessageBox::Ok));
            }
        });
        timer_.start();
    }

    void stop() { timer_.stop(); }

    QPointer<QMessageBox> question;
    QString told;
    bool question_up_with_message = true;

private:
    static void save(QWidget* box, const char* picture) {
        if (picture) {
            box->grab().save(QString::fromStdString(mergix_test::output_path(picture)));
        }
    }

    QTimer timer_;
};

} // namespace

TEST_F(ui_common_test, ToolRunRefusesInputWhileAJobRunsAndGivesItBackAfter) {
    small_tool tool(settings);
    tool.window.show();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    QSignalSpy finished(tool.run, &tool_run::finished);
    ASSERT_TRUE(tool.run->start(waiting_job(released)));

    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.action->text() == "Laying out pages."; },
                                mergix_test::hang_limit_ms(0.1)));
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

TEST_F(ui_common_test, ClosingTheWindowDuringAJobAsksToStopIt) {
    const std::string folder = frame_test::fresh_folder("close");
    const QString first = QString::fromStdString(folder + "/a_blank.pdf");
    const QString out = QString::fromStdString(folder + "/report_blank.pdf");
    small_tool tool(settings);
    tool.window.show();
    // A batch: the first file is finished, the second grows a page at a time until the job is stopped.
    job j;
    j.outputs = {first, out};
    j.run = [first, out](job_context& ctx) -> result<QString> {
        for (const QString& file : {first, out}) {
            ctx.set_item(QFileInfo(file).fileName());
            if (auto s = ctx.outputs().start_pdf(ctx.document(), file); !s) {
                return failure(s.message());
            }
            static_cast<void>(ctx.document().append_page());
            while (file == out) {
                if (ctx.cancelled()) {
                    return job_stopped();
                }
                static_cast<void>(ctx.document().append_page());
                QThread::msleep(1);
            }
            if (auto s = ctx.outputs().finish_pdf(ctx.document()); !s) {
                return failure(s.message());
            }
            if (auto s = ctx.finish_item(); !s) {
                return failure(s.message());
            }
        }
        return QStringLiteral("2 files created.");
    };
    ASSERT_TRUE(tool.run->start(j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.file->text() == "report_blank.pdf"; },
                                mergix_test::hang_limit_ms(0.1)));

    // No: the job goes on and the window stays.
    tool.window.windowHandle()->close(); // the close box
    QTest::qWait(50);
    EXPECT_TRUE(tool.window.isVisible());
    EXPECT_TRUE(tool.run->running());
    EXPECT_EQ(prompter->messages, QStringList{tool_run::stop_question()});

    // Yes: the job stops at its next page, tells what stays, and the window closes.
    prompter->yes_no_answers = {true};
    QElapsedTimer clock;
    clock.start();
    tool.window.windowHandle()->close();
    tool.window.reject(); // a second request while the job stops asks nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tool.window.isVisible(); }, mergix_test::hang_limit_ms(0.1)));
    EXPECT_LT(clock.elapsed(), mergix_test::hang_limit_ms(0.1));
    EXPECT_TRUE(tool.window.is_closed());
    EXPECT_EQ(prompter->messages,
              (QStringList{tool_run::stop_question(), tool_run::stop_question(), stopped_message({first})}));
    EXPECT_EQ(frame_test::listing(folder), std::vector<std::string>{"a_blank.pdf"});
    EXPECT_EQ(frame_test::page_count(first.toStdString()), 1);

    // A window with no job closes at once.
    small_tool idle(settings);
    idle.window.show();
    idle.window.windowHandle()->close();
    EXPECT_FALSE(idle.window.isVisible());
    EXPECT_EQ(prompter->messages.size(), 3);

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
        return job_stopped();
    };
    ASSERT_TRUE(doomed->run->start(endless));
    QTest::qWait(20);
    doomed.reset();
    EXPECT_EQ(frame_test::listing(folder), std::vector<std::string>{"a_blank.pdf"});
}

// A job that ends by itself while the stop question is on screen takes the question away: the job's
// message is shown, the window stays open (nobody said Yes to anything), and the next close closes it
// without a question. Through the program's own boxes.
TEST_F(ui_common_test, AStopQuestionWhoseJobHasEndedGoesAway) {
    small_tool tool(settings);
    auto previous = install_prompter(std::make_unique<qt_prompter>());
    tool.window.show();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    job j;
    j.run = [released](job_context& ctx) -> result<QString> {
        ctx.progress(2, 5, QStringLiteral("Laying out pages."));
        released.wait();
        return QStringLiteral("report_blank.pdf file created.");
    };
    ASSERT_TRUE(tool.run->start(j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.action->text() == "Laying out pages."; },
                                mergix_test::hang_limit_ms(0.1)));

    // The user reads the question; the job ends meanwhile. What the boxes on screen show is noted, and
    // a question still up after the job's message is answered No so that the test ends.
    screen_user user(release, "tool_run_stop_question.png", nullptr, true);
    tool.window.windowHandle()->close(); // the close box: returns once the question has gone
    user.stop();
    EXPECT_EQ(user.told, "report_blank.pdf file created.");
    EXPECT_FALSE(user.question_up_with_message);
    EXPECT_TRUE(user.question.isNull() || !user.question->isVisible());
    EXPECT_TRUE(tool.window.isVisible());
    EXPECT_FALSE(tool.window.is_closed());
    EXPECT_FALSE(tool.run->running());
    EXPECT_TRUE(tool.action->isEnabled());
    EXPECT_EQ(tool.action->text(), "Add Blank Pages");
    tool.window.grab().save(QString::fromStdString(mergix_test::output_path("tool_run_after_question.png")));

    tool.window.windowHandle()->close();
    EXPECT_FALSE(tool.window.isVisible());
    EXPECT_TRUE(tool.window.is_closed());
    install_prompter(std::move(previous));
}

// A job whose closing words come as a message it tells (as the page tool tells each file's), told while the
// stop question is on screen: the message waits until the question has gone with the job's end, and never
// opens on top of it.
TEST_F(ui_common_test, AMessageToldWhileTheStopQuestionIsUpComesAfterIt) {
    small_tool tool(settings);
    auto previous = install_prompter(std::make_unique<qt_prompter>());
    tool.window.show();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    job j;
    j.run = [released](job_context& ctx) -> result<QString> {
        ctx.progress(2, 5, QStringLiteral("Splitting pages"));
        released.wait();
        ctx.tell(
            QStringLiteral("in.pdf split and saved as separated PDFs in a folder named 'Pages from in'"));
        return QString();
    };
    ASSERT_TRUE(tool.run->start(j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.action->text() == "Splitting pages"; },
                                mergix_test::hang_limit_ms(0.1)));
    screen_user user(release, nullptr, "tool_run_told_after_question.png", false);
    tool.window.windowHandle()->close();
    user.stop();
    EXPECT_EQ(user.told, "in.pdf split and saved as separated PDFs in a folder named 'Pages from in'");
    EXPECT_FALSE(user.question_up_with_message);
    EXPECT_FALSE(tool.run->running());
    EXPECT_TRUE(tool.window.isVisible());
    tool.window.windowHandle()->close();
    install_prompter(std::move(previous));
}

// The same through the scripted prompter, with a user who answers Yes only after the job has ended: the
// answer comes to a question already taken away, and the window stays.
TEST_F(ui_common_test, AnAnswerToAWithdrawnStopQuestionDoesNothing) {
    struct slow_user : scripted_prompter {
        tool_run* run = nullptr;
        bool ask_yes_no(const QString& text) override {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !run->running() && withdrawn > 0; },
                                        mergix_test::hang_limit_ms(0.1)));
            return scripted_prompter::ask_yes_no(text);
        }
    };
    small_tool tool(settings);
    auto user = std::make_unique<slow_user>();
    user->run = tool.run;
    user->yes_no_answers = {true};
    slow_user* answers = user.get();
    auto previous = install_prompter(std::move(user));
    tool.window.show();
    std::promise<void> release;
    ASSERT_TRUE(tool.run->start(waiting_job(release.get_future().share())));
    QTimer::singleShot(20, [&] { release.set_value(); });
    tool.window.windowHandle()->close();
    EXPECT_TRUE(tool.window.isVisible());
    EXPECT_FALSE(tool.window.is_closed());
    EXPECT_EQ(answers->withdrawn, 1);
    // (The scripted user notes the question when it answers it.)
    EXPECT_EQ(answers->messages, (QStringList{"Reading report.pdf", "report_blank.pdf file created.",
                                              tool_run::stop_question()}));
    // The window's next job runs and ends as any other.
    std::promise<void> second;
    second.set_value();
    QSignalSpy finished(tool.run, &tool_run::finished);
    ASSERT_TRUE(tool.run->start(waiting_job(second.get_future().share())));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(tool.window.isVisible());
    install_prompter(std::move(previous));
}

// Where no bar shows how far a job has come, the busy caption counts: steps without an end, or a tool
// without a bar. A count past what a bar holds is shown in thousandths.
TEST_F(ui_common_test, TheBusyCaptionCountsWhereNoBarDoes) {
    small_tool tool(settings);
    tool_window bare(settings);
    auto* photos = place(new QPushButton("SAVE ALL", &bare), 20, 20, 200, 30);
    tool_run* bare_run = new tool_run(bare, {.action = photos, .inputs = {}});
    const struct {
        bool bar;
        long long done;
        long long total;
        QString busy;    // what the job reports
        QString caption; // what the button shows
        int value;       // of the bar, -1: hidden
        int maximum;
    } cases[] = {
        {true, 3, 8, "Laying out pages.", "Laying out pages.", 3, 8},
        {true, 40960, 0, "Writing data.", "Writing data. 40960", -1, 0},
        {true, 500000000000, 1000000000000, "Writing data.", "Writing data.", 500, 1000},
        {false, 2, 5, "Saving photos.", "Saving photos. 2 of 5", -1, 0},
        {false, 0, 0, "Reading PDF", "Reading PDF", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        std::promise<void> release;
        job j;
        j.run = [&c, done = release.get_future().share()](job_context& ctx) -> result<QString> {
            ctx.progress(c.done, c.total, c.busy);
            done.wait();
            return QString();
        };
        tool_run* run = c.bar ? tool.run : bare_run;
        QAbstractButton* button = c.bar ? static_cast<QAbstractButton*>(tool.action) : photos;
        QSignalSpy finished(run, &tool_run::finished);
        ASSERT_TRUE(run->start(j));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return button->text() == c.caption; }, mergix_test::hang_limit_ms(0.1)))
            << button->text().toStdString();
        if (c.bar) {
            EXPECT_EQ(tool.progress->isVisibleTo(&tool.window), c.value >= 0);
            if (c.value >= 0) {
                EXPECT_EQ(tool.progress->value(), c.value);
                EXPECT_EQ(tool.progress->maximum(), c.maximum);
            }
        }
        release.set_value();
        ASSERT_TRUE(finished.wait(10000));
    }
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
