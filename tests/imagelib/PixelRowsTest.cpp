/*
 * Table-driven checks of ConvertRows, which fills a TTexture's 32-bit pixels from stored rows with
 * an optional alpha plane, in top-down or bottom-up order. Each case gives the input bytes and the
 * exact pixels expected, and its name labels the case when it fails.
 */
#include <gtest/gtest.h>

#include "launcher/imagelib/PixelRows.h"

namespace torvane {
namespace {

// Rows and the alpha plane are padded to four bytes each. Two 8-bit pixels take 4 bytes, three
// 16-bit pixels take 6 bytes plus 2 of padding, and two 24-bit pixels take 6 plus 2.
struct TRowCase {
    const char* name;
    int width;
    int height;
    int bitCount;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> alpha;
    TRowOrder order;
    std::vector<std::uint32_t> expected;
};

// The palette entry is laid out blue, green, red, so c[2] goes to bits 16 to 23. The result is
// always opaque.
std::uint32_t PaletteColour(int index) {
    const auto& c = FixedPalette()[index];
    return 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
}

class PixelRowsTest : public testing::TestWithParam<TRowCase> {};

TEST_P(PixelRowsTest, ConvertsAsTheTableSays) {
    const auto& c = GetParam();
    TTexture texture(c.width, c.height);
    ConvertRows(texture, c.rows, c.bitCount, c.alpha, c.order);
    EXPECT_EQ(texture.Pixels, c.expected);
}

// The 565 word 0xF800 widens to red 0xF8 and 0x07E0 widens to green 0xFC. A zero word and a black
// 24-bit pixel both come out as 0, but an alpha byte of 128 on that black pixel gives 0x80000000.
// 32-bit data keeps its own alpha byte. Bottom-up order puts the first stored row last. A row
// missing from short data stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelRowsTest,
    testing::Values(
        TRowCase{"Palette0Transparent",
                 2,
                 1,
                 8,
                 {0, 1, 0, 0},
                 {},
                 TRowOrder::TopDown,
                 {0, PaletteColour(1)}},
        TRowCase{"Word565Widened",
                 3,
                 1,
                 16,
                 {0x00, 0xF8, 0x00, 0x00, 0xE0, 0x07, 0, 0},
                 {},
                 TRowOrder::TopDown,
                 {0xFFF80000u, 0, 0xFF00FC00u}},
        TRowCase{"Black24Transparent",
                 2,
                 1,
                 24,
                 {0, 0, 0, 1, 2, 3, 0, 0},
                 {},
                 TRowOrder::TopDown,
                 {0, 0xFF030201u}},
        TRowCase{"AlphaPlane24",
                 2,
                 1,
                 24,
                 {0, 0, 0, 1, 2, 3, 0, 0},
                 {128, 255, 0, 0},
                 TRowOrder::TopDown,
                 {0x80000000u, 0xFF030201u}},
        TRowCase{"Bits32AsStored", 1, 1, 32, {1, 2, 3, 4}, {}, TRowOrder::TopDown, {0x04030201u}},
        TRowCase{"BottomUpRows",
                 1,
                 2,
                 8,
                 {1, 0, 0, 0, 2, 0, 0, 0},
                 {},
                 TRowOrder::BottomUp,
                 {PaletteColour(2), PaletteColour(1)}},
        TRowCase{"ShortDataLeavesRowsZero",
                 1,
                 2,
                 32,
                 {1, 2, 3, 4},
                 {},
                 TRowOrder::TopDown,
                 {0x04030201u, 0}},
        TRowCase{
            "UnknownBitCountDrawsNothing", 1, 1, 12, {1, 2, 3, 4}, {}, TRowOrder::TopDown, {0}},
        // A head of width 0 has rows of 0 bytes: every row "fits", none has a pixel.
        TRowCase{"ZeroWidthHasNoPixelToTouch", 0, 2, 8, {1, 2, 3, 4}, {}, TRowOrder::BottomUp, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane
