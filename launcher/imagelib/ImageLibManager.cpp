/*
 * Implements the registry singleton. It keeps a locked list of every library object plus three
 * unlocked lookup dictionaries, keyed by name, by full upper-cased path and by key without
 * extension. Removal clears a library from all four. The callback and password lookups do nothing
 * or return empty when nothing is set.
 */
#include "launcher/imagelib/ImageLibManager.h"

#include <algorithm>
#include <filesystem>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/WMImages.h"

namespace torvane {
namespace {

template <typename Map>
void EraseValue(Map& map, TWMImages* library) {
    std::erase_if(map, [library](const auto& entry) { return entry.second == library; });
}

}  // namespace

TWMImageLibManager& TWMImageLibManager::Instance() {
    static TWMImageLibManager manager;
    return manager;
}

void TWMImageLibManager::Register(const std::string& Key, TWMImages* library) {
    std::error_code error;
    // When absolute() fails, the raw file name, upper-cased, is used as the full-name key instead.
    const auto full = std::filesystem::absolute(library->FileName(), error);
    FLibs[Key] = library;
    FFullNameLibs[UpperCaseAscii(error ? library->FileName() : full.string())] = library;
    // The key "Data\Items.wil" is also filed under "Data\Items".
    FMiniUseLibs[ChangeFileExt(Key, "")] = library;
}

void TWMImageLibManager::AddLibrary(TWMImages* library) {
    std::lock_guard lock(m_ListLock);
    m_AllLibraries.push_back(library);
}

void TWMImageLibManager::RemoveLibrary(TWMImages* library) {
    {
        std::lock_guard lock(m_ListLock);
        std::erase(m_AllLibraries, library);
    }
    // The dictionaries are erased outside the lock, since they belong to the driving thread.
    EraseValue(FLibs, library);
    EraseValue(FMiniUseLibs, library);
    EraseValue(FFullNameLibs, library);
}

std::vector<TWMImages*> TWMImageLibManager::Libraries() const {
    std::lock_guard lock(m_ListLock);
    // Returns a copy taken under the lock, so callers can walk it while other threads add or
    // remove libraries.
    return m_AllLibraries;
}

void TWMImageLibManager::AddDownloadImage(const std::string& FileName, std::int32_t ImageIndex,
                                          bool Important) {
    if (FAddDownloadImage) FAddDownloadImage(FileName, ImageIndex, Important);
}

std::string TWMImageLibManager::PassWordFor(const std::string& fileName) const {
    const auto found = FPassWordList.find(UpperCaseAscii(fileName));
    return found == FPassWordList.end() ? std::string() : found->second;
}

void TWMImageLibManager::ReportFileError(const std::string& message) const {
    if (FileErrorHook) FileErrorHook(message);
}

}  // namespace torvane
