// The photo-album detail page and the bitmap pictures that carry a file.
#include "launcher/update/AlbumUpdateTool.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    AlbumPictureUrls(fuzz::Text(data, size));
    try {
        DecodePictureData({data, size});
    } catch (const std::exception&) {
        // a clear error for a picture that carries no payload
    }
    return 0;
}
