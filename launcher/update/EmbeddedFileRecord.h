// Public. The embedded-file block of a packed launcher, shared by its reader (the update
// flow) and its writer (torvane-pack). Pure functions, safe from any thread.
//
// The block sits between the skin data and the configuration block; it is a sequence of
// records, each a 408-byte header followed by the file's bytes:
//   0    201  target folder: length byte + up to 200 ANSI characters
//   201  201  file name: same form; only its file-name part is used
//   402  1    compressed: non-zero when the data is a zlib stream
//   403  1    overwrite: non-zero when an existing file is to be replaced
//   404  4    data size in bytes, unsigned, little-endian
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::size_t kEmbeddedHeaderSize = 408;
inline constexpr std::size_t kEmbeddedTextCapacity = 200;

class EEmbeddedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TEmbeddedFileHeader {
    std::string Folder;    // ANSI bytes
    std::string FileName;  // ANSI bytes
    bool Compressed = false;
    bool Overwrite = false;
    std::uint32_t DataSize = 0;
};

using TEmbeddedHeaderBytes = std::array<std::uint8_t, kEmbeddedHeaderSize>;

// Throws EEmbeddedFileError for a text longer than 200 bytes.
TEmbeddedHeaderBytes EncodeEmbeddedFileHeader(const TEmbeddedFileHeader& header);
// Length bytes above 200 are refused with EEmbeddedFileError.
TEmbeddedFileHeader DecodeEmbeddedFileHeader(const TEmbeddedHeaderBytes& bytes);

}  // namespace torvane
