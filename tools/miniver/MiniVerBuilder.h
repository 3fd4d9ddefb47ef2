// Internal to the package builder: writes the version package, part files and ".z" files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"

namespace torvane::miniver {

struct TLibraryEntry {
    std::string Name;  // as the client names it, "\" between folders
    TWZLDATAFormat Format = wNone;
    std::string MD5;  // 32 hex digits
    std::int32_t ImageCount = 0;
    std::vector<std::uint8_t> Head;  // DATA header or PAK head; empty for WZL
    std::vector<std::int32_t> PartEnds;
};

struct TFileEntry {
    std::string Name;
    std::string MD5;
};

// The part-info block of one library.
std::vector<std::uint8_t> BuildPartInfoBlock(const TLibraryEntry& library);

// The whole package, zlib-compressed, with the digest of `password`.
std::vector<std::uint8_t> BuildPackage(const std::vector<TLibraryEntry>& libraries,
                                       const std::vector<TFileEntry>& files,
                                       const std::string& password);

// A part stream: signature, then a length and the bytes of each record.
std::vector<std::uint8_t> BuildPartStream(const std::vector<std::vector<std::uint8_t>>& records);

// A ".z" file of `content`: 36-byte head, then one zlib stream.
std::vector<std::uint8_t> BuildPackedFile(const std::vector<std::uint8_t>& content);

// The last image number of each part when `imageCount` images are cut into parts of
// `imagesPerPart` (the last part may be shorter).
std::vector<std::int32_t> CutIntoParts(std::int32_t imageCount, std::int32_t imagesPerPart);

void SaveFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace torvane::miniver
