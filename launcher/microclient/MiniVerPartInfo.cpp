/*
 * Parses one library's part-info block and answers questions about image numbers, parts and
 * per-part download state. LoadFromBytes reads the signature, the MD5 text, the counts, the header
 * for DATA or PAK kinds and the part ends; ReadParts turns the ascending ends into contiguous
 * image ranges starting at 0. ReadParts also allocates one atomic state and one request time per
 * part. The accessors check part numbers against FPartCount and use relaxed atomics.
 */
#include "launcher/microclient/MiniVerPartInfo.h"

#include <algorithm>
#include <iterator>

#include "launcher/imagelib/TickCount.h"
#include "launcher/microclient/MiniVerBytes.h"
#include "launcher/microclient/MiniVerFormat.h"

namespace torvane {
namespace {

// Any other signature gives wNone, which makes LoadFromBytes stop with an empty table.
TWZLDATAFormat FormatOfSignature(std::uint32_t signature) {
    switch (signature) {
        case kPartInfoWzl:
            return wWZL;
        case kPartInfoData:
            return wDATA;
        case kPartInfoPak:
            return wPak;
        default:
            return wNone;
    }
}

}  // namespace

void TImageFilePartInfo::Clear() {
    FPartStartEnd.clear();
    FPartCount = 0;
    FPartDownState.reset();
    FPartRequestTime.reset();
    FImageCount = 0;
    FMD5.clear();
    FFormat = wNone;
    FDataHeader = TPackDataHeader{};
    FPakInfoHeader = PAK_INFO{};
}

void TImageFilePartInfo::LoadFromStream(std::istream& Stream) {
    // Rewinds first, so the block is read from the stream's start whatever its position.
    Stream.seekg(0);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(Stream), {}};
    LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void TImageFilePartInfo::LoadFromBytes(std::span<const std::uint8_t> block) {
    // An unknown signature returns right after this, leaving the table empty.
    Clear();
    TByteReader reader(block);
    const TWZLDATAFormat format = FormatOfSignature(reader.Read<std::uint32_t>("kind signature"));
    if (format == wNone) return;
    FMD5 = reader.ReadText(kPartInfoMD5Size, "library MD5");
    const auto imageCount = static_cast<std::int32_t>(reader.ReadLength("image count"));
    const std::size_t partCount = reader.ReadLength("part count");
    if (format == wDATA) {
        std::memcpy(&FDataHeader, reader.Take(sizeof(FDataHeader), "DATA header").data(),
                    sizeof(FDataHeader));
    } else if (format == wPak) {
        std::memcpy(&FPakInfoHeader, reader.Take(sizeof(FPakInfoHeader), "PAK head").data(),
                    sizeof(FPakInfoHeader));
    }
    // Each part end takes 4 bytes, so a count larger than the bytes left allow is refused before
    // anything is allocated. For example, 40 bytes left allow at most 10 parts.
    if (partCount > reader.Remaining() / 4)
        throw TMiniVerError("Version package ends early: part ends");
    FPartCount = static_cast<std::int32_t>(partCount);
    ReadParts(reader);
    // The image count and format are set only after every part end has been read.
    FImageCount = imageCount;
    FFormat = format;
}

void TImageFilePartInfo::ReadParts(TByteReader& reader) {
    FPartStartEnd.resize(FPartCount);
    // start is 64-bit so that end + 1 cannot overflow when an end is INT32_MAX.
    std::int64_t start = 0;
    for (auto& part : FPartStartEnd) {
        const auto end = reader.Read<std::int32_t>("part end");
        // With ends 9 and 19 the parts are [0,9] and [10,19]. A repeated end such as 19, 19
        // throws, because the next start is 20.
        if (end < start) throw TMiniVerError("Version package: part ends do not ascend");
        part = {static_cast<std::int32_t>(start), end};
        start = std::int64_t{end} + 1;
    }
    // One state and one request time per part, each stored explicitly as psEmpty and 0.
    FPartDownState = std::make_unique<std::atomic<TPartState>[]>(FPartCount);
    FPartRequestTime = std::make_unique<std::atomic<std::uint32_t>[]>(FPartCount);
    for (std::int32_t p = 0; p < FPartCount; ++p) {
        FPartDownState[p].store(psEmpty, std::memory_order_relaxed);
        FPartRequestTime[p].store(0, std::memory_order_relaxed);
    }
}

std::int32_t TImageFilePartInfo::GetIndexPart(std::int32_t Index) const {
    // An image outside the library returns 0, the same value as an image in part 0.
    if (Index < 0 || Index >= FImageCount || FPartStartEnd.empty() ||
        Index > FPartStartEnd.back().EndIndex)
        return 0;
    // Finds the first part whose end is at least Index: with ends 9 and 19, image 10 maps to part
    // 1.
    const auto part = std::lower_bound(
        FPartStartEnd.begin(), FPartStartEnd.end(), Index,
        [](const TPartStartEnd& p, std::int32_t image) { return p.EndIndex < image; });
    return static_cast<std::int32_t>(part - FPartStartEnd.begin());
}

bool TImageFilePartInfo::GetPartIndex(std::int32_t Part, std::int32_t& StartIndex,
                                      std::int32_t& EndIndex) const {
    if (Part < 0 || Part >= FPartCount) return false;
    StartIndex = FPartStartEnd[Part].StartIndex;
    EndIndex = FPartStartEnd[Part].EndIndex;
    return true;
}

TPartState TImageFilePartInfo::GetPartState(std::int32_t index) const {
    // A part number outside the table reads as psError.
    if (index < 0 || index >= FPartCount) return psError;
    return FPartDownState[index].load(std::memory_order_relaxed);
}

void TImageFilePartInfo::SetPartStat(std::int32_t index, TPartState value) {
    if (index < 0 || index >= FPartCount) return;
    FPartDownState[index].store(value, std::memory_order_relaxed);
}

std::uint32_t TImageFilePartInfo::GetPartRequestTime(std::uint16_t PartIndex) const {
    // A part number outside the table reports the current tick count.
    if (PartIndex >= FPartCount) return TickCount();
    return FPartRequestTime[PartIndex].load(std::memory_order_relaxed);
}

void TImageFilePartInfo::SetPartRequestTime(std::uint16_t PartIndex, std::uint32_t Time) {
    if (PartIndex >= FPartCount) return;
    FPartRequestTime[PartIndex].store(Time, std::memory_order_relaxed);
}

void TImageFilePartInfo::writeDataHeader(std::ostream& Stream) const {
    // Writes the raw header bytes at the very start of the stream.
    Stream.seekp(0);
    Stream.write(reinterpret_cast<const char*>(&FDataHeader), sizeof(FDataHeader));
}

void TImageFilePartInfo::writePakHeader(std::ostream& Stream) const {
    Stream.seekp(0);
    Stream.write(reinterpret_cast<const char*>(&FPakInfoHeader), sizeof(FPakInfoHeader));
}

}  // namespace torvane
