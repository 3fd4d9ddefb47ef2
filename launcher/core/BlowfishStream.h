// Internal to torvane_core: the Blowfish-CBC stream codec behind uEDCode.
// Every function here is safe to call from any thread.
//
// Ciphertext layout. A ciphertext is an 8-byte random initialisation vector (IV)
// followed by exactly as many bytes as the plaintext, so it is always 8 bytes
// longer than its plaintext and never padded. For a plaintext of n bytes, d = n % 8:
//   n == 0       the IV alone;
//   0 < n < 8    the plaintext XOR the first n bytes of Blowfish(IV) (a single CFB step:
//                a block too short to steal from is enciphered as a key stream);
//   d == 0       plain CBC over the plaintext, chained from the IV;
//   otherwise    CBC with ciphertext stealing, variant CS1 of NIST SP 800-38A's
//                addendum: the final partial block is zero-padded and chained as usual,
//                the cipher block before it is cut to its first d bytes, and the
//                complete cipher block of the partial one follows it.
//
// Key derivation: the Blowfish key is the SHA-256 digest of the password's UTF-8
// bytes, all 32 bytes used (a 256-bit Blowfish key). The built-in passwords are long
// random GUID texts, so a plain digest suffices; no salt, since the same password
// must give the same key in the launcher and in the tools that encipher for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace torvane {

// Raised for a ciphertext that cannot be deciphered and for failures of the
// cryptographic library.
class TCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kCipherBlockSize = 8;
// A ciphertext is its plaintext plus this many bytes (the IV in front).
inline constexpr std::size_t kCipherOverhead = kCipherBlockSize;

using TBlowfishKey = std::array<std::uint8_t, 32>;

TBlowfishKey DeriveBlowfishKey(std::string_view password);

// REQUIRES: cipher.size() == plain.size() + kCipherOverhead; the spans do not overlap.
void EncipherStream(std::span<const std::uint8_t> plain, std::span<std::uint8_t> cipher,
                    const TBlowfishKey& key);

// Throws TCipherError when cipher is shorter than the IV.
// REQUIRES: plain.size() == cipher.size() - kCipherOverhead; the spans do not overlap.
void DecipherStream(std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain,
                    const TBlowfishKey& key);

}  // namespace torvane
