#pragma once
// Internal. Whole-file reads and writes of the service.

#include <filesystem>
#include <string>
#include <string_view>

namespace torvane {

// Writes bytes to path, creating its folders, through a temporary file beside it that is
// then renamed over path: no reader ever sees half a file. Throws std::system_error or
// std::filesystem::filesystem_error.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Throws std::runtime_error when the file cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace torvane
