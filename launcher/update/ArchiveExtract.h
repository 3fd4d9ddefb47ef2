// Public. Unpacking RAR (4 and 5) and ZIP archives into a folder with libarchive. Safe from
// any thread for different folders.
//
// Only regular files and folders are written. An entry whose name is absolute or climbs
// with "..", a link, or a device is skipped with a log line; symbolic links already in the
// folder are neither followed nor written through. Files are streamed block by block.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvane {

class EArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Unpacks `archive` into `folder` (created when missing), replacing files there.
// Returns the names of the files written, relative to `folder` with '/' delimiters, in
// archive order; none when the file is not an archive that opens. Throws EArchiveError
// for a damaged entry or a file that cannot be written.
std::optional<std::vector<std::string>> ExtractArchive(const std::filesystem::path& archive,
                                                       const std::filesystem::path& folder);

}  // namespace torvane
