/*
 * Hands out one shared generator, created and seeded on first use.
 */
#include "base/randomizer.h"

namespace mergix {

std::mt19937_64& randomizer() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

} // namespace mergix
