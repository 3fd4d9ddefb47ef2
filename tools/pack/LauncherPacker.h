// Assembles a packed launcher: the launcher executable, then the skin data, then the
// embedded-file block, then the enciphered configuration block as the last bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "launcher/core/LauncherConfig.h"

namespace torvane {

class TPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPackInput {
    std::filesystem::path Launcher;     // an unpacked launcher build
    TLauncherConfig Config{};           // SkinOffset and SkinSize are filled in here
    std::vector<std::uint8_t> Skin;     // skin data of the main window; may be empty
    std::vector<std::uint8_t> Payload;  // embedded-file block; may be empty
};

// Writes the packed launcher to `out` (through a temporary file in the same folder,
// renamed at the end, with the launcher's permissions). Refuses a launcher that already
// ends with a valid configuration block. Throws TPackError.
void PackLauncher(const TPackInput& input, const std::filesystem::path& out);

}  // namespace torvane
