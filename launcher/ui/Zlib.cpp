/*
 * Compresses and expands whole in-memory buffers with zlib, turning every failure into ZlibError.
 * Compression is a single compress2 call. Decompression inflates in a loop into a growing buffer,
 * stops at a caller-set limit, and then tells the end states apart.
 */
#include "launcher/ui/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace torvane {

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data) {
    // compressBound gives the worst-case size, so compress2 cannot run out of room; the vector is
    // then shrunk to the real size.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw ZlibError("zlib compression failed");
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> data, std::size_t limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw ZlibError("zlib initialisation failed");
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    std::vector<std::uint8_t> out;
    int result = Z_OK;
    while (result == Z_OK) {
        if (out.size() >= limit) break;
        std::size_t done = out.size();
        // The buffer doubles from 4096 bytes and is capped at `limit`. With limit 10000 it grows
        // 4096, 8192, 10000. After each pass the unused tail is trimmed off.
        out.resize(std::min(limit, std::max<std::size_t>(4096, done * 2)));
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(out.size() - done);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    std::size_t leftover = stream.avail_in;
    // The message is copied before inflateEnd releases the stream.
    std::string message = stream.msg != nullptr ? stream.msg : "unknown error";
    inflateEnd(&stream);
    // Z_STREAM_END with input left over means trailing bytes. Z_OK here means the limit stopped
    // the loop before the stream ended. Z_BUF_ERROR means the input ran out first.
    if (result == Z_STREAM_END && leftover == 0) return out;
    if (result == Z_STREAM_END) throw ZlibError("bytes after the end of the zlib stream");
    if (result == Z_OK)
        throw ZlibError("inflated data exceeds " + std::to_string(limit) + " bytes");
    if (result == Z_BUF_ERROR) throw ZlibError("zlib stream truncated");
    throw ZlibError("zlib stream damaged: " + message);
}

}  // namespace torvane
