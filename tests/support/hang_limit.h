// How long a test lets a step take before it calls it a hang. Tests that bound time catch a step that
// never ends, not a slow one: a machine busy with other work (the whole suite in parallel, as many busy
// loops as it has cores) may take many times longer than an idle one. How fast a step is belongs to the
// benches (bench/), which count instructions.
#pragma once

namespace mergix_test {

// The bound of a step that needs about `needed` seconds on an idle machine: twenty times that, and never
// less than half a minute.
constexpr double hang_limit_seconds(double needed) {
    return 30 + 20 * needed;
}

// The same in milliseconds, for QTest::qWaitFor and QDeadlineTimer.
constexpr int hang_limit_ms(double needed) {
    return static_cast<int>(hang_limit_seconds(needed) * 1000);
}

} // namespace mergix_test
