/*
 * Finds and deletes dated diary files in a log folder. LogFileDay turns a name's leading
 * "YYYY-MM-DD" into a day number through DayNumber. DeleteOldLogFiles walks the folder once and
 * keeps only "*.log" entries with such a date. It measures each file's distance from now in whole
 * days and removes those farther than kDaysKept. Filesystem errors are swallowed, so cleanup never
 * stops the caller.
 */
#include "launcher/log/LogCleanup.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace torvane {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr int kDaysKept = 7;

bool ReadNumber(std::string_view text, int& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool HasLogExtension(std::string_view name) {
    constexpr std::string_view kExtension = ".log";
    if (name.size() < kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Only ASCII capitals are lowered, so ".LOG" and ".Log" match too.
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != kExtension[i]) return false;
    }
    return true;
}

std::int64_t SecondsOf(const TLocalTime& time) {
    return std::int64_t{DayNumber(time)} * kSecondsPerDay + time.Hour * 3600 + time.Minute * 60 +
           time.Second;
}

}  // namespace

std::optional<std::int32_t> LogFileDay(std::string_view fileName) {
    // Dashes must sit at positions 4 and 7; text after the tenth character is ignored, so
    // "(1234).log" may follow.
    if (fileName.size() < 10 || fileName[4] != '-' || fileName[7] != '-') return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!ReadNumber(fileName.substr(0, 4), year) || !ReadNumber(fileName.substr(5, 2), month) ||
        !ReadNumber(fileName.substr(8, 2), day)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{unsigned(month)},
                                           std::chrono::day{unsigned(day)}};
    if (!date.ok()) return std::nullopt;
    const std::int32_t dayNumber = DayNumber({year, month, day});
    if (dayNumber <= DayNumber({1899, 12, 30})) return std::nullopt;
    return dayNumber;
}

void DeleteOldLogFiles(const fs::path& folder, const TLocalTime& now) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    const std::int64_t nowSeconds = SecondsOf(now);
    try {
        for (const fs::directory_entry& entry : entries) {
            const std::string name = entry.path().filename().string();
            if (!HasLogExtension(name) || entry.is_directory(error)) continue;
            const std::optional<std::int32_t> day = LogFileDay(name);
            if (!day) continue;
            // The distance is absolute, so dates in the future are removed too. For file day D, at
            // 10:00 on D+8 the span is 8 days plus 36000 seconds; 8 > 7, so the file is deleted.
            // At 23:59 on D+7 the quotient is 7 and the file stays.
            const std::int64_t span = std::llabs(nowSeconds - std::int64_t{*day} * kSecondsPerDay);
            if (span / kSecondsPerDay > kDaysKept) fs::remove(entry.path(), error);
        }
    } catch (const fs::filesystem_error&) {
        // The folder cannot be read further; the files left stay until the next start.
    }
}

}  // namespace torvane
