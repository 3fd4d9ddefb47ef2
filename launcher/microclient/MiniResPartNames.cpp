/*
 * Splits image part names into a library and a part number, and builds the paths under which
 * downloads are fetched from the resource site. ParsePartName picks the kind from the extension's
 * first two characters, and DownloadSitePath passes DownloadPath's result through SitePathOf.
 */
#include "launcher/microclient/MiniResPartNames.h"

#include <charconv>

#include "common/GameFolderNames.h"

namespace torvane {

std::optional<TPartName> ParsePartName(std::string_view partName) {
    static constexpr std::string_view kKinds[] = {".WZL", ".DATA", ".PAK"};
    static constexpr std::string_view kLibraryExtensions[] = {".wzl", ".data", ".pak"};
    const std::string extension = UpperCaseAscii(ExtractFileExt(partName));
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        // Only two characters select the kind; e.g. ".WZL3" gives part 3, while ".WX" still names
        // a ".wzl" library with part -1.
        if (extension.rfind(kKinds[kind].substr(0, 2), 0) != 0) continue;
        TPartName result{ChangeFileExt(partName, kLibraryExtensions[kind]), -1};
        if (extension.rfind(kKinds[kind], 0) == 0) {
            const std::string_view digits = std::string_view(extension).substr(kKinds[kind].size());
            int part = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), part);
            // A sign, trailing text or an overflowing number leaves the part at -1.
            if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
                part >= 0)
                result.Part = part;
        }
        return result;
    }
    return std::nullopt;
}

std::string DownloadPath(std::string_view fileName, bool imagePart) {
    if (!imagePart) return ToSlashes(fileName);
    const std::string_view base = FileNamePart(fileName);
    // A position past the end is clamped, so a name with no extension uses the whole base as its
    // stem.
    const std::size_t extensionStart = std::min(ExtensionPos(base), base.size());
    const std::string_view stem = base.substr(0, extensionStart);
    return ToSlashes(fileName.substr(0, fileName.size() - base.size())) + std::string(stem) + "/" +
           std::string(base);
}

std::string DownloadSitePath(std::string_view fileName, bool imagePart) {
    return SitePathOf(DownloadPath(fileName, imagePart));
}

}  // namespace torvane
