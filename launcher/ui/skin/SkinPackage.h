// Public. The files of a skin (its description and its pictures) in one byte block, before
// compression and enciphering. Layout, little-endian:
//   "TSK1", u32 file count, then per file: u16 name length, name (UTF-8), u32 size, bytes.
// Shared by the launcher's reader and the skin tool's writer.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvane {

inline constexpr char kSkinPackageMagic[4] = {'T', 'S', 'K', '1'};
inline constexpr std::uint32_t kSkinPackageMaxFiles = 4096;

class SkinDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TSkinFiles = std::map<std::string, std::vector<std::uint8_t>>;

std::vector<std::uint8_t> WriteSkinPackage(const TSkinFiles& files);
// Throws SkinDataError naming what is wrong (magic, count, a truncated entry).
TSkinFiles ReadSkinPackage(std::span<const std::uint8_t> bytes);

}  // namespace torvane
