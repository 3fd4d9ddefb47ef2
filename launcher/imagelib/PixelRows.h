// Internal: conversion of stored bitmap rows (8, 16, 24, 32 bits) to A8R8G8B8 textures.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "launcher/imagelib/Texture.h"

namespace torvane {

enum class TRowOrder { TopDown, BottomUp };

// The fixed 256-colour palette of 8-bit images as stored: blue, green, red, reserved.
const std::array<std::array<std::uint8_t, 4>, 256>& FixedPalette();

// Fills `target` from `rows` (rows padded to 4 bytes). `alphaPlane`, when not empty, holds
// one byte per pixel in rows padded to 4 bytes and is used by 24-bit images. Rows that the
// data does not hold completely stay as they are (zero).
void ConvertRows(TTexture& target, std::span<const std::uint8_t> rows, int bitCount,
                 std::span<const std::uint8_t> alphaPlane, TRowOrder order);

}  // namespace torvane
