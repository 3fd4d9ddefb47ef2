// The part merge reading a hostile existing library: the first byte chooses the kind (WZL:
// the rest is the ".wzx" index file; DATA: the ".data" file) and the package's image count;
// a fixed valid part of images 2 and 3 is merged into it.
#include <sstream>

#include "launcher/imagelib/WzlMerge.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/mklib/LibraryWriter.h"

namespace {

std::string TwoImagePart() {
    using namespace torvane;
    std::string part(reinterpret_cast<const char*>(&kPartSignature), 4);
    for (std::int32_t length : {5, 0}) {
        part.append(reinterpret_cast<const char*>(&length), 4);
        part.append(static_cast<std::size_t>(length), 'r');
    }
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    std::span<const std::uint8_t> input(data, size);
    const std::uint8_t selector = fuzz::TakeByte(input);
    const bool wzl = selector & 1;
    const std::int32_t count = 4 + (selector >> 1);
    fuzz::TScratch scratch;
    std::string name = (scratch.Path() / (wzl ? "m.wzl" : "m.data")).string();
    if (wzl) {
        scratch.File("m.wzx", input);
        scratch.File("m.wzl", {});
    } else {
        scratch.File("m.data", input);
    }
    std::istringstream head(mklib::NewLibraryHead(wDATA, count));
    std::istringstream part(TwoImagePart());
    try {
        MergeImagePart(name, 2, 3, &head, part, wzl ? wWZL : wDATA, count);
    } catch (const std::exception&) {
        // a clear error for a damaged library
    }
    return 0;
}
