/*
 * Opens a C stream with _wfopen, widening the mode string byte by byte.
 */
#include "platform/CFile.h"

#include <string>

namespace platform {

std::FILE* OpenCFile(const std::filesystem::path& file, const char* mode) {
    const std::string narrow(mode);
    return _wfopen(file.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
}

}  // namespace platform
