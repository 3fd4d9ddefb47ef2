// Public. How a folder spells the entry that a name reaches. Safe from any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The name of the entry of `folder` that the file system opens for `name` (a single
// element), as the folder stores it; nothing when no entry answers to it. Linux compares
// names exactly, so that is `name` itself; Windows ignores letter case, so "data" may be
// answered by the folder's "Data".
std::optional<std::filesystem::path> StoredSpelling(const std::filesystem::path& folder,
                                                    const std::filesystem::path& name);

}  // namespace platform
