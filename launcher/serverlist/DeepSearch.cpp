#include <sys/stat.h>

#include "launcher/serverlist/HomeSearch.h"

namespace torvane {
namespace {

bool IsPassedOver(const std::string& name) {
    return name == "." || name == ".." || name == "Windows" || name == "Users";
}

}  // namespace

void TDeepSearch::Search(const std::string& root) {
    struct stat info {};
    if (stat(root.c_str(), &info) != 0) return;
    SearchFolder(WithDelimiter(root), info.st_dev);
}

void TDeepSearch::SearchFolder(const std::string& folder, std::uintmax_t device) {
    if (onFolder) onFolder(folder);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (stop_) return;
        std::string name = it->path().filename().string();
        struct stat info {};
        if (IsPassedOver(name) || lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_dev != device) {
            continue;
        }
        std::string child = folder + name;
        if (IsGameFolder(child) && onFound) onFound(child);
        SearchFolder(child + "/", device);
    }
}

}  // namespace torvane
