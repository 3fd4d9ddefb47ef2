// Internal to the login server simulator: its command line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace torvane::sim {

struct TLoginSimOptions {
    std::string address = "127.0.0.1";  // must lie in 127.0.0.0/8
    std::uint16_t port = 0;             // 0: any free port
    std::optional<std::filesystem::path> accountsFile;
    bool refuseAll = false;                         // answer every request with its failure
    std::chrono::milliseconds replyDelay{0};        // hold every reply this long
    std::optional<std::size_t> closeAfterReceived;  // drop a connection after N bytes in
    std::optional<std::size_t> closeAfterSent;      // drop a connection after N bytes out
    bool help = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
TLoginSimOptions ParseLoginSimOptions(int argc, const char* const* argv);

const char* LoginSimUsage();

}  // namespace torvane::sim
