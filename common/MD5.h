// Public. MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits. Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace torvane {

std::string MD5Text(std::span<const std::uint8_t> bytes);

// Throws std::runtime_error naming the file when it cannot be opened or read.
std::string FileMD5Text(const std::filesystem::path& file);

}  // namespace torvane
