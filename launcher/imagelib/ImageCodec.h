// Internal: zlib inflation with an output bound and PNG decoding through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "launcher/imagelib/Texture.h"

namespace torvane {

// Deflate's largest expansion: a zlib stream inflates to at most this many times its size.
inline constexpr std::int64_t kMaxDeflateRatio = 1032;

// Inflates a zlib stream (RFC 1950). Output grows in steps of the input size rounded up to
// 256 bytes and stops at `limit` bytes, so a hostile stream cannot claim unbounded memory.
// A stream that is corrupt or ends early yields what was inflated before the fault.
std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> input, std::size_t limit);

// Decodes a PNG stream into `target` (the overlapping area when the sizes differ). Colour
// type 6 keeps its alpha; every other PNG is drawn opaque. Returns false for a PNG that
// libpng refuses.
bool DecodePngInto(TTexture& target, std::span<const std::uint8_t> png);

}  // namespace torvane
