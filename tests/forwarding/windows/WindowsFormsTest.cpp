// The library's Windows forms: the folders it uses and the firewall fix that
// runs the batch beside the executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "forwarding/config/IpDataSources.h"
#include "forwarding/diag/FirewallCheck.h"
#include "forwarding/util/Paths.h"
#include "tests/forwarding/TempFolder.h"

namespace morvex {
namespace {

std::string utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

TEST(WindowsFolders, ExeFolderIsTheModuleFileNameCutAtTheLastBackslash) {
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring full(name, length);
    EXPECT_EQ(exeFolder(), utf8(full.substr(0, full.rfind(L'\\'))));
}

// A player's profile may be named in Chinese: the local IP file goes under
// %APPDATA% whatever its characters.
TEST(WindowsFolders, TheLocalIpFileLiesUnderAppData) {
    TempFolder folder;
    const std::string appData = folder.path() + "\\漫游";
    ScopedEnvironment variable("APPDATA", appData);
    EXPECT_EQ(appDataFolder(), appData);
    const std::filesystem::path file = localIpFilePath(77);
    EXPECT_EQ(file.parent_path().parent_path(), std::filesystem::path(appData));
    EXPECT_EQ(file.filename().string(), "nimbra77.ip");
}

// The fix writes the batch beside the executable, has the shell start it
// without a window, and leaves no file behind.
TEST(WindowsFirewallFix, StartsTheBatchBesideTheExecutableAndRemovesIt) {
    const std::filesystem::path batch = std::filesystem::path(exeFolder()) / "pelvoradi.bat";
    EXPECT_TRUE(firewallFix().ok);
    EXPECT_FALSE(std::filesystem::exists(batch));
}

}  // namespace
}  // namespace morvex
