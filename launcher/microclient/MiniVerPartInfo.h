// Public: the part table of one image library in the version package, with the download
// state of every part.
//
// Loading is not thread-safe. Part states and request times are single values that the
// download manager's threads read and write without a lock, one step of a part's life at a
// time; they are atomics so those threads need no lock. Every accessor checks its part number.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"

namespace torvane {

enum TPartState : std::uint8_t { psEmpty = 0, psDowing = 1, PsMerge = 2, PsOk = 3, psError = 4 };

struct TPartStartEnd {
    std::int32_t StartIndex = 0;
    std::int32_t EndIndex = -1;
};

class TImageFilePartInfo {
public:
    // Reads a part-info block from the start of Stream. A block with an unknown kind
    // signature gives an empty table; a block that ends early, has negative counts or part
    // ends that do not ascend throws TMiniVerError.
    void LoadFromStream(std::istream& Stream);
    void LoadFromBytes(std::span<const std::uint8_t> block);

    // The part of image number Index; 0 for an image outside the library.
    std::int32_t GetIndexPart(std::int32_t Index) const;
    // False for a part number outside the table.
    bool GetPartIndex(std::int32_t Part, std::int32_t& StartIndex, std::int32_t& EndIndex) const;
    TPartState GetPartState(std::int32_t index) const;
    void SetPartStat(std::int32_t index, TPartState value);
    // Request-time part numbers are 16-bit: PartIndex is taken modulo 65536.
    std::uint32_t GetPartRequestTime(std::uint16_t PartIndex) const;
    void SetPartRequestTime(std::uint16_t PartIndex, std::uint32_t Time);
    void writeDataHeader(std::ostream& Stream) const;
    void writePakHeader(std::ostream& Stream) const;

    std::int32_t PartCount() const { return FPartCount; }
    std::int32_t ImageCount() const { return FImageCount; }
    TWZLDATAFormat Format() const { return FFormat; }
    const std::string& MD5() const { return FMD5; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string name) { FFileName = std::move(name); }
    const TPackDataHeader& DataHeader() const { return FDataHeader; }
    const PAK_INFO& PakInfoHeader() const { return FPakInfoHeader; }

private:
    void Clear();
    void ReadParts(class TByteReader& reader);

    // Image-to-part mapping is a search over the ascending part ends rather than one entry
    // per image: the same answers with memory per part only.
    std::vector<TPartStartEnd> FPartStartEnd;
    std::int32_t FPartCount = 0;
    std::unique_ptr<std::atomic<TPartState>[]> FPartDownState;
    std::int32_t FImageCount = 0;
    std::string FMD5;
    TWZLDATAFormat FFormat = wNone;
    TPackDataHeader FDataHeader{};
    PAK_INFO FPakInfoHeader{};
    std::string FFileName;
    std::unique_ptr<std::atomic<std::uint32_t>[]> FPartRequestTime;
};

}  // namespace torvane
