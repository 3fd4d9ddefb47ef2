// Internal to the image key library and the operator's library writer: the ciphers behind
// the exports.
//
// Keys: HMAC-SHA-512 of the password under a built-in salt gives an AES-256-XTS key (buffers
// of 16 bytes or more, tweaked per role) and an AES-256-CTR key (shorter buffers). XTS is
// used because every call must encipher in place without room for a nonce. A PAK head keeps
// in its last 20 plain bytes a truncated HMAC-SHA-256 of the bytes before them, which is how
// a password is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvane::imagekey {

enum class TRole : std::uint8_t { PakInfo = 1, ImageInfo = 2, Index = 3 };

void Encipher(std::uint8_t* buffer, std::size_t length, std::string_view password, TRole role);
void Decipher(std::uint8_t* buffer, std::size_t length, std::string_view password, TRole role);

// Check value stored at the end of a plain 269-byte head.
inline constexpr std::size_t kPakInfoSize = 269;
inline constexpr std::size_t kCheckSize = 20;

void SealPakInfo(std::uint8_t* pakInfo, std::string_view password);
bool OpenPakInfo(std::uint8_t* pakInfo, std::string_view password);

}  // namespace torvane::imagekey
