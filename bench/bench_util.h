// Small helpers the benchmarks share: a scratch folder, wall time, the peak resident memory, a child process
// measured and engine failures reported.
#pragma once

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
// exits with what `work` returns.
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

// Runs `argv` as a new process (found on the PATH) and measures it; with `quiet` its standard output and
// error go to /dev/null.
inline child_run run_process(const std::vector<std::string>& argv, bool quiet = false) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return in_child([&args, quiet] {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) {
                return 126;
            }
        }
        execvp(args[0], args.data());
        return 127;
    });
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
