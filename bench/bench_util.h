// Small helpers the benchmarks share: a scratch folder, wall time, the peak resident memory, a child process
// or another program measured and engine failures reported.
#pragma once

#include "launch_report.h"
#include "pdf/status.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace bench {

inline std::string scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "mergix-bench";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Writes the objects 1 to n, in order, with their cross-reference table and a trailer whose /Root is
// object 1, as a PDF file at `path`.
inline void write_pdf(const std::string& path, const std::vector<std::string>& objects,
                      const std::string& header = "%PDF-1.7\n") {
    std::string out = header;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t at : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << out;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A line of /proc/self/status in kB ("VmHWM" the peak resident set size so far, "VmRSS" the present one);
// -1 when the line is missing.
inline long status_kb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

// Peak resident set size of this process so far, in kB (VmHWM).
inline long peak_kb() {
    return status_kb("VmHWM");
}

// True when `s` is ok; otherwise its message goes to stderr after `what`.
inline bool check(const pdf::Status& s, const char* what) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", what, s.message().c_str());
    }
    return s.ok();
}

// Ends the benchmark when `s` failed: figures measured past a failed step would mean nothing.
inline void need(const pdf::Status& s, const char* what) {
    if (!check(s, what)) {
        std::exit(1);
    }
}

// What a child process took: its wall time, its CPU time, its peak resident memory, and whether it exited 0.
struct child_run {
    double seconds = 0;
    double cpu_seconds = 0;
    long peak_kb = 0;
    bool ok = false;
};

// Runs `work` in a child forked from this process (the libraries already loaded) and measures it; the child
// exits with what `work` returns. Its peak memory counts every page of this process that was resident at the
// fork, which the child holds too: it is the work's own only while this process is small. A bench that
// reports the peak of a program's work starts that program with run_process instead.
inline child_run in_child(const std::function<int()>& work) {
    child_run r;
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        _exit(work());
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return r;
    }
    r.seconds = seconds_since(start);
    r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.peak_kb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Runs `work` in a child as in_child does and hands back the value it returns (of a type copied byte for
// byte); the default value when the child failed.
template <typename T, typename F>
T value_from_child(F work) {
    static_assert(std::is_trivially_copyable_v<T>);
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const child_run r = in_child([&] {
        close(fds[0]);
        const T value = work();
        return write(fds[1], &value, sizeof value) == sizeof value ? 0 : 1;
    });
    close(fds[1]);
    T value{};
    const bool got = read(fds[0], &value, sizeof value) == sizeof value;
    close(fds[0]);
    return r.ok && got ? value : T{};
}

// The program `name` in the folder of the running one (the benches and their programs are built side by
// side).
inline std::string beside_self(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The program that run_process starts every program through; MERGIX_BENCH_LAUNCH names another.
inline std::string launcher() {
    const char* named = std::getenv("MERGIX_BENCH_LAUNCH");
    return named && *named ? named : beside_self("bench_launch");
}

// Runs `argv` as a new process (found on the PATH) and measures it: its wall time, CPU time and peak memory
// are its own, whatever this process holds. A program exec'd in a child forked from here would report at
// least this process's resident size (the kernel keeps the high-water mark of the address space left at
// exec), so it is started through bench_launch, a static program of a few hundred kB, which forks and execs
// it and reports on it. With `quiet` its standard output and error go to /dev/null; `prepare`, when given,
// runs in the child before the start (to pin it to a core, say) and a false from it fails the run.
inline child_run run_process(const std::vector<std::string>& argv, bool quiet = false,
                             bool (*prepare)() = nullptr) {
    child_run r;
    const std::string launch = launcher();
    int fds[2];
    // Both ends close at every other exec: a program another thread starts meanwhile holds neither.
    if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) {
        return r;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<char*> args = {const_cast<char*>(launch.c_str()), const_cast<char*>(fd.c_str())};
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (fcntl(fds[1], F_SETFD, 0) != 0) {
            _exit(126);
        }
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) {
                _exit(126);
            }
        }
        if (prepare && !prepare()) {
            _exit(125);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    launch_report report;
    std::size_t got = 0;
    while (child > 0 && got < sizeof report) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        got != sizeof report) {
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            std::fprintf(stderr, "cannot start %s\n", launch.c_str());
        }
        return r;
    }
    r.seconds = report.seconds;
    r.cpu_seconds = report.cpu_seconds;
    r.peak_kb = report.peak_kb;
    r.ok = WIFEXITED(report.status) && WEXITSTATUS(report.status) == 0;
    return r;
}

// The median of `v`, which is not empty.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The file `plain` rewritten by qpdf with its objects in object streams, as other producers write them;
// ends the bench when qpdf fails.
inline std::string in_object_streams(const std::string& plain) {
    const std::string packed = plain.substr(0, plain.size() - 4) + "_object_streams.pdf";
    if (!run_process({"qpdf", "--object-streams=generate", plain, packed}).ok) {
        std::fprintf(stderr, "qpdf --object-streams=generate %s failed\n", plain.c_str());
        std::exit(1);
    }
    return packed;
}

} // namespace bench
