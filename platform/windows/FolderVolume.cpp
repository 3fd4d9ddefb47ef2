/*
 * Reports the volume serial number of a folder, or nothing when the path cannot be opened, cannot
 * be read, is not a folder or is a reparse point.
 */
#include "platform/FolderVolume.h"

#include <windows.h>

namespace platform {

std::optional<std::uint64_t> FolderVolume(const std::filesystem::path& path, bool followLink) {
    // Backup semantics is what lets CreateFileW open a folder; when links are not followed the
    // reparse point itself is opened, so its attribute shows up in the check below.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(folder, &info) != FALSE;
    CloseHandle(folder);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::nullopt;
    }
    return info.dwVolumeSerialNumber;
}

}  // namespace platform
