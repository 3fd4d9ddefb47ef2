// Internal to launcher/log. Removal of diary files older than a week.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "launcher/log/LogClock.h"

namespace torvane {

// The day number of the date that the first ten characters of `fileName` give in
// the form "YYYY-MM-DD", or nothing when they give no date after 1899-12-30.
std::optional<std::int32_t> LogFileDay(std::string_view fileName);

// Deletes each "*.log" file in `folder` whose name starts with a date lying more
// than seven whole days (24-hour spans, truncated) from `now`. Files that cannot be
// read or deleted, folders, and names without a date are left alone.
void DeleteOldLogFiles(const std::filesystem::path& folder, const TLocalTime& now);

}  // namespace torvane
