// The DATA library reader on a hostile file: open it, then ask for the size, head and
// decoded texture of its first images.
#include "launcher/imagelib/WMPackageImages.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LibraryWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    fuzz::TScratch scratch;
    const auto file = scratch.File("l.data", {data, size});
    try {
        TWMPackageImages library(nullptr);
        fuzz::WalkLibrary(library, file);
    } catch (const std::exception&) {
        // a clear error for a damaged library
    }
    return 0;
}
