/*
 * Decodes compressed image data with zlib and libpng under size limits. InflateBounded grows its
 * output in steps based on the input size and stops at a ceiling the caller gives. DecodePngInto
 * reads a PNG through libpng's simplified API as BGRA and copies it pixel by pixel into a
 * TTexture. It refuses any image with more pixels than the texture holds.
 */
#include "launcher/imagelib/ImageCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace torvane {

std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> input, std::size_t limit) {
    std::vector<std::uint8_t> out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    // An input of 300 bytes gives steps of 512 bytes; an empty input still gives 256, so each
    // round offers zlib some room.
    const std::size_t step = std::max<std::size_t>((input.size() + 255) / 256 * 256, 256);
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < limit) {
        const std::size_t before = out.size();
        out.resize(std::min(before + step, limit));
        z.next_out = out.data() + before;
        z.avail_out = static_cast<uInt>(out.size() - before);
        rc = inflate(&z, Z_NO_FLUSH);
        // Shrinks the vector back to what inflate actually wrote, so it never holds unwritten tail
        // bytes between rounds.
        out.resize(out.size() - z.avail_out);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ends before the stream does
    }
    inflateEnd(&z);
    return out;
}

bool DecodePngInto(TTexture& target, std::span<const std::uint8_t> png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    constexpr std::size_t kColourTypeOffset = 25;  // signature 8, chunk head 8, IHDR fields 9
    // Byte 25 is the colour type field of IHDR, read straight from the stream.
    const bool keepAlpha = png.size() > kColourTypeOffset && png[kColourTypeOffset] == 6;
    // A PNG larger than the head it belongs to is inconsistent; refusing it also bounds the
    // memory a hostile stream can claim.
    if (std::uint64_t{image.width} * image.height >
        static_cast<std::uint64_t>(target.Width) * target.Height) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    const int width = std::min<int>(target.Width, static_cast<int>(image.width));
    const int height = std::min<int>(target.Height, static_cast<int>(image.height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (int x = 0; x < width; ++x) {
            std::uint32_t value;
            std::memcpy(&value, row + 4 * x, 4);
            // Without kept alpha the top byte is forced to 0xFF, which makes the pixel opaque.
            target.At(x, y) = keepAlpha ? value : (value | 0xFF000000u);
        }
    }
    return true;
}

}  // namespace torvane
