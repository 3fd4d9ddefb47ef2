// The launch block as a client reads it.
#include "launcher/core/launch/LaunchBlock.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    try {
        ReadLaunchBlock({data, size});
    } catch (const std::exception&) {
        // a clear error for a damaged block
    }
    return 0;
}
