// The IP data of the forwarding library. The first byte chooses whether the rest is the
// wrapped form as received, or the plain text that is enciphered and wrapped here so that
// the entry reader is reached.
#include <span>
#include <vector>

#include "forwarding/config/IPData.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/FramedCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvex;
    if (size == 0) return 0;
    const CipherKey key = CipherKey::fromText("fuzz key", "fuzz iv");
    std::vector<std::uint8_t> wrapped(data + 1, data + size);
    if (data[0] & 1) {
        const std::vector<std::uint8_t> frame = encipherFrame(key, data + 1, size - 1);
        wrapped.assign(4, 0);
        writeLe32(wrapped.data(), static_cast<int32_t>(frame.size()));
        wrapped.insert(wrapped.end(), frame.begin(), frame.end());
    }
    IPData ips;
    ips.load(wrapped.data(), wrapped.size(), key);
    ips.entries();
    return 0;
}
