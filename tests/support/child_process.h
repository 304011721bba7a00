// Work run in a child process of its own, so that a crash, a hang or a runaway allocation is told as what it
// is, with how long it took and the most memory it held.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mergix_test {

struct child_outcome {
    enum { ended, crashed, hung } how = ended;
    int signal = 0;      // that ended a crashed child
    std::string output;  // what the work returned
    double seconds = 0;  // until it ended or was stopped
    double peak_mib = 0; // its largest resident memory
};

// Runs `work` in a child process, stopped after `seconds`; with `memory_cap` (bytes) its address space is
// capped there, as on a machine whose memory is used up.
child_outcome run_in_child(const std::function<std::string()>& work, int seconds,
                           std::uint64_t memory_cap = 0);

} // namespace mergix_test
