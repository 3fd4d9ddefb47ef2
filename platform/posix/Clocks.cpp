/*
 * Reads the raw monotonic clock, which counts from an arbitrary start and is never adjusted by
 * time corrections.
 */
#include "platform/Clocks.h"

#include <time.h>

namespace platform {

// The sum of whole seconds and the nanosecond part, e.g. 5 s and 250000000 ns give 5250000000 ns.
std::chrono::nanoseconds RawMonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace platform
