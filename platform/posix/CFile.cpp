/*
 * Opens a C stream on a path by passing its native narrow name to std::fopen.
 */
#include "platform/CFile.h"

namespace platform {

std::FILE* OpenCFile(const std::filesystem::path& file, const char* mode) {
    return std::fopen(file.c_str(), mode);
}

}  // namespace platform
