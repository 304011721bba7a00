// Small helpers the benchmarks share: a scratch folder, wall time and the peak resident memory.
#pragma once

#include <chrono>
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

// Peak resident set size of this process so far, in kB (VmHWM).
inline long peak_kb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace bench
