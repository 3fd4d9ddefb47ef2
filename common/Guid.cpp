/*
 * Makes a random version 4 GUID from 16 OpenSSL random bytes, setting the version and variant bits
 * before writing them as 32 upper-case hex characters.
 */
#include "common/Guid.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "common/HexText.h"

namespace torvane {

std::string NewGuidText() {
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a new GUID");
    }
    // Only the high bits of bytes 6 and 8 change; the rest stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return UpperHexText(bytes);
}

}  // namespace torvane
