/*
 * Turns stored bitmap rows of 8, 16, 24 or 32 bits per pixel into the 0xAARRGGBB pixels of a
 * TTexture. ConvertRows walks the stored rows, places each at its texture row for the given row
 * order and hands it to ConvertRow, which picks a per-pixel decoder by bit count. 8-bit pixels
 * index the palette that MakePalette builds once behind FixedPalette, and 24-bit pixels may take
 * alpha from a separate plane.
 */
#include "launcher/imagelib/PixelRows.h"

#include <cstring>

#include "launcher/imagelib/WilRecords.h"

namespace torvane {
namespace {

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A 6x6x6 colour cube followed by a 40-step grey ramp.
std::array<std::array<std::uint8_t, 4>, 256> MakePalette() {
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    int i = 0;
    // Each entry is stored as blue, green, red, reserved, with every channel in steps of 51 from 0
    // to 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[i++] = {static_cast<std::uint8_t>(b * 51),
                                static_cast<std::uint8_t>(g * 51),
                                static_cast<std::uint8_t>(r * 51), 0};
    // The cube fills 216 entries and leaves 40 for the ramp: step 0 gives 6 and step 39 gives 6 +
    // 249 = 255.
    for (int step = 0; i < 256; ++i, ++step) {
        const auto grey = static_cast<std::uint8_t>(6 + step * 249 / 39);
        palette[i] = {grey, grey, grey, 0};
    }
    return palette;
}

std::uint32_t Pixel8(const std::uint8_t* p) {
    // Index 0 is fully transparent rather than the palette's black.
    if (*p == 0) return 0;
    const auto& c = FixedPalette()[*p];
    return Argb(255, c[2], c[1], c[0]);
}

std::uint32_t Pixel16(const std::uint8_t* p) {
    // Little-endian RGB565: 0xF800 gives red 248, green 0 and blue 0, so 0xFFF80000.
    const std::uint32_t word = p[0] | (p[1] << 8);
    if (word == 0) return 0;
    return Argb(255, ((word >> 11) & 0x1F) << 3, ((word >> 5) & 0x3F) << 2, (word & 0x1F) << 3);
}

std::uint32_t Pixel24(const std::uint8_t* p, std::uint32_t alpha) {
    // Only black with alpha 255 becomes fully transparent, whether that 255 came from the alpha
    // plane or the default.
    if (alpha == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) return 0;
    return Argb(alpha, p[2], p[1], p[0]);
}

std::uint32_t Pixel32(const std::uint8_t* p) {
    return Argb(p[3], p[2], p[1], p[0]);
}

void ConvertRow(std::uint32_t* out, const std::uint8_t* row, const std::uint8_t* alphaRow,
                int width, int bitCount) {
    for (int x = 0; x < width; ++x) {
        switch (bitCount) {
            case 8:
                out[x] = Pixel8(row + x);
                break;
            case 16:
                out[x] = Pixel16(row + 2 * x);
                break;
            case 24:
                out[x] = Pixel24(row + 3 * x, alphaRow ? alphaRow[x] : 255);
                break;
            case 32:
                out[x] = Pixel32(row + 4 * x);
                break;
            default:
                return;
        }
    }
}

}  // namespace

const std::array<std::array<std::uint8_t, 4>, 256>& FixedPalette() {
    static const auto palette = MakePalette();
    return palette;
}

void ConvertRows(TTexture& target, std::span<const std::uint8_t> rows, int bitCount,
                 std::span<const std::uint8_t> alphaPlane, TRowOrder order) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return;
    // Rows of a zero-width image take no bytes, so every row would seem present.
    if (target.Width <= 0 || target.Height <= 0) return;
    const auto rowSize = static_cast<std::size_t>(PaddedRowSize(target.Width, bitCount));
    const auto alphaRowSize = static_cast<std::size_t>(PaddedRowSize(target.Width, 8));
    const bool hasAlpha = bitCount == 24 && !alphaPlane.empty();
    for (int stored = 0; stored < target.Height; ++stored) {
        // A row that the data holds only in part ends the conversion, so that row and every later
        // one stay zero.
        if ((stored + 1) * rowSize > rows.size()) break;
        const std::uint8_t* alphaRow = nullptr;
        // A short alpha plane does not stop the conversion: rows past its end are converted as
        // opaque, with alpha 255.
        if (hasAlpha && (stored + 1) * alphaRowSize <= alphaPlane.size())
            alphaRow = alphaPlane.data() + stored * alphaRowSize;
        // With BottomUp, stored row 0 lands at y = Height - 1.
        const int y = order == TRowOrder::TopDown ? stored : target.Height - 1 - stored;
        ConvertRow(&target.At(0, y), rows.data() + stored * rowSize, alphaRow, target.Width,
                   bitCount);
    }
}

}  // namespace torvane
