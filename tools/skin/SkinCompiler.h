// Compiles a skin folder (skin.ini and its pictures) into skin data for a launcher.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/ui/skin/SkinPackage.h"

namespace torvane {

class TSkinCompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The description and every picture it names. Throws TSkinCompileError listing every
// problem: a missing description, unparsable lines, unknown classes, missing pictures.
TSkinFiles CollectSkinFolder(const std::filesystem::path& folder);

// CollectSkinFolder, then packed, compressed and enciphered as the launcher reads it.
std::vector<std::uint8_t> CompileSkinFolder(const std::filesystem::path& folder);

}  // namespace torvane
