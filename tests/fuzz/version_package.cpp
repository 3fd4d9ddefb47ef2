// The micro-client version package: the first byte chooses whether the rest is the package
// as stored (a zlib stream) or its inflated content, compressed here.
#include <string>

#include "launcher/microclient/MiniVerPackage.h"
#include "tests/fuzz/Deflate.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    std::span<const std::uint8_t> input(data, size);
    const bool plain = fuzz::TakeByte(input) & 1;
    const auto packed = plain ? fuzz::Deflate(input) : std::vector(input.begin(), input.end());
    try {
        TMiniResFilePackage package;
        package.SetCheckPassword(false);
        package.LoadPackageFromBytes(packed, "password");
        package.EachImage([](const std::string&, TImageFilePartInfo&) {});
        package.IncludeFile("Data\\Hum.wzl");
        package.IncludeSoundFile("Wav\\1.wav");
    } catch (const std::exception&) {
        // a clear error for a damaged package
    }
    return 0;
}
