// Public (operator tools, tests, benchmarks): deterministic sample images of every stored
// form, for building image libraries without game data.
#pragma once

#include <cstdint>
#include <vector>

namespace torvane::mklib {

enum class TSampleForm : std::uint8_t { Bits8, Bits16, Bits24, Bits24Alpha, Bits32, Png, Empty };

struct TSampleImage {
    TSampleForm Form = TSampleForm::Empty;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::int16_t Px = 0;
    std::int16_t Py = 0;
    // Colour rows (padded to 4 bytes) followed by the alpha plane for Bits24Alpha, in the
    // order they are stored; for Png the PNG stream.
    std::vector<std::uint8_t> Data;

    int BitCount() const;
    bool HasAlphaPlane() const { return Form == TSampleForm::Bits24Alpha; }
};

// `count` images cycling through every form; `pixelBytes` grows each image's area (about
// that many pixel bytes per image). The same arguments give the same images.
std::vector<TSampleImage> MakeSampleImages(int count, std::uint32_t seed, int pixelBytes = 256);

}  // namespace torvane::mklib
