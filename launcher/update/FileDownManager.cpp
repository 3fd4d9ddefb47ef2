/*
 * Keeps the on-demand register in a map keyed by the upper-cased file name, so lookups ignore
 * letter case. Every access takes FLock, and FindFile returns a copy, so no caller holds a
 * reference into the map.
 */
#include "launcher/update/FileDownManager.h"

#include <algorithm>
#include <cctype>

namespace torvane {
namespace {

// Goes through unsigned char because std::toupper on a negative char is undefined; "setup.zip"
// becomes "SETUP.ZIP".
std::string UpperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void TFileDownManager::AddFile(const std::string& FileName, const std::string& Url,
                               TupDownKind DownKind, bool Zip, bool MiniServer,
                               const std::string& Path) {
    std::string key = UpperCased(FileName);
    // The stored FileName is the upper-cased key, not the spelling given.
    TFileItem item{key, ftNormal, Url, Path, Zip, MiniServer, DownKind};
    std::lock_guard lock(FLock);
    // A re-registration replaces the whole entry, so its state starts over at ftNormal.
    FFiles.insert_or_assign(key, std::move(item));
}

std::optional<TFileItem> TFileDownManager::FindFile(const std::string& FileName) const {
    std::lock_guard lock(FLock);
    auto found = FFiles.find(UpperCased(FileName));
    if (found == FFiles.end()) return std::nullopt;
    return found->second;
}

std::size_t TFileDownManager::Count() const {
    std::lock_guard lock(FLock);
    return FFiles.size();
}

}  // namespace torvane
