// How many cores this process may run on.
#pragma once

namespace mergix {

// The cores of the process's affinity mask (taskset, a container's CPU set), at least 1: the machine may
// have many more than the process is given.
int usable_cores();

} // namespace mergix
