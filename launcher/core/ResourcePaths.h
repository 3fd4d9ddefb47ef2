// Public. Paths of the launcher's resource folder. Safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane {

// gameDir + resourceDir; "\" in resourceDir counts as a folder delimiter.
std::filesystem::path ResourceFolder(const std::filesystem::path& gameDir,
                                     std::string_view resourceDir);
// text with a trailing "/" unless it ends with a delimiter ("/" or "\") already or is empty.
std::string WithFolderDelimiter(std::string text);

}  // namespace torvane
