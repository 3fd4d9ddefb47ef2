/*
 * Walks a folder tree depth-first and reports game folders without leaving the root's file system:
 * Search finds the root's volume and SearchFolder recurses, passing each folder to onFolder before
 * listing it and each game folder to onFound before descending into it. The stop flag is checked
 * before each entry, so a stop requested inside onFolder ends every open listing. A folder that
 * cannot be listed is passed over.
 */
#include "launcher/serverlist/HomeSearch.h"
#include "platform/FolderVolume.h"

namespace torvane {
namespace {

bool IsPassedOver(const std::string& name) {
    return name == "." || name == ".." || name == "Windows" || name == "Users";
}

}  // namespace

void TDeepSearch::Search(const std::string& root) {
    const std::optional<std::uint64_t> volume = platform::FolderVolume(root, true);
    if (!volume) return;
    SearchFolder(WithDelimiter(root), *volume);
}

void TDeepSearch::SearchFolder(const std::string& folder, std::uintmax_t device) {
    if (onFolder) onFolder(folder);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (stop_) return;
        std::string name = it->path().filename().string();
        if (IsPassedOver(name) || platform::FolderVolume(it->path(), false) != device) continue;
        std::string child = folder + name;
        if (IsGameFolder(child) && onFound) onFound(child);
        SearchFolder(child + "/", device);
    }
}

}  // namespace torvane
