// The framed cipher of the forwarding library: raw frames and Base64-carried text.
#include <string>

#include "forwarding/util/FramedCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvex;
    const CipherKey key = CipherKey::fromText("fuzz key", "fuzz iv");
    decipherFrame(key, data, size);
    std::string text;
    decipherFromBase64(key, {reinterpret_cast<const char*>(data), size}, text);
    return 0;
}
