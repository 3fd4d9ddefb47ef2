/*
 * Generates sample images from one mt19937 generator seeded by the caller. Image i takes the form
 * kForms[i % 7] and draws its size, offsets and bytes from the generator in turn, so the same
 * count, seed and pixelBytes give the same images. PNG images are encoded with libpng's simplified
 * write API from random BGRA pixels; other forms hold random padded rows, plus an 8-bit plane for
 * Bits24Alpha.
 */
#include "tools/mklib/SampleImages.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <stdexcept>

#include "launcher/imagelib/WilRecords.h"

namespace torvane::mklib {
namespace {

// The order fixes the cycle: with 50 images, images 6, 13, 20, 27, 34, 41 and 48 are empty.
constexpr TSampleForm kForms[] = {
    TSampleForm::Bits8,  TSampleForm::Bits16, TSampleForm::Bits24, TSampleForm::Bits24Alpha,
    TSampleForm::Bits32, TSampleForm::Png,    TSampleForm::Empty};

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::mt19937& random) {
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::mt19937& random) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    const auto pixels = RandomBytes(static_cast<std::size_t>(width) * height * 4, random);
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the needed size; the second writes into a
    // buffer of that size. A row stride of 0 means rows of width * 4 bytes with no gap.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    png.resize(size);
    return png;
}

TSampleImage MakeImage(TSampleForm form, int pixelBytes, std::mt19937& random) {
    TSampleImage image;
    image.Form = form;
    if (form == TSampleForm::Empty) return image;
    // Example: pixelBytes 256 gives side 9, the integer part of the square root of 85.3, so the
    // width is 9 to 13 and the height 9 to 11; Px and Py fall in -100 to 99. Empty images return
    // before drawing, so they use no random numbers.
    const int side = std::max(1, static_cast<int>(std::sqrt(pixelBytes / 3.0)));
    image.Width = static_cast<std::uint16_t>(side + random() % 5);
    image.Height = static_cast<std::uint16_t>(side + random() % 3);
    image.Px = static_cast<std::int16_t>(static_cast<int>(random() % 200) - 100);
    image.Py = static_cast<std::int16_t>(static_cast<int>(random() % 200) - 100);
    if (form == TSampleForm::Png) {
        image.Data = EncodePng(image.Width, image.Height, random);
        return image;
    }
    std::size_t size = image.Height * PaddedRowSize(image.Width, image.BitCount());
    if (image.HasAlphaPlane()) size += image.Height * PaddedRowSize(image.Width, 8);
    image.Data = RandomBytes(size, random);
    return image;
}

}  // namespace

int TSampleImage::BitCount() const {
    switch (Form) {
        case TSampleForm::Bits8:
            return 8;
        case TSampleForm::Bits16:
            return 16;
        case TSampleForm::Bits24:
        case TSampleForm::Bits24Alpha:
            return 24;
        case TSampleForm::Bits32:
        case TSampleForm::Png:
            return 32;
        case TSampleForm::Empty:
            return 0;
    }
    return 0;
}

std::vector<TSampleImage> MakeSampleImages(int count, std::uint32_t seed, int pixelBytes) {
    std::mt19937 random(seed);
    std::vector<TSampleImage> images;
    images.reserve(count);
    for (int i = 0; i < count; ++i) {
        images.push_back(MakeImage(kForms[i % std::size(kForms)], pixelBytes, random));
    }
    return images;
}

}  // namespace torvane::mklib
