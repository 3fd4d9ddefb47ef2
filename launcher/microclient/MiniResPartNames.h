#pragma once
// Internal. Names of image parts and of downloads of the micro-client service. Turning
// names into paths is common/GameFolderNames.h's job.

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// Library and part number of a part's name such as "Data\Hum.wzl3": the library keeps the
// name's stem with ".wzl", ".data" or ".pak" after it; the part is -1 when the number after
// the kind is missing or not a number.
struct TPartName {
    std::string Library;
    int Part = -1;
};
std::optional<TPartName> ParsePartName(std::string_view partName);

// The resource site path of a download: for an image part the folder, stem, "/", stem and
// extension ("Data\X.wzl3" -> "Data/X/X.wzl3"), for a file the name; "\" become "/".
std::string DownloadPath(std::string_view fileName, bool imagePart);

// DownloadPath as it goes on the wire: the code-page bytes of the name, percent-encoded.
std::string DownloadSitePath(std::string_view fileName, bool imagePart);

}  // namespace torvane
