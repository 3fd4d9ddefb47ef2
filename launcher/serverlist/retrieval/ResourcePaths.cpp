/*
 * Builds the resource folder path and replaces files by writing a ".part" sibling and renaming it
 * over the target.
 */
#include "launcher/serverlist/retrieval/ResourcePaths.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace torvane {

std::filesystem::path ResourceFolder(const std::filesystem::path& gameDir,
                                     std::string_view resourceDir) {
    std::string relative(resourceDir);
    // For example, "Res\Map" becomes gameDir/Res/Map on any platform.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return gameDir / std::filesystem::path(relative);
}

std::string WithTrailingDelimiter(std::string text) {
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
    return text;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // On a failed write the partial file is removed and the target is left untouched.
        if (!out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    // Errors from the rename throw std::filesystem::filesystem_error rather than runtime_error.
    std::filesystem::rename(partial, path);
}

}  // namespace torvane
