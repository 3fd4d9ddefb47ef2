// Public: the merge of one downloaded part into an image library, and the PAK password table.
//
// MergeImagePart is meant for one merging thread. The password table is guarded and may be
// used from any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"

namespace torvane {

class TMergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Size of the buffer records are copied through.
inline constexpr std::size_t kMergeCopyBufferSize = 1 << 20;

// Writes the images StartIndex .. EndIndex of `PartStream` into the library `FileName`,
// creating the library (and for WZL its ".wzx" index) when it does not exist. HeaderStream
// holds the 68-byte DATA header or the 269-byte enciphered PAK head for a new library and may
// be null for WZL.
// Returns true when the part was written; false, writing nothing, when the range is not
// within 0 .. ImageCount - 1 or any of its images already has an index entry other than -1.
// Throws TMergeError for a wrong part signature ("校验失败 Part !", checked before any file
// is touched) or a library that would grow past 2 GiB, TImageKeyError when a PAK library
// needs an absent key library call or counts fewer images in its head than `ImageCount`,
// and the stream errors of StreamIO.h (a failed write included). True is returned only after
// both files were flushed and closed without error. When a part fails, both files are put
// back as they were: a file the merge created is removed, an existing one cut to its former
// size with its header or index restored.
// A DATA library whose header counts fewer images than `ImageCount` gets a larger index after
// its records; an index offset of 0 is read as 68, as the library readers read it.
bool MergeImagePart(const std::string& FileName, std::int32_t StartIndex, std::int32_t EndIndex,
                    std::istream* HeaderStream, std::istream& PartStream, TWZLDATAFormat Format,
                    std::int32_t ImageCount);

// Stores `Password` under the upper-cased `FileName`, replacing an earlier entry.
void AddPakPassword(const std::string& FileName, const std::string& Password);
// Fills the table from the lines of a "pak.txt" list, plain or "CSENCRYPTION" encoded.
// `FolderPrefix` is the resource folder name with a trailing delimiter; what precedes its
// first occurrence in a line is cut off.
void LoadPakPasswordList(const std::vector<std::string>& Lines, const std::string& FolderPrefix);
// The password of `FileName` (case-insensitive), empty when the table has none.
std::string PakPassword(const std::string& FileName);
// Empties the table (when the download manager is destroyed).
void FreePakPasswordTable();

}  // namespace torvane
