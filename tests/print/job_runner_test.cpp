// The job runner: one job at a time on a worker thread, progress that reaches the window thread and its end,
// the job's own result, questions answered on the window thread, and a failed job that leaves nothing of
// the batch item it failed on.
#include "pdf/pdf_tools.h"
#include "print/frame_fixtures.h"
#include "print/job_runner.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace mergix;
using frame_test::listing;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A job that copies each input's pages into "<name>_copy.pdf" beside it, reporting a step per page, and
// then fails or throws at the start of input `fail_at` (0: never) after beginning its output.
job copy_job(const QStringList& inputs, int fail_at = 0, bool by_throw = false) {
    job j;
    j.inputs = inputs;
    for (const QString& in : inputs) {
        j.outputs << QString(in).replace(".pdf", "_copy.pdf");
    }
    j.run = [inputs, outs = j.outputs, fail_at, by_throw](job_context& ctx) -> result<QString> {
        for (int i = 0; i < inputs.size(); ++i) {
            ctx.set_item(QFileInfo(inputs[i]).fileName());
            const auto in = ctx.open_input(inputs[i]);
            if (!in) {
                return failure(in.message());
            }
            if (auto s = ctx.outputs().start_pdf(ctx.document(), outs[i]); !s) {
                return failure(s.message());
            }
            if (auto s = ctx.outputs().write_file(outs[i] + ".txt", "page list"); !s) {
                return failure(s.message());
            }
            static_cast<void>(ctx.outputs().begin(outs[i] + ".log")); // begun, never finished
            for (int page = 1; page <= in->pages; ++page) {
                if (!ctx.document().import_pdf_page(page).ok()) {
                    return failure(QStringLiteral("import"));
                }
                ctx.progress(page, in->pages, QStringLiteral("Combining PDFs"));
            }
            if (i + 1 == fail_at) {
                if (by_throw) {
                    throw std::runtime_error("out of paper");
                }
                return failure(QStringLiteral("Unable to combine PDFs"));
            }
            if (auto s = ctx.outputs().finish_pdf(ctx.document()); !s) {
                return failure(s.message());
            }
            static_cast<void>(ctx.document().close_import_file(in->file));
            if (auto s = ctx.finish_item(); !s) {
                return failure(s.message());
            }
        }
        return QString::number(inputs.size()) + QStringLiteral(" PDFs combined");
    };
    return j;
}

// A job that waits until `release` is set, reporting where it is first.
job waiting_job(std::shared_future<void> release) {
    job j;
    j.run = [release](job_context& ctx) -> result<QString> {
        ctx.progress(1, 4, QStringLiteral("Laying out pages."));
        release.wait();
        return QStringLiteral("waited");
    };
    return j;
}

} // namespace

TEST(JobRunner, ASecondStartIsRefusedWhileAJobRuns) {
    job_runner runner;
    std::promise<void> release;
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(runner.start(waiting_job(release.get_future().share())));
    EXPECT_TRUE(runner.running());
    bool second_ran = false;
    job second;
    second.run = [&](job_context&) -> result<QString> {
        second_ran = true;
        return QString();
    };
    EXPECT_FALSE(runner.start(second));
    release.set_value();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(second_ran);
    EXPECT_EQ(finished.at(0).at(0).value<job_result>().message, "waited");

    // Once it has ended the next job starts.
    ASSERT_TRUE(runner.start(second));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(second_ran);
}

TEST(JobRunner, ProgressReachesItsEndAndTheResultIsTheJobsOwn) {
    const std::string folder = frame_test::fresh_folder("copies");
    const QStringList inputs = {q(folder + "/a.pdf"), q(folder + "/b.pdf")};
    frame_test::make_pdf(inputs[0].toStdString(), 3);
    frame_test::make_pdf(inputs[1].toStdString(), 5);
    const QStringList outputs = {q(folder + "/a_copy.pdf.txt"), q(folder + "/a_copy.pdf"),
                                 q(folder + "/b_copy.pdf.txt"), q(folder + "/b_copy.pdf")};

    // On the worker thread: the progress arrives on this thread and ends at the last page of the last file.
    job_runner runner;
    std::vector<job_progress> seen;
    bool on_this_thread = true;
    QObject::connect(&runner, &job_runner::progressed, [&](const job_progress& p) {
        seen.push_back(p);
        on_this_thread = on_this_thread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(runner.start(copy_job(inputs)));
    ASSERT_TRUE(finished.wait(10000));
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.message, "2 PDFs combined");
    EXPECT_EQ(r.outputs, outputs);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(on_this_thread);
    EXPECT_EQ(seen.back().done, 5);
    EXPECT_EQ(seen.back().total, 5);
    EXPECT_EQ(seen.back().caption, "Combining PDFs");
    EXPECT_EQ(seen.back().item, "b.pdf");
    for (const char* out : {"a_copy.pdf", "b_copy.pdf"}) {
        EXPECT_TRUE(pdftest::qpdf_clean(folder + "/" + out));
    }
    EXPECT_EQ(frame_test::page_count(folder + "/b_copy.pdf"), 5);
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"a.pdf", "a_copy.pdf", "a_copy.pdf.txt", "b.pdf",
                                                         "b_copy.pdf", "b_copy.pdf.txt"}));

    // On the calling thread the same job reports every step, in order, and ends alike.
    std::vector<int> steps;
    job_handlers handlers;
    handlers.progress = [&](const job_progress& p) {
        if (p.total > 0) {
            steps.push_back(p.done);
        }
    };
    const job_result again = run_job(copy_job(inputs), handlers);
    EXPECT_EQ(again.message, r.message);
    EXPECT_EQ(again.outputs, outputs);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 1, 2, 3, 4, 5}));
}

TEST(JobRunner, AFailedJobLeavesNothingOfTheItemItFailedOn) {
    for (const bool by_throw : {false, true}) {
        SCOPED_TRACE(by_throw ? "throws" : "fails");
        const std::string folder = frame_test::fresh_folder(by_throw ? "throws" : "fails");
        const QStringList inputs = {q(folder + "/a.pdf"), q(folder + "/b.pdf"), q(folder + "/c.pdf")};
        for (const QString& in : inputs) {
            frame_test::make_pdf(in.toStdString(), 2);
        }
        frame_test::write_text_file(folder + "/b_copy.pdf", "an older b_copy.pdf");

        job_runner runner;
        QSignalSpy finished(&runner, &job_runner::finished);
        ASSERT_TRUE(runner.start(copy_job(inputs, 2, by_throw)));
        ASSERT_TRUE(finished.wait(10000));
        const auto r = finished.at(0).at(0).value<job_result>();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, by_throw ? "The job stopped: out of paper" : "Unable to combine PDFs");
        // The first item is finished; nothing of the second remains, not even the file it completed.
        EXPECT_EQ(r.outputs, (QStringList{q(folder + "/a_copy.pdf.txt"), q(folder + "/a_copy.pdf")}));
        EXPECT_EQ(listing(folder), (std::vector<std::string>{"a.pdf", "a_copy.pdf", "a_copy.pdf.txt", "b.pdf",
                                                             "b_copy.pdf", "c.pdf"}));
        EXPECT_EQ(frame_test::read_all(folder + "/b_copy.pdf"), "an older b_copy.pdf");
    }
}

// A job that runs out of memory says so in the frame's words, naming its output, and leaves nothing of it;
// the program goes on. Run under a real limit of the address space, in a child process.
TEST(JobRunner, AJobOutOfMemorySaysSoAndLeavesNothing) {
    const std::string folder = frame_test::fresh_folder("memory");
    const QString output = q(folder + "/codes.txt");
    job j;
    j.outputs = {output};
    j.run = [output](job_context& ctx) -> result<QString> {
        if (auto w = ctx.outputs().write_file(output, "the first codes"); !w) {
            return failure(w.message());
        }
        std::vector<std::vector<char>> held;
        for (;;) {
            held.emplace_back(std::size_t{64} << 20, 'x');
        }
    };
    const int code = mergix_test::in_child_with_memory_limit(std::uint64_t{256} << 20, [&] {
        const job_result r = run_job(j);
        if (r.ok || r.message !=
                        "The job stopped: there is not enough memory to write codes.txt. Nothing of what "
                        "it had not finished was kept.") {
            std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
            return 1;
        }
        // What the job held is given back: the program can take as much again.
        std::vector<char> again(std::size_t{128} << 20, 'y');
        return again.back() == 'y' && r.outputs.isEmpty() ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listing(folder), std::vector<std::string>{});
}

// A thread that cannot start because the address space holds no room for its stack is memory that ran out,
// told as such, not as the system's "Resource temporarily unavailable".
TEST(JobRunner, AThreadThatCannotStartIsToldAsMemory) {
    const std::string folder = frame_test::fresh_folder("no_thread");
    const QString output = q(folder + "/codes.txt");
    job j;
    j.outputs = {output};
    j.run = [output](job_context& ctx) -> result<QString> {
        if (auto w = ctx.outputs().write_file(output, "the first codes"); !w) {
            return failure(w.message());
        }
        // Threads that stay until the job ends, so that each new one needs a stack of its own (an ended
        // thread's stack is taken again); the last one finds no room.
        struct waiting_threads {
            std::promise<void> ending;
            std::shared_future<void> end = ending.get_future().share();
            std::vector<std::thread> threads;
            ~waiting_threads() {
                ending.set_value();
                for (std::thread& t : threads) {
                    t.join();
                }
            }
        } helpers;
        for (int i = 0; i < 1000; ++i) {
            helpers.threads.emplace_back([end = helpers.end] { end.wait(); });
        }
        return QStringLiteral("done");
    };
    // Room for the job's few allocations, not for a thread's stack of 8 MB.
    const int code = mergix_test::in_child_with_memory_limit(std::uint64_t{2} << 20, [&] {
        const job_result r = run_job(j);
        if (r.ok || r.message != "The job stopped: there is not enough memory to write codes.txt. Nothing of "
                                 "what it had not finished was kept.") {
            std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listing(folder), std::vector<std::string>{});
}

TEST(JobRunner, QuestionsAndMessagesAreAnsweredOnTheWindowThread) {
    job_runner runner;
    QStringList shown;
    bool on_this_thread = true;
    const auto here = [&] {
        on_this_thread = on_this_thread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    runner.ask_yes_no = [&](const QString& question) {
        here();
        shown << question;
        return true;
    };
    runner.tell = [&](const QString& message) {
        here();
        shown << message;
    };
    job j;
    j.run = [](job_context& ctx) -> result<QString> {
        ctx.tell(QStringLiteral("a.pdf created with even pages."));
        const bool repeat = ctx.ask_yes_no(QStringLiteral("Uneven page count. Repeat pages ?"));
        ctx.tell(QStringLiteral("b.pdf created with even pages."));
        return repeat ? QStringLiteral("repeated") : QStringLiteral("not repeated");
    };
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(runner.start(j));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).value<job_result>().message, "repeated");
    EXPECT_EQ(shown, (QStringList{"a.pdf created with even pages.", "Uneven page count. Repeat pages ?",
                                  "b.pdf created with even pages."}));
    EXPECT_TRUE(on_this_thread);

    // Without an answer, and in a synchronous run without handlers, the answer is No.
    EXPECT_EQ(run_job(j).message, "not repeated");
}

TEST(JobRunner, AStoppedBatchKeepsTheItemsItFinishedAndNamesThem) {
    const std::string folder = frame_test::fresh_folder("stopped");
    const QStringList inputs = {q(folder + "/a.pdf"), q(folder + "/b.pdf")};
    for (const QString& in : inputs) {
        frame_test::make_pdf(in.toStdString(), 2);
    }
    job j = copy_job(inputs);
    // The second item waits for the stop with its output begun; then nothing more reaches the user.
    j.run = [inputs, outs = j.outputs](job_context& ctx) -> result<QString> {
        for (int i = 0; i < inputs.size(); ++i) {
            ctx.set_item(QFileInfo(inputs[i]).fileName());
            if (!ctx.open_input(inputs[i])) {
                return failure(QStringLiteral("open"));
            }
            if (auto s = ctx.outputs().start_pdf(ctx.document(), outs[i]); !s) {
                return failure(s.message());
            }
            static_cast<void>(ctx.document().import_pdf_page(1));
            while (i == 1 && !ctx.cancelled()) {
                QThread::msleep(1);
            }
            if (ctx.cancelled()) {
                ctx.tell(QStringLiteral("b.pdf: Unable to combine PDFs"));
                if (ctx.ask_yes_no(QStringLiteral("Go on ?"))) {
                    return QStringLiteral("went on");
                }
                return job_stopped();
            }
            if (auto s = ctx.outputs().finish_pdf(ctx.document()); !s) {
                return failure(s.message());
            }
            if (auto s = ctx.finish_item(); !s) {
                return failure(s.message());
            }
        }
        return QStringLiteral("2 PDFs combined");
    };
    job_runner runner;
    QStringList asked;
    runner.ask_yes_no = [&asked](const QString& question) {
        asked << question;
        return true;
    };
    runner.tell = [&asked](const QString& message) { asked << message; };
    QObject::connect(&runner, &job_runner::progressed, [&runner](const job_progress& p) {
        if (p.item == "b.pdf") {
            runner.cancel();
        }
    });
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(runner.start(j));
    ASSERT_TRUE(finished.wait(10000));
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outputs, QStringList{q(folder + "/a_copy.pdf")});
    EXPECT_EQ(r.message, "The job was stopped and what it had not finished was discarded. The files it "
                         "finished stay: a_copy.pdf.");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"a.pdf", "a_copy.pdf", "b.pdf"}));
    EXPECT_EQ(frame_test::page_count(folder + "/a_copy.pdf"), 1);

    // A batch of many files names the first ten and counts the rest.
    file_list many;
    for (int i = 1; i <= 12; ++i) {
        many << QStringLiteral("/cards/address_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(stopped_message(many),
              "The job was stopped and what it had not finished was discarded. The files it finished stay: "
              "address_001.txt, address_002.txt, address_003.txt, address_004.txt, address_005.txt, "
              "address_006.txt, address_007.txt, address_008.txt, address_009.txt, address_010.txt and 2 "
              "more.");
    EXPECT_EQ(stopped_message({}), "The job was stopped and what it had not finished was discarded.");
}

TEST(JobRunner, CancelStopsTheJobAndARunnerGoneAnswersNo) {
    job_runner runner;
    job loop;
    loop.run = [](job_context& ctx) -> result<QString> {
        while (!ctx.cancelled()) {
            QThread::msleep(1);
        }
        return job_stopped();
    };
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(runner.start(loop));
    runner.cancel();
    ASSERT_TRUE(finished.wait(10000));
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, stopped_message({}));

    // A runner destroyed while its job waits for an answer answers No and waits for the thread.
    std::atomic<int> answer{-1};
    job asking;
    asking.run = [&answer](job_context& ctx) -> result<QString> {
        answer = ctx.ask_yes_no(QStringLiteral("Over write /tmp/x ?")) ? 1 : 0;
        return QString();
    };
    auto gone = std::make_unique<job_runner>();
    gone->ask_yes_no = [](const QString&) { return true; };
    ASSERT_TRUE(gone->start(asking));
    QThread::msleep(20); // the question is posted; no event is processed before the runner goes
    gone.reset();
    EXPECT_EQ(answer.load(), 0);
    QCoreApplication::processEvents(); // nothing of the dead runner arrives
}
