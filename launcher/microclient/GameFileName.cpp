/*
 * Maps client resource names to paths on disk and on the resource site. Small helpers find where
 * the stem and extension start. GameFilePath rebuilds a name under the game folder part by part
 * and refuses anything that could leave it. ParsePartName and DownloadPath derive a part's library
 * and site path from the same extension rules.
 */
#include "launcher/microclient/GameFileName.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace torvane {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t StemStart(std::string_view name) {
    const std::size_t separator = name.find_last_of("\\/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::size_t ExtensionStart(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot before the last separator is not an extension: "Data.v2\Hum" has none and yields its
    // full length.
    return dot == std::string_view::npos || dot < StemStart(name) ? name.size() : dot;
}

}  // namespace

std::optional<std::filesystem::path> GameFilePath(const std::filesystem::path& gameDir,
                                                  std::string_view name) {
    if (name.empty() || IsSeparator(name.front()) || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Refuses drive-qualified names such as "C:x", which would not stay under gameDir.
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    std::filesystem::path path = gameDir;
    std::size_t start = 0;
    // Using <= also handles the part after the last separator, after which start exceeds the size;
    // empty parts from "a//b" or a trailing separator are skipped.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "." || part == "..") return std::nullopt;
        if (!part.empty()) path /= std::string(part);
        start = end + 1;
    }
    return path;
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    return std::string(name.substr(0, ExtensionStart(name))) + std::string(extension);
}

std::string ExtensionOf(std::string_view name) {
    return std::string(name.substr(ExtensionStart(name)));
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    // Passing unsigned char keeps bytes above 127 from reaching toupper as negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::optional<TPartName> ParsePartName(std::string_view partName) {
    static constexpr std::string_view kKinds[] = {".WZL", ".DATA", ".PAK"};
    static constexpr std::string_view kLibraryExtensions[] = {".wzl", ".data", ".pak"};
    const std::string extension = UpperAscii(ExtensionOf(partName));
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        // Matching only the first two letters accepts shortened extensions: ".DAT" selects the
        // data kind with Part -1.
        if (extension.rfind(kKinds[kind].substr(0, 2), 0) != 0) continue;
        TPartName result{ReplaceExtension(partName, kLibraryExtensions[kind]), -1};
        if (extension.rfind(kKinds[kind], 0) == 0) {
            const std::string_view digits = std::string_view(extension).substr(kKinds[kind].size());
            int part = 0;
            // from_chars accepts a leading minus, hence the part >= 0 check; "Data\Hum.wzl3" gives
            // Library "Data\Hum.wzl" and Part 3.
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), part);
            if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
                part >= 0)
                result.Part = part;
        }
        return result;
    }
    return std::nullopt;
}

std::string DownloadPath(std::string_view fileName, bool imagePart) {
    std::string path;
    if (imagePart) {
        const std::size_t stemStart = StemStart(fileName);
        const std::size_t extensionStart = ExtensionStart(fileName);
        const std::string_view stem = fileName.substr(stemStart, extensionStart - stemStart);
        // "Data\X.wzl3" yields "Data\" + "X" + "/" + "X" + ".wzl3", which the replace below turns
        // into "Data/X/X.wzl3".
        path = std::string(fileName.substr(0, stemStart)) + std::string(stem) + "/" +
               std::string(stem) + std::string(fileName.substr(extensionStart));
    } else {
        path = fileName;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace torvane
