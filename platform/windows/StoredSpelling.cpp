#include "platform/StoredSpelling.h"

#include <windows.h>

#include <string>

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> StoredSpelling(const fs::path& folder, const fs::path& name) {
    // The search would read these as wildcards or further elements; no stored name holds them.
    const std::wstring& text = name.native();
    if (text.empty() || text.find_first_of(L"*?<>\"\\/:") != std::wstring::npos) {
        return std::nullopt;
    }
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW((folder / name).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    return fs::path(found.cFileName);
}

}  // namespace platform
