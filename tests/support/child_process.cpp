/*
 * Runs a piece of work in a forked process, so that a crash, a hang or a memory cap there leaves
 * the calling process standing. The child's text comes back through a pipe, which the parent
 * drains until end of file or the deadline; only then does it reap the child and judge the
 * outcome.
 */
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mergix_test {

child_outcome run_in_child(const std::function<std::string()>& work, int seconds, std::uint64_t memory_cap) {
    child_outcome o;
    int ends[2];
    if (pipe(ends) != 0) {
        o.how = child_outcome::crashed;
        o.output = "no pipe";
        return o;
    }
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // Set after the fork, so the cap binds the child alone; 0 means no cap.
        if (memory_cap > 0) {
            const rlimit memory{memory_cap, memory_cap};
            setrlimit(RLIMIT_AS, &memory);
        }
        const std::string out = work();
        // A write may take only part of the text, so the loop goes on from what was taken.
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = write(ends[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // While the parent held this write end open, the read below would never see end of file.
    close(ends[1]);
    const auto deadline = start + std::chrono::seconds(seconds);
    bool timed_out = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{ends[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        o.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    if (timed_out)
        kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
    // Tested first, since the SIGKILL sent above would otherwise count as a crash.
    if (timed_out) {
        o.how = child_outcome::hung;
    } else if (WIFSIGNALED(status)) {
        o.how = child_outcome::crashed;
        o.signal = WTERMSIG(status);
    }
    return o;
}

} // namespace mergix_test
