// Public. Which volume a folder lies on, for walks that must stay on one volume. Safe from any
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

// The volume (device) number of the folder `path`; nothing when it is not a folder. Unless
// `followLink`, a symbolic link (or Windows junction) to a folder is not a folder.
std::optional<std::uint64_t> FolderVolume(const std::filesystem::path& path, bool followLink);

}  // namespace platform
