// Internal. The framed cipher: AES-128-CBC over a frame made of a 32-bit
// little-endian length L, the L plain bytes and zero bytes up to the next
// multiple of 16. No further padding is added by the cipher itself.
// All functions are safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding/util/Result.h"

namespace morvex {

struct CipherKey {
    std::array<uint8_t, 16> key{};
    std::array<uint8_t, 16> iv{};

    // Uses the first 16 bytes of each text; a shorter text is completed with zero bytes.
    static CipherKey fromText(std::string_view keyText, std::string_view ivText);
};

struct Deciphered {
    Result result;
    std::vector<uint8_t> plain;  // the L bytes after the length field
    std::vector<uint8_t> tail;   // the padding bytes after them (zero in a well-made frame)
};

std::vector<uint8_t> encipherFrame(const CipherKey& key, const uint8_t* plain, size_t size);

// Fails for a ciphertext that is empty or not a multiple of 16 bytes, and for
// a length field that is negative or larger than the frame holds.
Deciphered decipherFrame(const CipherKey& key, const uint8_t* cipher, size_t size);

// Text carried in Base64: encipher then armour, and the reverse.
std::string encipherToBase64(const CipherKey& key, std::string_view text);
Result decipherFromBase64(const CipherKey& key, std::string_view base64, std::string& text);

}  // namespace morvex
