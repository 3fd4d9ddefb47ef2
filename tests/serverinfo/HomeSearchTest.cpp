/*
 * Exercises the launcher's search for a game installation: deciding whether a folder is a game
 * folder, listing candidate folders on drives, proposing a new folder on the roomiest writable
 * drive, and applying a choice by creating folders and copying the launcher. It also covers
 * reading mount points and Wine prefixes, the stoppable deep search, and the restart script.
 * Layouts are built inside a TempFolder, so each test works on a fresh tree. The Wine test changes
 * HOME and WINEPREFIX around its calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "launcher/serverlist/HomeSearch.h"
#include "tests/chores/TempFolder.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// Lays out a game folder; `library` empty leaves the Prguse library out.
void MakeGameFolder(const fs::path& folder, const std::string& library = "Prguse.wzl",
                    const std::string& data = "Data") {
    // All three folders are made even when library is empty, so a folder with the right subfolders
    // but no Prguse file can be tested.
    fs::create_directories(folder / data);
    fs::create_directories(folder / "Map");
    fs::create_directories(folder / "Wav");
    if (!library.empty()) WriteFile(folder / data / library, "x");
}

TEST(IsGameFolder, NeedsDataMapWavAndAPrguseLibrary) {
    TempFolder root;
    MakeGameFolder(root / "wzl", "Prguse.wzl");
    MakeGameFolder(root / "wil", "Prguse.wil");
    // Lower-case "data" and "prguse.WIL" must still count, so folder and file names are matched
    // regardless of letter case.
    MakeGameFolder(root / "lower case", "prguse.WIL", "data");
    MakeGameFolder(root / "none", "");
    // Has Data, Map and a library but no Wav, which shows that Wav is required.
    fs::create_directories(root / "no wav/Data");
    fs::create_directories(root / "no wav/Map");
    WriteFile(root / "no wav/Data/Prguse.wil", "x");
    EXPECT_TRUE(IsGameFolder(root / "wzl"));
    EXPECT_TRUE(IsGameFolder(root / "wil"));
    EXPECT_TRUE(IsGameFolder(root / "lower case"));
    EXPECT_FALSE(IsGameFolder(root / "none"));
    EXPECT_FALSE(IsGameFolder(root / "no wav"));
    // A path that does not exist is simply not a game folder; it raises no error.
    EXPECT_FALSE(IsGameFolder(root / "missing"));
}

TEST(LooksLikeGameFolder, AcceptsAFolderWithOnlyDataAndMap) {
    TempFolder root;
    // Only a lower-case data and a Map, with no Wav and no library: the looser check accepts this,
    // and removing Map shows that Map is still needed.
    fs::create_directories(root / "data");
    fs::create_directories(root / "Map");
    EXPECT_TRUE(LooksLikeGameFolder(root.path()));
    fs::remove(root / "Map");
    EXPECT_FALSE(LooksLikeGameFolder(root.path()));
}

TEST(FindCandidateFolders, GoesByPlaceThenDrivesFromTheLast) {
    TempFolder root;
    // Each drive is a folder ending in "/", and every expected candidate carries a trailing "/"
    // too.
    std::vector<std::string> drives{(root / "c").string() + "/", (root / "d").string() + "/"};
    MakeGameFolder(root / "c/传奇");
    MakeGameFolder(root / "d/传奇");
    MakeGameFolder(root / "c/热血传奇");
    // Has no Prguse library, so this nested folder must not become a candidate.
    MakeGameFolder(root / "d/网络游戏/热血传奇", "");
    // Worked order: the 热血传奇 place comes before the 传奇 place. Within one place the last drive
    // comes first, hence d before c for 传奇.
    std::vector<std::string> expected{drives[0] + "热血传奇/", drives[1] + "传奇/",
                                      drives[0] + "传奇/"};
    EXPECT_EQ(FindCandidateFolders(drives), expected);
}

TEST(SuggestFolder, TakesTheDriveWithMostFreeBytesAndTheLaterOnATie) {
    std::map<std::string, std::uintmax_t> free{
        {"/c/", 3ull << 30}, {"/d/", 10ull << 30}, {"/e/", 10ull << 30}, {"/f/", 0}};
    auto freeBytes = [&](const std::string& drive) { return free[drive]; };
    auto everywhere = [](const std::string&) { return true; };
    // c has 3 GiB and d has 10 GiB, so d wins whichever order the two come in.
    EXPECT_EQ(SuggestFolder({"/c/", "/d/"}, "龙城", freeBytes, everywhere, ""), "/d/龙城/");
    EXPECT_EQ(SuggestFolder({"/d/", "/c/"}, "龙城", freeBytes, everywhere, ""), "/d/龙城/");
    // On a tie the later drive in the list wins: e over d.
    EXPECT_EQ(SuggestFolder({"/d/", "/e/"}, "x", freeBytes, everywhere, ""), "/e/x/");
    // A drive with zero free bytes, or no drive at all, gives an empty suggestion rather than a
    // folder.
    EXPECT_EQ(SuggestFolder({"/f/"}, "x", freeBytes, everywhere, ""), "");
    EXPECT_EQ(SuggestFolder({}, "x", freeBytes, everywhere, ""), "");
}

// A normal user cannot create a folder at the root of the system: only drives the user
// may write to are proposed, and without one the user's data folder is.
TEST(SuggestFolder, ProposesOnlyAFolderTheUserCanCreate) {
    std::map<std::string, std::uintmax_t> free{{"/", 50ull << 30}, {"/c/", 3ull << 30}};
    auto freeBytes = [&](const std::string& drive) { return free[drive]; };
    // Refuses only "/", which stands for a place where a normal user cannot create folders.
    auto userMay = [](const std::string& folder) { return folder != "/"; };
    // The root has the most space but is refused, so the writable c drive is proposed.
    EXPECT_EQ(SuggestFolder({"/", "/c/"}, "龙城", freeBytes, userMay, "/home/p/.local/share/"),
              "/c/龙城/");
    // With no writable drive left, the fallback data folder passed last is used, with the folder
    // name and a trailing slash appended.
    EXPECT_EQ(SuggestFolder({"/"}, "龙城", freeBytes, userMay, "/home/p/.local/share/"),
              "/home/p/.local/share/龙城/");

    TempFolder root;
    fs::create_directories(root / "drive");
    // IsWritableFolder checks the real disk: an existing folder passes and a missing one fails.
    EXPECT_TRUE(IsWritableFolder((root / "drive").string()));
    EXPECT_FALSE(IsWritableFolder((root / "missing").string()));
}

TEST(ApplyChoice, RefusesAFolderThatCannotBeCreatedOrWrittenAndSaysWhy) {
    TempFolder root;
    WriteFile(root / "登录器.bin", "launcher");
    WriteFile(root / "a file", "x");
    // One parent is a regular file and the other lies inside /proc, so neither folder can be made.
    // Each refusal must name the folder in its problem text.
    for (const fs::path& folder : {root / "a file/game", fs::path("/proc/self/game")}) {
        TChoiceResult result = ApplyChoice(folder.string(), root / "登录器.bin");
        EXPECT_FALSE(result.accepted) << folder;
        EXPECT_FALSE(result.relocated) << folder;
        EXPECT_NE(result.problem.find(folder.string()), std::string::npos) << result.problem;
    }
    // An empty choice is refused, as the later ApplyChoice test shows, yet it leaves problem
    // empty.
    EXPECT_TRUE(ApplyChoice("", root / "登录器.bin").problem.empty());
}

TEST(MountPoints, LeaveOutPseudoMemoryAndOpticalFileSystems) {
    // Lines in the layout of /proc/mounts: device, mount point, type, options and two numbers. A
    // space in a mount point is escaped as \040, and the malformed last line must be skipped.
    const char* table =
        "overlay / overlay rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sdb1 /media/My\\040Games ext4 rw 0 0\n"
        "/dev/sr0 /media/cd iso9660 ro 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "garbage\n";
    // The proc, tmpfs and iso9660 entries are dropped. The rest keep their order, gain a trailing
    // slash, and have \040 turned back into a space.
    std::vector<std::string> expected{"/", "/media/My Games/", "/home/"};
    EXPECT_EQ(MountPointsFrom(table), expected);
}

TEST(WinePrefix, DrivesAndThePublisherPathComeFromThePrefix) {
    TempFolder home;
    fs::path prefix = home / ".wine";
    fs::create_directories(prefix / "drive_c/盛大/热血传奇");
    fs::create_directories(prefix / "dosdevices");
    // A relative link, so dosdevices/c: reaches drive_c inside this same prefix.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    // The first key also holds a Path value, but it must be ignored. Only the value under the
    // publisher's key, with its \x escapes, is expected to lead to the folder made in drive_c.
    WriteFile(prefix / "system.reg",
              "WINE REGISTRY Version 2\r\n"
              "[Software\\\\Other] 1\r\n\"Path\"=\"C:\\\\wrong\"\r\n"
              "[Software\\\\Wow6432Node\\\\snda\\\\Legend of mir] 1700000000\r\n"
              "#time=1\r\n\"Path\"=\"C:\\\\\\x76db\\x5927\\\\\\x70ed\\x8840\\x4f20\\x5947\"\r\n");
    // HOME points at the temporary home only around the two calls and is put back before any
    // ASSERT can end the test.
    std::string oldHome = std::getenv("HOME");
    setenv("HOME", home.path().c_str(), 1);
    // With WINEPREFIX unset, the search must find the default .wine folder under HOME.
    unsetenv("WINEPREFIX");
    std::vector<fs::path> prefixes = WinePrefixes();
    std::vector<std::string> drives = GetSearchDrives();
    setenv("HOME", oldHome.c_str(), 1);

    ASSERT_EQ(prefixes, std::vector<fs::path>{prefix});
    ASSERT_FALSE(drives.empty());
    // The prefix's c: drive must come first in the search list, with a trailing slash.
    EXPECT_EQ(drives.front(), (prefix / "dosdevices/c:").string() + "/");
    std::string path = ReadPublisherPath(prefixes);
    // The path must come back through dosdevices/c: rather than drive_c, with a trailing slash,
    // and it must name an existing folder.
    EXPECT_EQ(path, (prefix / "dosdevices/c:/盛大/热血传奇").string() + "/");
    EXPECT_TRUE(fs::is_directory(path));
    // A folder without a prefix yields an empty string rather than an error.
    EXPECT_EQ(ReadPublisherPath(home / "no prefix"), "");
}

TEST(ApplyChoice, CreatesMissingFoldersAndCopiesTheLauncher) {
    TempFolder root;
    WriteFile(root / "launcher dir/登录器.bin", "launcher");
    fs::create_directories(root / "game 热血传奇/Data");
    // Data already exists in the chosen folder. ApplyChoice must add the missing Map and Wav,
    // create no second lower-case data, and copy the launcher beside them.
    TChoiceResult result =
        ApplyChoice((root / "game 热血传奇").string(), root / "launcher dir/登录器.bin");
    EXPECT_TRUE(result.accepted);
    EXPECT_TRUE(result.relocated);
    // gameDir is the chosen folder with a trailing slash added.
    EXPECT_EQ(result.gameDir, (root / "game 热血传奇").string() + "/");
    EXPECT_TRUE(fs::is_directory(root / "game 热血传奇/Map"));
    EXPECT_TRUE(fs::is_directory(root / "game 热血传奇/Wav"));
    EXPECT_FALSE(fs::exists(root / "game 热血传奇/data"));
    EXPECT_EQ(ReadFile(root / "game 热血传奇/登录器.bin"), "launcher");
}

TEST(ApplyChoice, RefusesAnEmptyChoiceAndDoesNotCopyOntoItself) {
    TempFolder root;
    WriteFile(root / "登录器.bin", "launcher");
    EXPECT_FALSE(ApplyChoice("", root / "登录器.bin").accepted);
    // Choosing the folder that already holds the launcher counts as accepted but not as a move,
    // and the file is not copied onto itself, so its contents survive.
    TChoiceResult same = ApplyChoice(root.path().string() + "/", root / "登录器.bin");
    EXPECT_TRUE(same.accepted);
    EXPECT_FALSE(same.relocated);
    EXPECT_EQ(ReadFile(root / "登录器.bin"), "launcher");
}

TEST(CopyLauncherTo, NeverRemovesTheRunningFileSpelledThroughALink) {
    TempFolder root;
    WriteFile(root / "drive/game/登录器.bin", "running launcher");
    // The symlink gives a second spelling of the same file, the way a drive letter can be a link
    // into another folder.
    fs::create_directory_symlink(root / "drive", root / "dosdevices c:");
    const fs::path running = root / "drive/game/登录器.bin";
    const fs::path sameFile = root / "dosdevices c:/game/登录器.bin";
    // The paths differ as text but reach one file, so CopyLauncherTo must compare the files
    // themselves and refuse in both directions.
    EXPECT_FALSE(CopyLauncherTo(running, sameFile));
    EXPECT_FALSE(CopyLauncherTo(sameFile, running));
    fs::create_hard_link(running, root / "hard link.bin");
    // A hard link has no link to follow, yet it is the same file as well and must also be refused.
    EXPECT_FALSE(CopyLauncherTo(running, root / "hard link.bin"));
    EXPECT_EQ(ReadFile(running), "running launcher");
}

TEST(CopyLauncherTo, ReplacesTheTargetOnlyWithACompleteCopy) {
    TempFolder root;
    WriteFile(root / "new.bin", "new launcher");
    WriteFile(root / "game/old.bin", "old launcher");
    // A successful replace swaps in the full new contents and must leave no old.bin.partial beside
    // the target.
    EXPECT_TRUE(CopyLauncherTo(root / "new.bin", root / "game/old.bin"));
    EXPECT_EQ(ReadFile(root / "game/old.bin"), "new launcher");
    EXPECT_FALSE(fs::exists(root / "game/old.bin.partial"));

    // A source that cannot be read: the target stays as it was.
    WriteFile(root / "game/kept.bin", "kept");
    // A missing source fails without touching the target, and leaves no partial file either.
    EXPECT_FALSE(CopyLauncherTo(root / "missing.bin", root / "game/kept.bin"));
    EXPECT_EQ(ReadFile(root / "game/kept.bin"), "kept");
    EXPECT_FALSE(fs::exists(root / "game/kept.bin.partial"));
}

TEST(DeepSearch, FindsGameFoldersDepthFirstAndPassesOverExcludedFolders) {
    TempFolder root;
    MakeGameFolder(root / "D/Game/热血传奇");
    MakeGameFolder(root / "D/Windows/热血传奇");
    MakeGameFolder(root / "D/Users/热血传奇");
    // Windows and Users also hold game folders but must be passed over. The link leads back into
    // Game, yet only one result is expected, so Game's folder must not be reported a second time.
    fs::create_directory_symlink(root / "D/Game", root / "D/link");
    std::vector<std::string> found;
    TDeepSearch search;
    search.onFound = [&](const std::string& folder) { found.push_back(folder); };
    search.Search((root / "D").string());
    EXPECT_EQ(found, std::vector<std::string>{(root / "D/Game/热血传奇").string()});
}

TEST(DeepSearch, StopsWhenAsked) {
    TempFolder root;
    for (int i = 0; i < 5; ++i) MakeGameFolder(root / ("D/" + std::to_string(i)));
    int visited = 0;
    TDeepSearch search;
    // Asks to stop from inside the second folder callback; after that, at most one game folder may
    // have been reported.
    search.onFolder = [&](const std::string&) {
        if (++visited == 2) search.RequestStop();
    };
    int found = 0;
    search.onFound = [&](const std::string&) { ++found; };
    search.Search((root / "D").string());
    EXPECT_TRUE(search.StopRequested());
    EXPECT_LE(found, 1);
}

TEST(RestartInFolderScript, KillsThenRestartsAndDeletes) {
    // Element 3 must name the running launcher's file in single quotes, and element 5 must change
    // into the new folder. The last element removes the script itself through $0.
    std::vector<std::string> lines = RestartInFolderLines("/old dir/登录器", "/game/登录器");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_NE(lines[3].find("'登录器'"), std::string::npos) << lines[3];
    EXPECT_NE(lines[5].find("cd '/game'"), std::string::npos) << lines[5];
    EXPECT_EQ(lines.back(), "rm -f \"$0\"");
}

}  // namespace
}  // namespace torvane
