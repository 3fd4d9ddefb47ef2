/*
 * Reports the device number of the file system holding a directory, so callers can tell whether
 * two folders share a volume.
 */
#include "platform/FolderVolume.h"

#include <sys/stat.h>

namespace platform {

std::optional<std::uint64_t> FolderVolume(const std::filesystem::path& path, bool followLink) {
    struct stat info {};
    // Without following, lstat describes a symbolic link itself, so a link to a folder gives no
    // volume.
    const int result = followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    if (result != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_dev);
}

}  // namespace platform
