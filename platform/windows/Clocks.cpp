#include "platform/Clocks.h"

#include <windows.h>

namespace platform {

// The performance counter is monotonic and untouched by setting the time or by time
// synchronisation.
std::chrono::nanoseconds RawMonotonicNow() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const long long seconds = count.QuadPart / frequency.QuadPart;
    const long long rest = count.QuadPart % frequency.QuadPart;
    return std::chrono::seconds(seconds) +
           std::chrono::nanoseconds(rest * 1'000'000'000LL / frequency.QuadPart);
}

}  // namespace platform
