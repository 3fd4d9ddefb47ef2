// The part merge fed a hostile part stream: two selector bytes choose the library kind and
// the part's range within a library of 16 images; the rest is the part data (its signature
// is put in front, so the records are reached).
#include <cstring>
#include <sstream>

#include "launcher/imagelib/WzlMerge.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/mklib/LibraryWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    constexpr std::int32_t kCount = 16;
    std::span<const std::uint8_t> input(data, size);
    const std::uint8_t kind = fuzz::TakeByte(input);
    const std::uint8_t range = fuzz::TakeByte(input);
    const auto format = static_cast<TWZLDATAFormat>(kind % 3 + 1);
    const std::int32_t first = range & 0xF;
    const std::int32_t last = std::min<std::int32_t>(first + (range >> 4), kCount - 1);
    mklib::BindBuiltInImageKeys();
    fuzz::TScratch scratch;
    std::string part(reinterpret_cast<const char*>(&kPartSignature), 4);
    part.append(fuzz::Text(input.data(), input.size()));
    const char* name = format == wWZL ? "p.wzl" : format == wDATA ? "p.data" : "p.pak";
    std::istringstream head(mklib::NewLibraryHead(format, kCount));
    std::istringstream stream(part);
    try {
        MergeImagePart((scratch.Path() / name).string(), first, last, &head, stream, format,
                       kCount);
    } catch (const std::exception&) {
        // a clear error for a damaged part
    }
    return 0;
}
