// The login codec's decoders: message header, text, block and the raw 6-bit decoder.
#include <vector>

#include "launcher/account/EDcode.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    DecodeMsgHeader(text);
    DecodeMsgText(text);
    std::uint8_t block[64];
    DecodeMsgBlock(text, block, sizeof(block));
    std::vector<std::uint8_t> raw(Decoded6BitLength(size));
    Decode6Bit(text.data(), size, raw.data());
    return 0;
}
