// The small program the benchmarks start every measured program through, so that the peak memory they
// report is the program's own.
//
//     bench_launch FD PROGRAM [ARG...]
//
// Linux carries into the peak resident size of a process that calls exec (ru_maxrss) the high-water mark
// of the address space it leaves, and a child forked from a bench holds all of the bench's resident pages:
// a program started straight from a bench that has grown reports at least the bench's size. This launcher
// is linked statically and holds next to nothing, so the program it forks and execs starts from a few hundred
// kB; it waits for the program and writes a launch_report of it to FD (which the program does not
// inherit), then exits 0 when the report was written whole.
#include "../launch_report.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        static const char usage[] = "usage: bench_launch FD PROGRAM [ARG...]\n";
        const ssize_t told = write(STDERR_FILENO, usage, sizeof usage - 1);
        static_cast<void>(told);
        return 2;
    }
    char* end = nullptr;
    const long fd = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || fd < 0 || fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) {
        return 2;
    }
    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    do {
        waited = child < 0 ? -1 : wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != child) {
        return 1;
    }
    bench::launch_report report;
    report.seconds = now() - start;
    report.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    report.peak_kb = usage.ru_maxrss;
    report.status = status;
    return write(static_cast<int>(fd), &report, sizeof report) == sizeof report ? 0 : 1;
}
