#pragma once
// Internal. Resource names as clients send them ("Data\Hum.wzl") and where they live.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// The place of name under gameDir, or nothing when the name could lead elsewhere: empty,
// absolute, with a drive letter, with a "." or ".." component or a NUL. Both "\" and "/"
// separate folders.
std::optional<std::filesystem::path> GameFilePath(const std::filesystem::path& gameDir,
                                                  std::string_view name);

// The name with its extension (from the last "." after the last separator) replaced.
std::string ReplaceExtension(std::string_view name, std::string_view extension);
// The extension with its ".", or empty.
std::string ExtensionOf(std::string_view name);
std::string UpperAscii(std::string_view text);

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

}  // namespace torvane
