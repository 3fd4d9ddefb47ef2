/*
 * Builds the resource folder path under the game folder and appends a missing folder delimiter to
 * a text.
 */
#include "launcher/core/ResourcePaths.h"

#include <algorithm>

namespace torvane {

std::filesystem::path ResourceFolder(const std::filesystem::path& gameDir,
                                     std::string_view resourceDir) {
    std::string relative(resourceDir);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // The standard '/' operator makes an absolute resourceDir such as "/res" replace gameDir.
    return gameDir / std::filesystem::path(relative);
}

std::string WithFolderDelimiter(std::string text) {
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
    return text;
}

}  // namespace torvane
