/*
 * Counts milliseconds on the steady clock from a base taken during static initialization, so
 * readings start near zero and never go backwards.
 */
#include "forwarding/util/Clock.h"

#include <chrono>

namespace morvex {

namespace {
const auto kEpoch = std::chrono::steady_clock::now();
}

int64_t libraryClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 kEpoch)
        .count();
}

}  // namespace morvex
