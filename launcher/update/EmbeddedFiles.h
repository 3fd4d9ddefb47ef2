// Public. Releasing the files embedded in the launcher's executable into the game folder,
// and unpacking released ZIP archives. Run on the update flow's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

namespace torvane {

struct TGameFolders {
    std::string GameDir;      // the game folder
    std::string ResourceDir;  // the client's resource folder, relative to GameDir
};

// Writes the records of the embedded-file block from `stream`, positioned at the block's
// start, while its position is below `blockEnd`. A record with data size 0 is skipped; an
// existing target is replaced only when the record says so; a target whose full name holds
// "zip" is then unpacked into its folder. A failure of one record (also an unsafe folder or
// name) is logged and the next record is read. Throws EEmbeddedFileError when the block
// itself is damaged (a header or data running past `blockEnd`, a length byte above 200).
void ReleaseEmbeddedFiles(std::istream& stream, std::uint64_t blockEnd,
                          const TGameFolders& folders);

// Unpacks the ZIP archive `zipFile` into `folder`, replacing files there. Throws
// EArchiveError when it is not an archive that opens or cannot be unpacked.
void UnzipReleasedFile(const std::filesystem::path& zipFile, const std::filesystem::path& folder);

}  // namespace torvane
