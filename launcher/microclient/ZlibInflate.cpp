/*
 * Inflates one zlib stream through a 64 KiB stack buffer, appending each round's output to a
 * string. The loop stops at the end of the stream, at a zlib error, or once the output passes
 * maxSize.
 */
#include "launcher/microclient/ZlibInflate.h"

#include <zlib.h>

#include <stdexcept>

namespace torvane {

std::string InflateZlib(std::string_view data, std::size_t maxSize) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
    std::string out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // The bytes produced this round are the buffer size minus the room that is left.
        out.append(buffer, sizeof buffer - stream.avail_out);
        // The limit is checked only after appending, so the output can pass maxSize by up to one
        // buffer before the loop stops. Z_MEM_ERROR serves here only as a non-OK value that ends
        // the loop.
        if (out.size() > maxSize) result = Z_MEM_ERROR;
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // input ends early
    }
    inflateEnd(&stream);
    // The message depends on size: output past maxSize means the limit was hit, and anything else
    // means the data is damaged.
    if (result != Z_STREAM_END)
        throw std::runtime_error(out.size() > maxSize ? "zlib: data inflates beyond the limit"
                                                      : "zlib: damaged or truncated data");
    return out;
}

}  // namespace torvane
