// Public. C streams opened by file name, for libraries that write through a FILE*. Safe from
// any thread.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// std::fopen for any file name (on Windows through the UTF-16 name); nullptr on failure.
std::FILE* OpenCFile(const std::filesystem::path& file, const char* mode);

}  // namespace platform
