/*
 * Counts the cores in the scheduler's affinity mask, else the hardware threads, whose count may be
 * 0 when unknown.
 */
#include "base/usable_cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace mergix {

int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return int(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace mergix
