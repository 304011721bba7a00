// The peak resident memory of the test process, for tests that bound what a window or a job adds to it.
#pragma once

#include <fstream>
#include <string>

namespace mergix_test {

// The peak resident memory of this process in kB since the last reset_peak_kb, which gives the present one.
inline long peak_kb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

inline long reset_peak_kb() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak_kb();
}

} // namespace mergix_test
