// The application's random-number generator.
#pragma once

#include <random>

namespace mergix {

// One generator for the whole run, seeded once per launch from the system's entropy source. For the
// event-loop thread only (the data generator, the text functions of a window); a generation run on its own
// thread keeps a generator of its own.
std::mt19937_64& randomizer();

} // namespace mergix
