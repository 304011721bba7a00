// The run status protocol between the generation thread and the window's polling timer.
#include "designer/designer_run.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace mergix;

TEST(JobRun, TimerTicksFollowTheStatus) {
    run_status status;
    // A status that was never started gives a tick that neither shows progress nor stops the
    // timer.
    tick_action idle = thread_timer_tick(status);
    EXPECT_FALSE(idle.stop_timer || idle.progress_visible);
    EXPECT_TRUE(idle.message.isEmpty());

    status.start();
    status.set_card(4);
    tick_action running = thread_timer_tick(status);
    EXPECT_TRUE(running.progress_visible);
    EXPECT_EQ(running.progress, 4);
    EXPECT_FALSE(running.stop_timer);

    // With an error count of 0 the tick asks for the log to be deleted. Its message names the file
    // without its directory: /jobs/x_variable.pdf becomes x_variable.pdf.
    status.end("/jobs/x_variable.pdf", "/jobs/error.txt", 0);
    tick_action done = thread_timer_tick(status);
    EXPECT_TRUE(done.stop_timer);
    EXPECT_TRUE(done.delete_log);
    EXPECT_EQ(done.message, "x_variable.pdf created.");
    EXPECT_EQ(status.read().cv, 0);

    // The same status object serves the next job after start(). With 3 errors the log must stay,
    // because the message sends the user to it.
    status.start();
    status.end("/jobs/x_variable.pdf", "/jobs/error.txt", 3);
    tick_action with_errors = thread_timer_tick(status);
    EXPECT_FALSE(with_errors.delete_log);
    EXPECT_EQ(with_errors.message,
              "x_variable.pdf created with 3 errors. Please check error.txt for details.");

    status.start();
    status.fail("Quantity not specified.");
    tick_action failed = thread_timer_tick(status);
    EXPECT_TRUE(failed.stop_timer);
    EXPECT_EQ(failed.message, "Quantity not specified.");
}

TEST(JobRun, ThreadReportsEscapedErrorsAndRefusesASecondStart) {
    run_status status;
    generation_thread thread(status);
    std::atomic<bool> release{false};
    // The job spins until released, so the thread is certain to be running when the second start
    // is tried below.
    ASSERT_TRUE(thread.start_job([&] {
        while (!release) {
            QThread::msleep(1);
        }
        throw std::runtime_error("disk full");
    }));
    EXPECT_FALSE(thread.start_job([] {}));
    EXPECT_EQ(status.read().job_status, "START");
    // The exception must be caught inside the thread, as one that leaves it would end the program.
    // Its what() text becomes the message.
    release = true;
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(status.read().job_status, "ERROR");
    EXPECT_EQ(status.read().m_message, "disk full");

    // A failed job does not block the thread object: once the thread has finished, start_job()
    // accepts a new job.
    ASSERT_TRUE(thread.start_job([&] { status.end("a.pdf", "error.txt", 0); }));
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(status.read().job_status, "END");
}
