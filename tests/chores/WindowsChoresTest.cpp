// The Windows forms of the chores, run under Windows or Wine.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/chores/Desktop.h"
#include "platform/chores/Firewall.h"
#include "platform/chores/LibraryProbe.h"
#include "platform/chores/Scripts.h"
#include "platform/chores/SystemDrives.h"
#include "tests/chores/TempFolder.h"

namespace platform {
namespace {

using torvane::test::ReadFile;
using torvane::test::TempFolder;
using torvane::test::WaitForFile;
using torvane::test::WriteFile;

// The batch file holds the lines in the ANSI code page (936 here), each ended by CR LF, under
// the system's unique "tmp" name with ".bat" appended.
TEST(WindowsScripts, AreAnsiLinesEndedByCrLfUnderATemporaryName) {
    TempFolder folder;
    const std::filesystem::path script =
        WriteScript({"taskkill  /im 登录器.exe /f", "del %0"}, folder.path());
    // The script lands in the given folder, under a name starting with tmp and ending in .bat.
    EXPECT_EQ(script.parent_path(), folder.path());
    EXPECT_EQ(script.filename().string().rfind("tmp", 0), 0u);
    EXPECT_EQ(script.extension(), ".bat");
    const std::string expected = "taskkill  /im \xB5\xC7\xC2\xBC\xC6\xF7.exe /f\r\ndel %0\r\n";
    // The content is compared byte for byte, so the Chinese name must appear in the ANSI code page
    // and each line must end in CR LF.
    EXPECT_EQ(ReadFile(script), expected);
}

TEST(WindowsScripts, KillAndRestartLinesAreTheBatchCommands) {
    EXPECT_EQ(KillByNameLines("登录器.exe"),
              std::vector<std::string>{"taskkill  /im 登录器.exe /f"});
    const std::vector<std::string> lines =
        RestartLines("C:\\old place\\登录器.exe", "D:\\游戏\\登录器.exe", 5);
    // Expected lines, in order: start the new program with an empty title and /d set to its
    // folder. Then loop: delete the old file, and leave once it is gone or after the given number
    // of tries (5 here). Otherwise pause through ping and go round again. The last line deletes
    // the batch file itself through %0.
    const std::vector<std::string> expected = {
        "start \"\" /NORMAL /d\"D:\\游戏\" \"D:\\游戏\\登录器.exe\"",
        "set /a tries=0",
        ":DelMySelf",
        "del \"C:\\old place\\登录器.exe\"",
        "if not exist \"C:\\old place\\登录器.exe\" goto Deleted",
        "set /a tries+=1",
        "if %tries% geq 5 goto Deleted",
        "ping -n 2 127.0.0.1 >nul",
        "goto DelMySelf",
        ":Deleted",
        "del %0"};
    EXPECT_EQ(lines, expected);
}

// Started hidden and not waited for, the restart script starts the new program in its folder,
// deletes the old file and then itself.
TEST(WindowsScripts, TheRestartScriptStartsTheCopyAndRemovesTheOldFileAndItself) {
    TempFolder folder;
    const std::filesystem::path oldExe = folder / "old place/登录器.exe";
    const std::filesystem::path newExe = folder / "游戏 folder/restarted.bat";
    const std::filesystem::path marker = folder / "started";
    WriteFile(oldExe, "old");
    // The new program is a batch file that records its working folder. cd writes it to a .tmp
    // file, which is then moved onto the marker. The paths are given in the ANSI code page, like
    // the script lines.
    WriteFile(newExe, "@cd > \"" + Utf8ToAnsi((folder / "started.tmp").string()) +
                          "\"\r\n@move \"" + Utf8ToAnsi((folder / "started.tmp").string()) +
                          "\" \"" + Utf8ToAnsi(marker.string()) + "\" >nul\r\n");
    const std::filesystem::path script = WriteScript(RestartLines(oldExe, newExe), folder.path());

    // StartScriptDetached returns without waiting, so the test polls: first for the marker, then
    // up to 500 times 20 ms for the old file and the script to disappear.
    ASSERT_TRUE(StartScriptDetached(script));

    ASSERT_TRUE(WaitForFile(marker));
    // cd output ends in CR LF, so the expected folder text carries it too.
    EXPECT_EQ(AnsiToUtf8(ReadFile(marker)), newExe.parent_path().string() + "\r\n");
    for (int i = 0; i < 500 && (std::filesystem::exists(oldExe) || std::filesystem::exists(script));
         ++i) {
        Sleep(20);
    }
    EXPECT_FALSE(std::filesystem::exists(oldExe));
    EXPECT_FALSE(std::filesystem::exists(script));
}

// COM for one test.
struct ComApartment {
    // Each object pairs one CoInitializeEx with one CoUninitialize, so COM is set up only while
    // the object lives.
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

struct ShellLinkFields {
    std::wstring path, folder, description;
};

// Loads a .lnk through IShellLinkW and IPersistFile and returns its raw target path, working
// folder and description, each read into a MAX_PATH buffer. com is declared first, so COM is torn
// down only after both interfaces are released.
ShellLinkFields ReadShellLink(const std::filesystem::path& file) {
    ComApartment com;
    IShellLinkW* link = nullptr;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, reinterpret_cast<void**>(&link))));
    IPersistFile* persist = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    EXPECT_TRUE(SUCCEEDED(persist->Load(file.c_str(), STGM_READ)));
    wchar_t path[MAX_PATH] = {}, folder[MAX_PATH] = {}, description[MAX_PATH] = {};
    link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
    link->GetWorkingDirectory(folder, MAX_PATH);
    link->GetDescription(description, MAX_PATH);
    persist->Release();
    link->Release();
    return {path, folder, description};
}

TEST(WindowsDesktopShortcut, IsAShellLinkToTheProgramInItsFolderMadeOnce) {
    TempFolder folder;
    const std::filesystem::path target = folder / "游戏" / "登录器.exe";
    WriteFile(target, "MZ");
    CreateDesktopShortcut(target, "热血传奇 怀旧版", folder.path());
    const std::filesystem::path file = folder / "热血传奇 怀旧版.lnk";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The link must point at the exact target, use the target's folder as working folder and carry
    // the title as its description.
    ShellLinkFields link = ReadShellLink(file);
    EXPECT_EQ(link.path, target.wstring());
    EXPECT_EQ(link.folder, target.parent_path().wstring());
    EXPECT_EQ(link.description, L"热血传奇 怀旧版");

    // A second call with another target and the same title must leave the first link's target in
    // place.
    CreateDesktopShortcut(folder / "elsewhere.exe", "热血传奇 怀旧版", folder.path());
    EXPECT_EQ(ReadShellLink(file).path, target.wstring()) << "an existing shortcut is kept";
}

// A key the test writes into the prefix's machine registry, removed again at the end.
class MachineKey {
public:
    // Creates the key under HKEY_LOCAL_MACHINE with write access and stores the value as REG_SZ.
    // The size counts value.size() + 1 wide characters, so the terminating null is stored too. If
    // the key cannot be made, created_ stays false and the destructor deletes nothing.
    MachineKey(const std::wstring& key, const std::wstring& name, const std::wstring& value)
        : key_(key) {
        HKEY opened = nullptr;
        created_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                   nullptr, &opened, nullptr) == ERROR_SUCCESS;
        if (!created_) return;
        RegSetValueExW(opened, name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    }
    ~MachineKey() {
        if (created_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_.c_str());
    }
    bool created() const { return created_; }

private:
    std::wstring key_;
    bool created_ = false;
};

TEST(WindowsRegistry, ReadsATextValueOfTheMachineAndNothingForMissingOnes) {
    const MachineKey key(L"SOFTWARE\\torvane test\\Legend of mir", L"Path",
                         L"D:\\游戏\\热血传奇\\");
    // The test stops here when the key could not be made, since the reads below would then prove
    // nothing.
    ASSERT_TRUE(key.created()) << "the prefix's registry is closed to the test";
    // A present value comes back as the same text, trailing backslash included. A missing value
    // and a missing key both give an empty string.
    EXPECT_EQ(ReadMachineRegistryText("SOFTWARE\\torvane test\\Legend of mir", "Path"),
              "D:\\游戏\\热血传奇\\");
    EXPECT_EQ(ReadMachineRegistryText("SOFTWARE\\torvane test\\Legend of mir", "Other"), "");
    EXPECT_EQ(ReadMachineRegistryText("SOFTWARE\\torvane test\\none", "Path"), "");
}

TEST(WindowsDrives, AreTheLetteredRootsWithTheSystemDrive) {
    const std::vector<std::string> roots = LogicalDriveRoots();
    ASSERT_FALSE(roots.empty());
    for (const std::string& root : roots) {
        ASSERT_EQ(root.size(), 3u) << root;
        EXPECT_EQ(root.substr(1), ":\\");
    }
    EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
}

TEST(WindowsLibraryProbe, LoadsSystemLibrariesAndRefusesOthers) {
    // kernel32.dll loads by name. A .dll file that only starts with MZ, and a name found nowhere,
    // must both give false.
    EXPECT_TRUE(LibraryLoads("kernel32.dll"));
    TempFolder folder;
    WriteFile(folder / "not a library.dll", "MZ but nothing else");
    EXPECT_FALSE(LibraryLoads((folder / "not a library.dll").string()));
    EXPECT_FALSE(LibraryLoads("torvane-none-such.dll"));
}

// The firewall's answer depends on the service and the rights; the registration must end
// either way, and report what it got.
TEST(WindowsFirewall, RegistrationEndsWhateverTheFirewallSays) {
    // The return value is only recorded as a test property, so the test passes as long as
    // AuthorizeFirewall returns at all.
    const bool entered = AuthorizeFirewall("Q7Login", ExecutablePath());
    RecordProperty("entered", entered ? "yes" : "no");
    SUCCEED();
}

}  // namespace
}  // namespace platform
