// The skin data: the package as stored in the launcher, and the package inside it.
#include "launcher/ui/skin/SkinData.h"
#include "launcher/ui/skin/SkinPackage.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    try {
        ReadSkinPackage({data, size});
    } catch (const std::exception&) {
        // a clear error for a damaged package
    }
    try {
        DecodeSkinData({data, size});
    } catch (const std::exception&) {
    }
    return 0;
}
