// Internal to the package builder: opens a complete image library of any kind and hands out
// its records as stored, with the head the version package carries for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"

namespace torvane::miniver {

class TLibraryRecords {
public:
    // Opens `file`; PAK libraries are read with `password` (image key slots must be bound).
    // Throws std::runtime_error naming the file when it cannot be read, is not complete
    // (an image not downloaded yet) or has a record outside the file.
    TLibraryRecords(const std::filesystem::path& file, TWZLDATAFormat format,
                    const std::string& password);
    ~TLibraryRecords();

    TWZLDATAFormat Format() const { return m_Format; }
    std::int32_t ImageCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    // The 68-byte DATA header or 269-byte PAK head as stored; empty for WZL.
    const std::vector<std::uint8_t>& Head() const { return m_Head; }
    // The record of image `index` as stored (empty for an empty image).
    std::vector<std::uint8_t> Record(std::int32_t index);

private:
    void OpenWzl(const std::filesystem::path& file);
    void OpenWithReader(const std::filesystem::path& file, const std::string& password);
    void ReadHead(std::size_t size);

    std::filesystem::path m_File;
    TWZLDATAFormat m_Format;
    std::ifstream m_Data;
    std::vector<std::int32_t> m_Entries;
    std::vector<std::int32_t> m_Sizes;
    std::vector<std::uint8_t> m_Head;
};

}  // namespace torvane::miniver
