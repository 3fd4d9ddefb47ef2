/*
 * Helpers for finding, proposing and adopting the game folder, built on a lookup of child names
 * that ignores ASCII case. Candidates come from usual places on each drive, and a suggestion from
 * the writable drive with the most free space. Adopting a choice creates data, Map and Wav, tests
 * that a file can be written, then copies the launcher in through a ".partial" file renamed over
 * the target. File-system failures are taken as error codes and give false, empty or zero results.
 */
#include "launcher/serverlist/HomeSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/chores/Scripts.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Only ASCII letters are folded; other bytes, such as UTF-8 sequences, must match exactly, and the
// lengths must be equal.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// False both when no child matches and when the match is not a directory.
bool HasChildFolder(const fs::path& folder, std::string_view name) {
    fs::path child = FindChildIgnoringCase(folder, name);
    std::error_code error;
    return !child.empty() && fs::is_directory(child, error);
}

}  // namespace

// An empty text becomes "/".
std::string WithDelimiter(std::string_view folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The exact name is tried first; otherwise the first case-insensitive match in directory order
// wins. A folder that cannot be listed gives an empty path.
fs::path FindChildIgnoringCase(const fs::path& folder, std::string_view name) {
    std::error_code error;
    fs::path exact = folder / name;
    if (fs::exists(exact, error)) return exact;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (EqualsIgnoringAsciiCase(it->path().filename().string(), name)) return it->path();
    }
    return {};
}

// The Prguse test accepts any entry of that name, not only a regular file.
bool IsGameFolder(const fs::path& folder) {
    if (!HasChildFolder(folder, "Data") || !HasChildFolder(folder, "Map") ||
        !HasChildFolder(folder, "Wav")) {
        return false;
    }
    fs::path data = FindChildIgnoringCase(folder, "Data");
    return !FindChildIgnoringCase(data, "Prguse.wil").empty() ||
           !FindChildIgnoringCase(data, "Prguse.wzl").empty();
}

// The names are matched ignoring case, so the second test means Data and Map without needing Wav
// or a Prguse file.
bool LooksLikeGameFolder(const fs::path& folder) {
    return IsGameFolder(folder) ||
           (HasChildFolder(folder, "data") && HasChildFolder(folder, "Map"));
}

// With drives {"C/", "D/"} the order is D + place 1, C + place 1, D + place 2, and so on.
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

// An unreadable drive gives 0, so SuggestFolder never picks it.
std::uintmax_t AvailableBytes(const std::string& drive) {
    std::error_code error;
    fs::space_info space = fs::space(drive, error);
    return error ? 0 : space.available;
}

// Creating entries in a directory needs both write and search permission.
bool IsWritableFolder(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Relative values are ignored.
std::string UserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return WithDelimiter(data);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return WithDelimiter(home) + ".local/share/";
    return {};
}

// The comparison is strict and drives are visited from the last, so with 5 GB free on both C and
// D, D wins; a drive with 0 bytes free is never chosen.
std::string SuggestFolder(const std::vector<std::string>& drives, std::string_view title,
                          const FreeBytesFunction& freeBytes, const WritableFunction& writable,
                          const std::string& dataFolder) {
    std::uintmax_t best = 0;
    std::string bestDrive;
    for (auto drive = drives.rbegin(); drive != drives.rend(); ++drive) {
        if (!writable(*drive)) continue;
        std::uintmax_t free = freeBytes(*drive);
        if (free > best) {
            best = free;
            bestDrive = *drive;
        }
    }
    if (bestDrive.empty()) bestDrive = dataFolder;
    if (bestDrive.empty()) return {};
    return WithDelimiter(bestDrive) + std::string(title) + "/";
}

// equivalent reports an error when the target does not exist yet; status clears error on success,
// so that case still copies. The source's mode is set on the partial copy before the rename.
bool CopyLauncherTo(const fs::path& source, const fs::path& target) {
    std::error_code error;
    if (source == target || fs::equivalent(source, target, error)) return false;
    fs::path partial = target;
    partial += ".partial";
    const fs::perms mode = fs::status(source, error).permissions();
    if (!error) fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error);
    if (!error) fs::permissions(partial, mode, error);
    if (!error) fs::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

namespace {

// Why `folder` (with its game subfolders) cannot be made and written; empty when it can.
std::string PrepareGameFolder(const std::string& folder) {
    std::error_code error;
    // An existing child of any letter case is kept; a missing "data" is created in lower case. An
    // error from any of the three stops at once.
    for (std::string_view name : {"data", "Map", "Wav"}) {
        if (FindChildIgnoringCase(folder, name).empty())
            fs::create_directories(fs::path(folder) / name, error);
        if (error)
            return "cannot create " + (fs::path(folder) / name).string() + ": " + error.message();
    }
    // The probe catches folders that exist but refuse writes; a probe that cannot be removed does
    // not change the result.
    const fs::path probe = fs::path(folder) / ".torvane-write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!(out << "x") || !out.flush()) return "cannot write in " + folder;
    }
    fs::remove(probe, error);
    return {};
}

}  // namespace

// The choice is accepted even when the copy fails; relocated is false then, and also when the
// launcher already runs from the target.
TChoiceResult ApplyChoice(std::string_view chosen, const fs::path& runningExe) {
    TChoiceResult result;
    if (chosen.empty()) return result;
    const std::string folder = WithDelimiter(chosen);
    result.problem = PrepareGameFolder(folder);
    if (!result.problem.empty()) return result;
    result.gameDir = folder;
    result.accepted = true;
    result.relocated = CopyLauncherTo(runningExe, result.gameDir + runningExe.filename().string());
    return result;
}

// The kill lines come before the restart lines.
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
