// The share-disk pages and answers the download links are taken from.
#include "launcher/update/HttpUpdateTool.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    BaiduDirectLink(text);
    Disk360DirectLink(text);
    WithoutBackslashes(text);
    ExtractBetween(text, "picSign: '", "'");
    return 0;
}
