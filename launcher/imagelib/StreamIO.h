// Internal: exact and partial reads and writes on std::iostreams with clear errors.
// Every reader of the image library formats goes through these, so that a short or failing
// stream gives a TStreamReadError naming what was being read, never undefined data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

class TStreamReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStreamWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads up to `count` bytes; returns how many arrived. Clears eof/fail so the stream stays
// usable for seeks afterwards.
std::size_t ReadUpTo(std::istream& stream, void* buffer, std::size_t count);

// Reads exactly `count` bytes or throws TStreamReadError("Stream read error: <what>").
void ReadExact(std::istream& stream, void* buffer, std::size_t count, std::string_view what);

void WriteAll(std::ostream& stream, const void* buffer, std::size_t count, std::string_view what);

// Hands buffered bytes to the file system; throws TStreamWriteError when it refuses them,
// so a write that fails at the end is seen before success is reported.
void FlushAll(std::ostream& stream, std::string_view what);

// Moves the read position; throws TStreamReadError when the stream refuses.
void SeekRead(std::istream& stream, std::int64_t position, std::string_view what);
void SeekWrite(std::ostream& stream, std::int64_t position, std::string_view what);

// Total size of the stream; the read position is left unchanged.
std::int64_t StreamSize(std::istream& stream);

}  // namespace torvane
