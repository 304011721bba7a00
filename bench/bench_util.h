// Small helpers the benchmarks share: a scratch folder, wall time, the peak resident memory and engine
// failures reported.
#pragma once

#include "pdf/status.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline std::string scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "mergix-bench";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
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

} // namespace bench
