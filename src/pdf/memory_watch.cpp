#include "pdf/memory_watch.h"

#include <atomic>
#include <mutex>
#include <new>

namespace pdf {

namespace {

std::atomic<std::uint64_t> failed_allocations{0};

// Called by operator new when the allocation it tried failed: counted, then failed as without a handler.
void count_failed_allocation() {
    failed_allocations.fetch_add(1, std::memory_order_relaxed);
    throw std::bad_alloc();
}

} // namespace

MemoryWatch::MemoryWatch() {
    static std::once_flag installed;
    std::call_once(installed, [] { std::set_new_handler(count_failed_allocation); });
    start_ = failed_allocations.load(std::memory_order_relaxed);
}

void MemoryWatch::count_failure() {
    failed_allocations.fetch_add(1, std::memory_order_relaxed);
}

bool MemoryWatch::ran_out() const {
    return failed_allocations.load(std::memory_order_relaxed) != start_;
}

} // namespace pdf
