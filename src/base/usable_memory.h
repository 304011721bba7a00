// How much memory this process may take.
#pragma once

#include <cstdint>

namespace mergix {

// The bytes of memory this process may take at most, the smallest of the machine's memory, the limit of
// the memory cgroup it runs in or of one above it (a container's: memory.max of cgroup v2,
// memory.limit_in_bytes of v1) and what its address-space limit (RLIMIT_AS, ulimit -v) leaves beside the
// address space it holds already. Past such a limit an allocation fails or the kernel ends the process,
// however much memory the machine has free.
std::uint64_t usable_memory();

} // namespace mergix
