#include "forwarding/util/Random.h"

#include <random>

namespace morvex {

int32_t randomBetween(int32_t a, int32_t b) {
    // Each thread has one generator, seeded once from random_device, so calls need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(a, b)(generator);
}

}  // namespace morvex
