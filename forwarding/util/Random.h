// Internal. Random choices of the node selection. Safe from any thread.
#pragma once

#include <cstdint>

namespace morvex {

// An integer in [a, b], uniformly distributed. REQUIRES: a <= b.
int32_t randomBetween(int32_t a, int32_t b);

}  // namespace morvex
