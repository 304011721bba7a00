// A logout ends the program as a Stop ends its job: the program runs in a child process as its main runs it
// (its launcher, its start-up, its event loop and its end), the user's clicks played into its windows, and
// the signal a desktop sends at a logout (SIGTERM, SIGHUP) or SIGINT comes while a long job runs. The
// child ends by that signal within moments, the folder it wrote in holds nothing hidden of the job, and
// the earlier files there are byte for byte as they were.
#include "base/scripted_prompter.h"
#include "datatools/data_generator_window.h"
#include "designer/variable_data_window.h"
#include "job/element_table.h"
#include "print/frame_fixtures.h"
#include "shell/main_menu_window.h"
#include "shell/qt_stop_signals.h"
#include "support/hang_limit.h"
#include "support/test_scopes.h"

#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mergix;

namespace {

namespace fs = std::filesystem;

// What the user does once the launcher is up: opens a tool (its window is modal, so the rest is played
// into it from its own loop) and starts its job on `file`.
using user_script = std::function<void(main_menu& launcher, const QString& file)>;

// Opens the launcher's tool `button` and plays `start` into its window once it is open.
user_script open_tool_and(int button, const QString& name,
                          std::function<void(QDialog* window, const QString& file)> start) {
    return [button, name, start](main_menu& launcher, const QString& file) {
        QTimer::singleShot(0, &launcher,
                           [&launcher, name, start, file] { start(launcher.open_tool(name), file); });
        launcher.menu(button)->click(); // returns when the window closes
    };
}

// The jobs the program is started with, by name: the data tool's split of the file into pieces of one
// record, and the designer's run of a million cards on the template.
const std::map<std::string, user_script>& plays() {
    static const std::map<std::string, user_script> all = {
        {"split", open_tool_and(123, "data_generator",
                                [](QDialog* window, const QString&) {
                                    auto* w = static_cast<data_generator*>(window);
                                    w->per_file->setText("1");
                                    w->PushButton9->click();
                                })},
        {"designer", open_tool_and(127, "variable_data",
                                   [](QDialog* window, const QString& file) {
                                       auto* w = static_cast<variable_data*>(window);
                                       w->form().job.settings.pg_qty = "1000000";
                                       w->form().job.elements.push_back(make_element_row(
                                           {"Text", "10", "50", "L", "0", "", "", "card [$card]",
                                            "DejaVu Sans", "10", "0 0 0 1"}));
                                       w->show_form();
                                       w->input_list = {file};
                                       w->do_action();
                                   })},
    };
    return all;
}

// Starts the program in a process of its own (this test program again, which runs it as its main does in
// StopSignals.DISABLED_Program), its data folder at `data`, playing `play` on `file` with every question
// answered Yes and `file` as the file a dialog chooses. A new process, not a fork of this one: a fork keeps
// none of the threads Qt paints with, and its first picture would wait for them for ever.
pid_t start_program(const std::string& data, const std::string& play, const std::string& file) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("MERGIX_DATA_DIR", data.c_str(), 1);
        setenv("MERGIX_TEST_PLAY", play.c_str(), 1);
        setenv("MERGIX_TEST_PLAY_FILE", file.c_str(), 1);
        execl("/proc/self/exe", "program", "--gtest_filter=StopSignals.DISABLED_Program",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The hidden temporaries in `folder`.
int temporaries_in(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        n += entry.path().filename().string().find(".mergix-tmp-") != std::string::npos ? 1 : 0;
    }
    return n;
}

struct ending {
    bool ended = false; // by itself, in time
    int status = 0;
};

// Once `midway` holds, sends `signal` to `child`, and waits for it to end.
ending signal_midway(pid_t child, int signal, const std::function<bool()>& midway) {
    ending e;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!midway() && std::chrono::steady_clock::now() < give_up) {
        if (waitpid(child, &e.status, WNOHANG) == child) {
            ADD_FAILURE() << "the program ended before the job was midway, status " << e.status;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(midway()) << "the job did not get midway";
    const auto sent = std::chrono::steady_clock::now();
    kill(child, signal);
    const auto deadline = sent + std::chrono::milliseconds(mergix_test::hang_limit_ms(1));
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &e.status, WNOHANG) == child) {
            e.ended = true;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitpid(child, &e.status, 0);
    return e;
}

} // namespace

// A split of 60,000 pieces over an earlier split of 300, stopped by each signal once its first pieces
// stand hidden beside the earlier ones: the earlier pieces and the user's own file stay as they were, and
// no piece of the new split is left, under its name or hidden.
TEST(StopSignals, EachSignalStopsASplitAndLeavesTheEarlierPiecesAsTheyWere) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string folder = frame_test::fresh_folder("stop_signals/split");
        std::string records = "No\tName\r\n";
        for (int i = 1; i <= 60000; ++i) {
            records += std::to_string(i) + "\tPrint Shop " + std::to_string(i) + "\r\n";
        }
        const std::string in = folder + "/big.txt";
        frame_test::write_text_file(in, records);
        const std::string pieces = folder + "/Split Files from big";
        fs::create_directories(pieces);
        for (int i = 1; i <= 300; ++i) {
            frame_test::write_text_file(pieces +
                                            QString("/big_%1.txt").arg(i, 3, 10, QChar('0')).toStdString(),
                                        "No\tName\r\nearlier " + std::to_string(i) + "\r\n");
        }
        frame_test::write_text_file(pieces + "/big_notes.txt", "the user's own");
        const std::string before = frame_test::snapshot(pieces);

        const pid_t child = start_program(frame_test::fresh_folder("stop_signals/split_data"), "split", in);
        const ending e = signal_midway(child, signal, [&] { return temporaries_in(pieces) >= 100; });
        ASSERT_TRUE(e.ended) << "the program did not end";
        EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == signal) << "status " << e.status;
        EXPECT_EQ(frame_test::snapshot(pieces), before);
        EXPECT_EQ(frame_test::listing(folder), (std::vector<std::string>{"Split Files from big", "big.txt"}));
    }
}

// The designer's run of a million cards, stopped by SIGTERM while it writes its PDF: the earlier output
// of its name is byte for byte as it was, and neither the run's hidden PDF nor an empty error.txt is left
// beside the template.
TEST(StopSignals, ALogoutStopsTheDesignersRunAndKeepsTheEarlierOutput) {
    const std::string folder = frame_test::fresh_folder("stop_signals/designer");
    const std::string tpl = folder + "/card.pdf";
    frame_test::make_pdf(tpl, 1);
    const std::string out = folder + "/card_variable.pdf";
    frame_test::make_pdf(out, 3); // an earlier run's
    const std::string before = frame_test::snapshot(folder);

    const pid_t child =
        start_program(frame_test::fresh_folder("stop_signals/designer_data"), "designer", tpl);
    const ending e = signal_midway(
        child, SIGTERM, [&] { return temporaries_in(folder) >= 1 && fs::exists(folder + "/error.txt"); });
    ASSERT_TRUE(e.ended) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == SIGTERM) << "status " << e.status;
    EXPECT_EQ(frame_test::snapshot(folder), before);
}

// The program the tests above start, as its main runs it (launcher, start-up, event loop and end), playing
// the job named in MERGIX_TEST_PLAY; no test of its own.
TEST(StopSignals, DISABLED_Program) {
    const std::string play = qEnvironmentVariable("MERGIX_TEST_PLAY").toStdString();
    const QString file = qEnvironmentVariable("MERGIX_TEST_PLAY_FILE");
    ASSERT_EQ(plays().count(play), 1u) << "started without a job to play";
    mergix_test::scripted_prompts prompts;
    prompts.get()->yes_no_answers = {true, true, true};
    prompts.get()->open_answers = {{file}};
    stop_signals stops;
    {
        session state;
        main_menu launcher(state);
        launcher.show();
        ASSERT_TRUE(launcher.start_up());
        const user_script& script = plays().at(play);
        QTimer::singleShot(0, &launcher, [&launcher, &script, file] { script(launcher, file); });
        stops.run();
    }
    ASSERT_NE(stops.received(), 0) << "the program's loop ended without a signal";
    end_by_signal(stops.received());
}
