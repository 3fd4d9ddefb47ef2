// Public. The logger's clock: local calendar time, replaceable for tests.
#pragma once

#include <cstdint>
#include <functional>

namespace torvane {

struct TLocalTime {
    int Year = 1970;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Must be safe to call from any thread.
using TLogClock = std::function<TLocalTime()>;

// The system's local time. Cheap: each thread converts once per second.
TLocalTime SystemLocalTime();

// Days since 1970-01-01 of the time's date (negative before it).
std::int32_t DayNumber(const TLocalTime& time);

// The calendar date of a day number, at midnight.
TLocalTime DateOfDayNumber(std::int32_t day);

}  // namespace torvane
