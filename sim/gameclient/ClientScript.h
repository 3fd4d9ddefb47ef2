#pragma once
// The requests a stand-in game client makes: read from a script or drawn at random.
//
// Script lines (UTF-8; "#" starts a comment line):
//   image <library> <image number> [urgent]
//   file <name>
//   sound <name>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/microclient/MiniResProtocol.h"

namespace torvane::sim {

struct TClientRequest {
    TMiniResRequestType Type = rtImage;
    std::string Name;  // UTF-8, "\" between folders
    std::int32_t Index = 0;
    bool Important = false;
};

// Throws std::runtime_error naming the line at fault.
std::vector<TClientRequest> ReadClientScript(const std::filesystem::path& script);

// count images drawn at random (seeded) over every library of a version package file.
// Throws when the package does not load with password.
std::vector<TClientRequest> RandomImagesOfPackage(const std::filesystem::path& package,
                                                  const std::string& password, int count,
                                                  std::uint32_t seed);

// Every image of `library` (imageCount images) in an order shuffled by seed.
std::vector<TClientRequest> EveryImageShuffled(const std::string& library, std::int32_t imageCount,
                                               std::uint32_t seed);

}  // namespace torvane::sim
