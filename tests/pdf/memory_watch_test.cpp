// An allocation that fails for want of memory, through each form of operator new the libraries and our code
// use, fails as the standard says (std::bad_alloc, or a null pointer from the nothrow forms) and is counted
// by the watch; the process goes on to allocate again once memory is free.
#include "pdf/memory_watch.h"
#include "support/test_scopes.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <new>

namespace {

constexpr std::size_t too_much = std::size_t{1} << 31;

// Where each allocation lands, so that the compiler keeps it.
void* volatile kept = nullptr;

struct alignas(256) wide {
    char bytes[256];
};

TEST(MemoryWatch, AnAllocationPastTheLimitFailsAndIsCountedInEveryForm) {
    const struct {
        const char* form;
        std::function<bool()> fails; // true when the allocation failed as it should
    } cases[] = {
        {"new",
         [] {
             try {
                 kept = ::operator new(too_much);
                 ::operator delete(kept);
             } catch (const std::bad_alloc&) {
                 return true;
             }
             return false;
         }},
        {"new[]",
         [] {
             try {
                 kept = new char[too_much];
                 delete[] static_cast<char*>(kept);
             } catch (const std::bad_alloc&) {
                 return true;
             }
             return false;
         }},
        {"aligned new[]",
         [] {
             try {
                 kept = new wide[too_much / sizeof(wide)];
                 delete[] static_cast<wide*>(kept);
             } catch (const std::bad_alloc&) {
                 return true;
             }
             return false;
         }},
        {"nothrow new[]",
         [] {
             kept = new (std::nothrow) char[too_much];
             const bool failed = kept == nullptr;
             delete[] static_cast<char*>(kept);
             return failed;
         }},
        {"nothrow aligned new",
         [] {
             void* p = ::operator new (too_much, std::align_val_t{4096}, std::nothrow);
             ::operator delete (p, std::align_val_t{4096});
             return p == nullptr;
         }},
    };
    for (const auto& c : cases) {
        const int code = mergix_test::in_child_with_memory_limit(std::size_t{256} << 20, [&c] {
            const pdf::MemoryWatch watch;
            if (watch.ran_out()) {
                return 2;
            }
            if (!c.fails()) {
                return 3;
            }
            if (!watch.ran_out()) {
                return 4;
            }
            // What fits still allocates, and a later watch starts from nothing.
            kept = new char[1 << 20];
            delete[] static_cast<char*>(kept);
            return pdf::MemoryWatch().ran_out() ? 5 : 0;
        });
        EXPECT_EQ(code, 0) << c.form
                           << " (2: counted before, 3: did not fail, 4: not counted, 5: counted "
                              "again, -1: the process died)";
    }
}

} // namespace
