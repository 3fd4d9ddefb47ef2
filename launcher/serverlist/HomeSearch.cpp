#include "launcher/serverlist/HomeSearch.h"

#include <algorithm>

#include "platform/chores/Scripts.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool HasChildFolder(const fs::path& folder, std::string_view name) {
    fs::path child = FindChildIgnoringCase(folder, name);
    std::error_code error;
    return !child.empty() && fs::is_directory(child, error);
}

}  // namespace

std::string WithDelimiter(std::string_view folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

fs::path FindChildIgnoringCase(const fs::path& folder, std::string_view name) {
    std::error_code error;
    fs::path exact = folder / name;
    if (fs::exists(exact, error)) return exact;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (EqualsIgnoringAsciiCase(it->path().filename().string(), name)) return it->path();
    }
    return {};
}

bool IsGameFolder(const fs::path& folder) {
    if (!HasChildFolder(folder, "Data") || !HasChildFolder(folder, "Map") ||
        !HasChildFolder(folder, "Wav")) {
        return false;
    }
    fs::path data = FindChildIgnoringCase(folder, "Data");
    return !FindChildIgnoringCase(data, "Prguse.wil").empty() ||
           !FindChildIgnoringCase(data, "Prguse.wzl").empty();
}

bool LooksLikeGameFolder(const fs::path& folder) {
    return IsGameFolder(folder) ||
           (HasChildFolder(folder, "data") && HasChildFolder(folder, "Map"));
}

std::vector<std::string> FindCandidateFolders(const std::vector<std::string>& drives) {
    std::vector<std::string> found;
    for (std::string_view place : kUsualInstallPlaces) {
        for (auto drive = drives.rbegin(); drive != drives.rend(); ++drive) {
            std::string folder = WithDelimiter(*drive) + std::string(place);
            if (IsGameFolder(folder)) found.push_back(folder);
        }
    }
    return found;
}

std::uintmax_t AvailableBytes(const std::string& drive) {
    std::error_code error;
    fs::space_info space = fs::space(drive, error);
    return error ? 0 : space.available;
}

std::string SuggestFolder(const std::vector<std::string>& drives, std::string_view title,
                          const FreeBytesFunction& freeBytes) {
    std::uintmax_t best = 0;
    std::string bestDrive;
    for (auto drive = drives.rbegin(); drive != drives.rend(); ++drive) {
        std::uintmax_t free = freeBytes(*drive);
        if (free > best) {
            best = free;
            bestDrive = *drive;
        }
    }
    if (bestDrive.empty()) return {};
    return WithDelimiter(bestDrive) + std::string(title) + "/";
}

bool CopyLauncherTo(const fs::path& source, const fs::path& target) {
    if (source == target) return false;
    std::error_code error;
    if (fs::exists(target, error) && !fs::remove(target, error)) return false;
    if (!fs::copy_file(source, target, error)) return false;
    fs::permissions(target, fs::status(source, error).permissions(), error);
    return true;
}

TChoiceResult ApplyChoice(std::string_view chosen, const fs::path& runningExe) {
    TChoiceResult result;
    if (chosen.empty()) return result;
    result.gameDir = WithDelimiter(chosen);
    std::error_code error;
    for (std::string_view name : {"data", "Map", "Wav"}) {
        if (FindChildIgnoringCase(result.gameDir, name).empty()) {
            fs::create_directories(fs::path(result.gameDir) / name, error);
        }
    }
    result.accepted = true;
    result.relocated = CopyLauncherTo(runningExe, result.gameDir + runningExe.filename().string());
    return result;
}

std::vector<std::string> RestartInFolderLines(const fs::path& oldExe, const fs::path& newExe) {
    std::vector<std::string> lines = platform::KillByNameLines(oldExe.filename().string());
    std::vector<std::string> restart = platform::RestartLines(oldExe, newExe);
    lines.insert(lines.end(), restart.begin(), restart.end());
    return lines;
}

void WriteRestartInFolderScript(const fs::path& oldExe, const fs::path& newExe) {
    try {
        platform::StartScriptDetached(platform::WriteScript(RestartInFolderLines(oldExe, newExe)));
    } catch (const std::exception&) {
        // Like every helper script: a script that cannot be written or started is passed over.
    }
}

}  // namespace torvane
