// Public (operator tools, tests, benchmarks): writes complete image libraries of each kind
// from sample images. PAK libraries are enciphered with the built-in image key ciphers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"
#include "tools/mklib/SampleImages.h"

namespace torvane::mklib {

// Writes `file` (".wzl" also gets its ".wzx"). For DATA a non-empty password makes a
// protected library (XVersion 1); for PAK it is the cipher password. Throws
// std::runtime_error naming the file when it cannot be written.
void WriteLibrary(const std::filesystem::path& file, const std::vector<TSampleImage>& images,
                  TWZLDATAFormat format, const std::string& password = {});

// The head the part table of a version package carries for a new library of `format`
// counting `count` images: the 68-byte DATA header, or the 269-byte PAK head enciphered with
// `password`. WZL libraries have none (empty).
std::string NewLibraryHead(TWZLDATAFormat format, std::int32_t count,
                           const std::string& password = {});

// Fills the launcher's image key slots with the built-in ciphers linked into this program,
// so that tools read PAK libraries without loading the key library.
void BindBuiltInImageKeys();

// zlib stream (RFC 1950) of `raw`.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level);

// The library kind named by a file's extension (".wzl", ".data", ".pak"); wNone otherwise.
TWZLDATAFormat FormatOfFileName(const std::filesystem::path& file);

}  // namespace torvane::mklib
