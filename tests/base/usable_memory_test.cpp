// What the process may take follows a limit of its own, not only the machine's memory.
#include "base/usable_memory.h"
#include "support/test_scopes.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(UsableMemory, FollowsTheAddressSpaceLimit) {
    const std::uint64_t machine =
        std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGE_SIZE));
    EXPECT_LE(mergix::usable_memory(), machine);
    const mergix_test::address_space_limit limit(std::uint64_t{256} << 20);
    ASSERT_TRUE(limit.set());
    const std::uint64_t usable = mergix::usable_memory();
    EXPECT_LE(usable, std::uint64_t{256} << 20);
    EXPECT_GT(usable, std::uint64_t{192} << 20);
}
