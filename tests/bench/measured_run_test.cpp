// The benches' measure of another program (bench_util.h run_process): the figures are the program's own,
// however much the bench holds when it starts it.
#include "../../bench/bench_util.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr long mb = 1024; // in kB

// Makes the benches' launcher the one this build made; false when the benches are not built.
bool have_launcher() {
#ifdef MERGIX_BENCH_LAUNCHER_PATH
    return setenv("MERGIX_BENCH_LAUNCH", MERGIX_BENCH_LAUNCHER_PATH, 1) == 0;
#else
    return false;
#endif
}

// `size_mb` MB written page by page, so that all of it is resident while it is held.
struct held_memory {
    explicit held_memory(std::size_t size_mb) : bytes(size_mb << 20) {
        std::memset(bytes.data(), 1, bytes.size());
    }
    std::vector<char> bytes;
};

TEST(BenchMeasure, ChildPeakIsItsOwnWhateverTheBenchHolds) {
    if (!have_launcher()) {
        GTEST_SKIP() << "the benches are not built";
    }
    const held_memory bench_pages(256);
    ASSERT_GE(bench::status_kb("VmRSS"), 256 * mb) << "the bench's pages are not resident";
    struct Case {
        std::vector<std::string> argv;
        long at_least_kb;
        long at_most_kb;
    } cases[] = {
        // The smallest program there is: its peak is a few MB at most, a child forked from here holds 256.
        {{"true"}, 1, 16 * mb},
        // dd reads its 64 MB block whole into a buffer of its own.
        {{"dd", "if=/dev/zero", "of=/dev/null", "bs=64M", "count=1"}, 64 * mb, 80 * mb},
    };
    for (const Case& c : cases) {
        const bench::child_run r = bench::run_process(c.argv, true);
        EXPECT_TRUE(r.ok) << c.argv[0];
        EXPECT_GE(r.peak_kb, c.at_least_kb) << c.argv[0];
        EXPECT_LE(r.peak_kb, c.at_most_kb) << c.argv[0];
    }
    // The time is the program's: a sleep of 0.3 s takes that long and next to no processor.
    const bench::child_run sleep = bench::run_process({"sleep", "0.3"});
    EXPECT_TRUE(sleep.ok);
    EXPECT_GE(sleep.seconds, 0.3);
    EXPECT_LT(sleep.cpu_seconds, sleep.seconds);
}

TEST(BenchMeasure, FailedRunsAreToldFailed) {
    if (!have_launcher()) {
        GTEST_SKIP() << "the benches are not built";
    }
    EXPECT_FALSE(bench::run_process({"false"}).ok);
    EXPECT_FALSE(bench::run_process({"sh", "-c", "kill -9 $$"}).ok);
    EXPECT_FALSE(bench::run_process({"no-such-program-of-the-benches"}, true).ok);
    EXPECT_FALSE(bench::run_process({"true"}, true, [] { return false; }).ok);
    EXPECT_TRUE(bench::run_process({"true"}, true, [] { return true; }).ok);
    // A launcher that is not there fails the run, and so does one that writes no report.
    ASSERT_EQ(setenv("MERGIX_BENCH_LAUNCH", "/nonexistent/bench_launch", 1), 0);
    EXPECT_FALSE(bench::run_process({"true"}, true).ok);
    ASSERT_EQ(setenv("MERGIX_BENCH_LAUNCH", "/bin/true", 1), 0);
    EXPECT_FALSE(bench::run_process({"true"}, true).ok);
    EXPECT_TRUE(have_launcher());
}

} // namespace
