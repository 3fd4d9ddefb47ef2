// Public: the enciphered configuration block at the very end of a launcher executable.
// Shared by the record reader and by the packaging tool that writes it, so the two
// cannot drift. Safe from any thread.
//
// Block: the 2548-byte record enciphered with configuration password 2, the result
// enciphered with configuration password 1 (each pass adds 8 bytes): 2564 bytes.
//
// Check value. Deciphering with a wrong password (a block enciphered once, or with the
// passwords swapped) yields noise that the cipher cannot tell from a record. The
// packer therefore writes a check value into the record's reserved area: the magic
// "TVC1" at reserved byte 0 and, at reserved bytes 4..35, the SHA-256 digest of record
// bytes 0..2288 (every field before the reserved area) followed by the magic. The
// reader refuses a record whose check value does not match, and one whose text length
// byte exceeds its field. The remaining 223 reserved bytes (ClientRunner and zero fill)
// are not covered by the digest, so records packed before ClientRunner existed still
// read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "launcher/core/BlowfishStream.h"
#include "launcher/core/LauncherConfig.h"

namespace torvane {

inline constexpr std::size_t kLauncherConfigSize = sizeof(TLauncherConfig);
inline constexpr std::size_t kLauncherConfigBlockSize = kLauncherConfigSize + 2 * kCipherOverhead;
static_assert(kLauncherConfigBlockSize == 2564);

inline constexpr std::string_view kConfigCheckMagic = "TVC1";
inline constexpr std::size_t kConfigCheckMagicOffset = 0;   // within CheckValue
inline constexpr std::size_t kConfigCheckDigestOffset = 4;  // within CheckValue
inline constexpr std::size_t kConfigCheckDigestSize = 32;

using TLauncherConfigBlock = std::array<std::uint8_t, kLauncherConfigBlockSize>;

// Writes the check value into config.CheckValue.
void SealLauncherConfig(TLauncherConfig& config);

// True when the record carries a matching check value.
bool HasValidCheckValue(const TLauncherConfig& config);

// Seals a copy of `config` and enciphers it twice into a block.
TLauncherConfigBlock EncipherLauncherConfig(TLauncherConfig config);

// Deciphers a block and verifies it. Throws TLauncherConfigError.
TLauncherConfig DecipherLauncherConfig(std::span<const std::uint8_t> block);

}  // namespace torvane
