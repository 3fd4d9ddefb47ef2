/*
 * Makes random 16-byte GUIDs marked as version 4, variant 1, and prints them as 32 hexadecimal
 * characters.
 */
#include "forwarding/util/Guid.h"

#include <openssl/rand.h>

#include <cstdio>
#include <random>

#include "forwarding/util/ByteOrder.h"

namespace morvex {

std::array<uint8_t, 16> newGuid() {
    std::array<uint8_t, 16> g{};
    // When OpenSSL cannot supply the bytes, std::random_device fills the GUID instead.
    if (RAND_bytes(g.data(), static_cast<int>(g.size())) != 1) {
        std::random_device device;
        for (auto& b : g) b = static_cast<uint8_t>(device());
    }
    g[7] = static_cast<uint8_t>((g[7] & 0x0F) | 0x40);  // version 4 (field 3, little-endian)
    g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);  // variant 1
    return g;
}

std::string guidText() {
    const auto g = newGuid();
    // Room for 32 hex characters plus the terminating zero; the first three fields are read
    // little-endian, so their bytes print in reverse order.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<uint32_t>(readLe32(g.data())), readLe16(g.data() + 4),
                  readLe16(g.data() + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

}  // namespace morvex
