// Public. Replacing a file's contents in one step. Safe from any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace platform {

// Writes `bytes` to a fresh file beside `path` and renames it over `path`, so a reader sees
// the old contents or the new ones, never a mixture; a program running from the old file keeps
// its own copy. `mode` gives the permission bits exactly.
// Throws std::system_error naming the path when the folder cannot be written.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode = 0644);

// The same for text, written byte for byte.
inline void WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                mode_t mode = 0644) {
    WriteFileAtomically(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, mode);
}

}  // namespace platform
