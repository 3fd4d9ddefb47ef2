// Public. Paths of the launcher's resource folder and file replacement. Safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane {

// gameDir + resourceDir; "\" in resourceDir counts as a folder delimiter.
std::filesystem::path ResourceFolder(const std::filesystem::path& gameDir,
                                     std::string_view resourceDir);
// text with a trailing "/" unless it ends with a delimiter already (or is empty).
std::string WithTrailingDelimiter(std::string text);
// Writes content beside path and renames it over path, so readers never see half a file.
// Throws std::runtime_error naming the file.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace torvane
