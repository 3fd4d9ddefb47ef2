// Public. Clocks for comparing the pace of time. Safe from any thread.
#pragma once

#include <chrono>

namespace platform {

// A monotonic clock that no adjustment touches: not stepped by setting the time, not slewed
// by time synchronisation, and standing still while the system is suspended, like the
// standard steady clock (whose pace synchronisation may nudge by parts per thousand).
std::chrono::nanoseconds RawMonotonicNow();

}  // namespace platform
