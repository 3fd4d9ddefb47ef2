// The forwarding configuration text. The first byte chooses whether the rest is the text as
// received, or the blob under its Base64, armoured here so that the blob reader is reached.
#include "forwarding/config/LinkConfig.h"
#include "forwarding/util/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvex;
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) text = base64Encode(data + 1, size - 1);
    LinkConfig config;
    parseConfig(text, builtInConfigKey(), config);
    elementValue(text, "ip");
    decimalField(text);
    return 0;
}
