// The program lives through a write past its file-size limit (ulimit -f): from its first line it ignores
// SIGXFSZ, so the write fails, the job says so naming its output, and nothing is left under a final name.
#include "base/process_start.h"
#include "pagetools/combine.h"
#include "print/frame_fixtures.h"
#include "print/job_runner.h"

#include <QString>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whether the process `pid` ignores SIGXFSZ, as the kernel reports its signal dispositions.
bool ignores_file_size_signal(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGXFSZ - 1)) & 1;
        }
    }
    return false;
}

} // namespace

TEST(ProcessStart, TheProgramIgnoresTheFileSizeSignalFromItsStart) {
    const std::string data = frame_test::fresh_folder("data");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL); // as a shell starts it, whatever this test process does
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("MERGIX_DATA_DIR", data.c_str(), 1);
        execl(MERGIX_PROGRAM, MERGIX_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once the program has written its start-up file into its data folder it is well past its first line.
    bool started = false;
    bool ended = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started && !ended && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        started = fs::exists(data + "/start_pdfo.pdf");
        ended = waitpid(child, nullptr, WNOHANG) == child;
    }
    const bool ignored = !ended && ignores_file_size_signal(child);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(started) << (ended ? "the program ended at once" : "the program did not start");
    EXPECT_TRUE(ignored);
}

// A combine whose output passes the limit, in a child that starts as the program does (or, to show what
// the test catches, without that start): what becomes of the child and what it found.
TEST(ProcessStart, ACombinePastTheFileSizeLimitFailsAndTheProgramLives) {
    const std::string folder = frame_test::fresh_folder("combine");
    const std::string a = folder + "/a.pdf";
    const std::string b = folder + "/b.pdf";
    frame_test::make_pdf(a, 40);
    frame_test::make_pdf(b, 40);
    ASSERT_GT(fs::file_size(a) + fs::file_size(b), 16000u);
    const std::vector<std::string> inputs = frame_test::listing(folder);

    // The child that dies leaves its temporaries, which the next one removes.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "started as the program starts" : "without it");
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            if (prepared) {
                mergix::prepare_process();
            }
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 8000;
            setrlimit(RLIMIT_FSIZE, &limit);
            mergix::combine_settings s;
            const mergix::job_result r = mergix::run_job(
                mergix::combine_job(s, {QString::fromStdString(a), QString::fromStdString(b)}));
            const std::string message = r.message.toStdString();
            const bool told =
                !r.ok && message == "Unable to combine PDFs: a_Combined.pdf: the file is too large.";
            if (!told) {
                std::fprintf(stderr, "told: %s\n", message.c_str());
            }
            const bool nothing_left = frame_test::listing(folder) == inputs;
            if (!nothing_left) {
                std::fprintf(stderr, "something was left beside the inputs\n");
            }
            std::fflush(nullptr);
            _exit(told && nothing_left ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (prepared) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            EXPECT_EQ(frame_test::listing(folder), inputs);
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        }
        EXPECT_FALSE(fs::exists(folder + "/a_Combined.pdf"));
    }
}
