/*
 * Wraps std::istream and std::ostream reads, writes, seeks and size queries so that failures
 * become TStreamReadError or TStreamWriteError carrying the caller's `what` text. Reads and seeks
 * clear the stream's error state, so the next seek still works.
 */
#include "launcher/imagelib/StreamIO.h"

namespace torvane {

std::size_t ReadUpTo(std::istream& stream, void* buffer, std::size_t count) {
    if (count == 0) return 0;
    stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto got = static_cast<std::size_t>(stream.gcount());
    // A short read sets eof and fail, but gcount still holds the partial count.
    if (!stream) stream.clear();
    return got;
}

void ReadExact(std::istream& stream, void* buffer, std::size_t count, std::string_view what) {
    if (ReadUpTo(stream, buffer, count) != count) {
        throw TStreamReadError("Stream read error: " + std::string(what));
    }
}

void WriteAll(std::ostream& stream, const void* buffer, std::size_t count, std::string_view what) {
    stream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    if (!stream) throw TStreamWriteError("Stream write error: " + std::string(what));
}

void FlushAll(std::ostream& stream, std::string_view what) {
    if (!stream.flush()) throw TStreamWriteError("Stream write error: " + std::string(what));
}

void SeekRead(std::istream& stream, std::int64_t position, std::string_view what) {
    // An error state left by an earlier short read would make seekg fail, so it is cleared first.
    stream.clear();
    if (position < 0 || !stream.seekg(position)) {
        stream.clear();
        throw TStreamReadError("Stream seek error: " + std::string(what));
    }
}

void SeekWrite(std::ostream& stream, std::int64_t position, std::string_view what) {
    stream.clear();
    if (position < 0 || !stream.seekp(position)) {
        stream.clear();
        throw TStreamWriteError("Stream seek error: " + std::string(what));
    }
}

std::int64_t StreamSize(std::istream& stream) {
    stream.clear();
    const auto here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::int64_t size = stream.tellg();
    stream.seekg(here);
    stream.clear();
    // tellg gives -1 when the stream cannot report a position, and that counts as size 0.
    return size < 0 ? 0 : size;
}

}  // namespace torvane
