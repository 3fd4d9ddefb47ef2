// Public: the in-memory image a library decodes into, and the per-image slot record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane {

// 32-bit A8R8G8B8 image, one uint32 per pixel (0xAARRGGBB), rows from the top down.
struct TTexture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    TTexture(int width, int height)
        : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, 0) {}
    std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Stands where a graphics device is passed; textures are plain memory here.
struct TImageDevice {};

// One slot of a library: drawing offsets, the decoded texture and its last use.
struct TDXImage {
    std::int16_t nPx = 0;
    std::int16_t nPy = 0;
    std::unique_ptr<TTexture> Surface;
    std::uint32_t dwLatestTime = 0;
};

// Memory attributed to one slot record, as counted on the library memory counter.
inline constexpr std::int64_t kDXImageRecordSize = 12;

}  // namespace torvane
