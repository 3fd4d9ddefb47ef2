// The names a folder holds, as it spells them: where letter case does not count (Windows),
// asking whether "Data" exists says nothing about the installation's own spelling.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace torvane::test {

inline std::set<std::string> EntryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace torvane::test
