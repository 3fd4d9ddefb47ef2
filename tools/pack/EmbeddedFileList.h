// The operator's list of files to embed in a packed launcher (docs/formats/embedded-files.md)
// and the embedded-file block made from it. Pure functions apart from reading the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace torvane {

// The message names the line and what is wrong with it.
class TEmbedListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TEmbeddedFileSpec {
    std::string Folder;            // target folder as the launcher reads it (UTF-8)
    std::filesystem::path Source;  // the file to embed; its file name is recorded
    bool Compressed = false;
    bool Overwrite = false;
};

// Parses list text (UTF-8); relative sources are taken from `baseFolder`.
// Throws TEmbedListError.
std::vector<TEmbeddedFileSpec> ParseEmbeddedFileList(std::string_view content,
                                                     const std::filesystem::path& baseFolder);

// The block of records for `files`, texts in the ANSI code page. Throws TEmbedListError for
// a file that cannot be read, a text the code page cannot write or longer than 200 bytes,
// or a file of 4 GiB or more.
std::vector<std::uint8_t> BuildEmbeddedBlock(const std::vector<TEmbeddedFileSpec>& files);

// Reads the list file and builds its block. Throws TEmbedListError.
std::vector<std::uint8_t> ReadEmbeddedFileList(const std::filesystem::path& listFile);

}  // namespace torvane
