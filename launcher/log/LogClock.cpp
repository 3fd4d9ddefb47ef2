/*
 * Supplies the logger's calendar clock and the day-number arithmetic that names and ages diary
 * files, all on std::chrono's civil calendar.
 */
#include "launcher/log/LogClock.h"

#include <chrono>
#include <ctime>

#include "platform/LocalTime.h"

namespace torvane {

namespace chr = std::chrono;

TLocalTime SystemLocalTime() {
    struct Cache {
        std::time_t second = -1;
        TLocalTime time;
    };
    // Each thread keeps its own cache, so the local-time conversion runs at most once per second
    // per thread without locking.
    thread_local Cache cache;
    const std::time_t now = chr::system_clock::to_time_t(chr::system_clock::now());
    if (now != cache.second) {
        const std::tm local = platform::LocalCalendarTime(now);
        cache.second = now;
        cache.time = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    return cache.time;
}

std::int32_t DayNumber(const TLocalTime& time) {
    const chr::year_month_day date{chr::year{time.Year}, chr::month{unsigned(time.Month)},
                                   chr::day{unsigned(time.Day)}};
    // Counts days from the system_clock epoch: the epoch day gives 0 and the day before it -1.
    return chr::sys_days{date}.time_since_epoch().count();
}

TLocalTime DateOfDayNumber(std::int32_t day) {
    const chr::year_month_day date{chr::sys_days{chr::days{day}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), 0, 0, 0};
}

}  // namespace torvane
