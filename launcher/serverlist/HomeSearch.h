// Public. Finding the game folder: the test of a folder, the places proposed to the player
// (the drive roots of each Wine prefix and the mount points stand for drive letters), the
// publisher's registry entry inside a prefix, the suggested new folder, the stoppable deep
// search and applying the player's choice. Folders are UTF-8 texts ending in "/" where noted.
// Main thread only, except the pure helpers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Usual install places below a drive root, in the order they are proposed.
inline constexpr std::array<std::string_view, 6> kUsualInstallPlaces{
    "网络游戏/热血传奇/",
    "Program Files (x86)/盛大游戏/热血传奇/",
    "Program Files/盛大游戏/热血传奇/",
    "游戏/盛大游戏/热血传奇/",
    "热血传奇/",
    "传奇/"};

// The folder's child `name`, matched ignoring ASCII letter case as the game's own platform
// does; empty when there is none.
std::filesystem::path FindChildIgnoringCase(const std::filesystem::path& folder,
                                            std::string_view name);

// Data, Map and Wav folders and a Data/Prguse.wil or Data/Prguse.wzl file.
bool IsGameFolder(const std::filesystem::path& folder);
// The start-up's quick acceptance: a game folder, or a folder with data and Map in it.
bool LooksLikeGameFolder(const std::filesystem::path& folder);

// Wine prefixes that exist: $WINEPREFIX, then ~/.wine.
std::vector<std::filesystem::path> WinePrefixes();
// The system's drive roots where it has drive letters (Windows); otherwise the drive roots of
// the prefixes (their dosdevices letters) followed by the mount points of real file systems,
// each once, as folders ending in "/".
std::vector<std::string> GetSearchDrives();
// Mount points listed in a mounts table (the format of /proc/self/mounts), leaving out
// pseudo, memory and optical file systems.
std::vector<std::string> MountPointsFrom(std::string_view mountsTable);

// For each usual place in order and each drive from the last to the first: drive + place
// when that is a game folder.
std::vector<std::string> FindCandidateFolders(const std::vector<std::string>& drives);

// The "Path" of the publisher's key in a prefix's system.reg, mapped onto the prefix's
// drives; empty when missing.
std::string ReadPublisherPath(const std::filesystem::path& prefix);
// The "Path" of the publisher's key in the system's own registry (Windows), else the first
// publisher path found among `prefixes`.
std::string ReadPublisherPath(const std::vector<std::filesystem::path>& prefixes);

using FreeBytesFunction = std::function<std::uintmax_t(const std::string& drive)>;
using WritableFunction = std::function<bool(const std::string& folder)>;
std::uintmax_t AvailableBytes(const std::string& drive);
// True when the user may create entries in the existing folder.
bool IsWritableFolder(const std::string& folder);
// Where the user's programs keep their data: $XDG_DATA_HOME, else ~/.local/share, ending
// in "/"; empty when neither is known.
std::string UserDataFolder();
// Among the drives the user may create a folder in, the one with the most free bytes
// (drives looked at from the last; a later drive wins a tie) + title + "/". When no such
// drive has free space (a normal user may not write to "/"), dataFolder + title + "/";
// empty when dataFolder is empty too.
std::string SuggestFolder(const std::vector<std::string>& drives, std::string_view title,
                          const FreeBytesFunction& freeBytes = AvailableBytes,
                          const WritableFunction& writable = IsWritableFolder,
                          const std::string& dataFolder = UserDataFolder());

// False when source and target are the same file (however spelled, links included) or the
// copy fails. The target is replaced only by a complete copy renamed over it, so a failed
// copy leaves whatever was there.
bool CopyLauncherTo(const std::filesystem::path& source, const std::filesystem::path& target);

struct TChoiceResult {
    bool accepted = false;
    std::string gameDir;  // ends in "/"
    bool relocated = false;
    std::string problem;  // why a chosen folder cannot be used; empty for an empty choice
};
// Creates the folder with data, Map and Wav where missing and makes sure a file can be
// written in it; then takes it as game folder and copies the running launcher into it. An
// empty choice, or a folder that cannot be created or written, is not accepted.
TChoiceResult ApplyChoice(std::string_view chosen, const std::filesystem::path& runningExe);

// Depth-first search for game folders below one root. Plain directories only (no symbolic
// links), never into "Windows" or "Users", never onto another file system. `onFolder` sees
// every folder visited and may request the stop; `onFound` every game folder, without "/".
class TDeepSearch {
public:
    std::function<void(const std::string& folder)> onFolder;
    std::function<void(const std::string& folder)> onFound;

    void Search(const std::string& root);
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }

private:
    void SearchFolder(const std::string& folder, std::uintmax_t device);
    bool stop_ = false;
};

// The script that ends every launcher of this file name, starts the copy in the game folder
// and removes the old file; written and started detached.
std::vector<std::string> RestartInFolderLines(const std::filesystem::path& oldExe,
                                              const std::filesystem::path& newExe);
void WriteRestartInFolderScript(const std::filesystem::path& oldExe,
                                const std::filesystem::path& newExe);

// `folder` with one trailing "/".
std::string WithDelimiter(std::string_view folder);

}  // namespace torvane
