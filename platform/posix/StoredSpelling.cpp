#include "platform/StoredSpelling.h"

namespace platform {

namespace fs = std::filesystem;

// POSIX names are case-sensitive, so the stored spelling is the name itself whenever an entry,
// even a dangling link, exists under that name.
std::optional<fs::path> StoredSpelling(const fs::path& folder, const fs::path& name) {
    std::error_code error;
    if (name.empty() || !fs::exists(fs::symlink_status(folder / name, error))) return std::nullopt;
    return name;
}

}  // namespace platform
