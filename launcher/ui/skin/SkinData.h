// Public. Skin data as stored in the launcher's executable: the skin package (SkinPackage.h)
// compressed with zlib, then enciphered with the launcher's stream cipher and the skin
// password. Shared by the launcher's reader and the skin tool. Safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "launcher/ui/skin/SkinPackage.h"

namespace torvane {

std::vector<std::uint8_t> EncodeSkinData(const TSkinFiles& files);
// Throws SkinDataError saying which layer failed: decipher, inflate or unpack.
TSkinFiles DecodeSkinData(std::span<const std::uint8_t> data);

// The skin bytes of a packed launcher file, located by its configuration record. Throws
// TLauncherConfigError for a file without a record and SkinDataError for a skin outside the
// file.
std::vector<std::uint8_t> ReadSkinData(const std::filesystem::path& launcher);

}  // namespace torvane
