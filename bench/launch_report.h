// What bench_launch hands back of the program it ran, written whole to the descriptor it was given.
#pragma once

namespace bench {

struct launch_report {
    double seconds = 0;     // wall time from the program's start to its end
    double cpu_seconds = 0; // its user and system time
    long peak_kb = 0;       // its peak resident memory (ru_maxrss)
    int status = 0;         // its wait status
};

} // namespace bench
