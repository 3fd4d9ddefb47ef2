// Public. Building and reading the launch block (layout in LaunchBlockLayout.h). Pure
// functions, safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "launcher/core/launch/LaunchBlockLayout.h"

namespace torvane {

// What a launch block says. Texts are UTF-8 except ServerKey, which is ANSI bytes as the
// server list gives it.
struct TLaunchBlockFields {
    std::string ServerName, ServerIP, ServerKey, ResourceDir;
    std::int32_t ServerPort = 0;
    bool WindowFlag = false, VSync = false, Accel3D = false, MiniMode = false;
    std::int32_t ScreenWidth = 0, ScreenHeight = 0;
    std::uint16_t ListenPort = 0;
    std::string SecurityFilePath;
    std::uint8_t ClientOption = 0;
    std::string ClientConfigUrl, PakListUrl;
    friend bool operator==(const TLaunchBlockFields&, const TLaunchBlockFields&) = default;
};

using TLaunchBlockBytes = std::array<std::uint8_t, kLaunchBlockSize>;

class TLaunchBlockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts the texts to the ANSI code page and cuts each to its field's room in bytes, at a
// character boundary; the server key (already ANSI) is cut to its room. A character the code
// page cannot represent is sent as "?", and the log says so.
TLaunchBlockBytes BuildLaunchBlock(const TLaunchBlockFields& fields);

// Reads a block as a client does. Throws TLaunchBlockError naming the fault for a block of
// the wrong size, a length byte beyond its field, or a reserved byte that is not zero.
TLaunchBlockFields ReadLaunchBlock(std::span<const std::uint8_t> bytes);

}  // namespace torvane
