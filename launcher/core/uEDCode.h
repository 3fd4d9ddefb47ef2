// Public: the launcher's cipher routines (unit uEDCode). Blowfish-CBC with an IV in
// front and no padding, so every ciphertext is exactly 8 bytes longer than its
// plaintext; the layout and the key derivation are described in BlowfishStream.h.
// Every function is safe to call from any thread. Deciphering raises TCipherError
// for a ciphertext shorter than 8 bytes and TBase64Error for text that is not
// standard Base64; a wrong password is not detected here (the result is noise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/Base64.h"
#include "launcher/core/BlowfishStream.h"

namespace torvane {

std::vector<std::uint8_t> EncryptStreamWith(std::span<const std::uint8_t> plaintext,
                                            std::string_view password);
std::vector<std::uint8_t> DecryptStreamWith(std::span<const std::uint8_t> ciphertext,
                                            std::string_view password);

// Stream forms: consume the input from its position to its end, then write the
// whole result. Throw std::ios_base::failure when a stream fails.
void EncryptStreamWith(std::istream& plaintext, std::ostream& ciphertext,
                       std::string_view password);
void DecryptStreamWith(std::istream& ciphertext, std::ostream& plaintext,
                       std::string_view password);

// Base64-decodes and deciphers; the plaintext is UTF-16LE text, returned as UTF-8.
std::string DecryptTextWith(std::string_view cipherBase64, std::string_view password);

// DecryptTextWith with the built-in protected-text password.
std::string DecodeProtectedText(std::string_view cipherBase64);

// The inverse of DecodeProtectedText: UTF-8 text in, Base64 of the enciphered UTF-16LE
// text out. Used by the build step that enciphers the protected-text catalogue.
std::string ProtectText(std::string_view utf8Text);

// Enciphers `length` bytes at `buffer` and returns the standard Base64 text of the
// ciphertext (4 * ceil((length + 8) / 3) characters).
std::string EncryptBufferToBase64(const void* buffer, std::size_t length,
                                  std::string_view password);

// EncryptBufferToBase64 with the built-in launch-block password.
std::string EncryptLaunchBlock(const void* buffer, std::size_t length);

}  // namespace torvane
