// The Windows forms of the platform layer: real resources, the ANSI code page, Unicode file
// names and exact command lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/process/ChildProcess.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = platform::Utf8ToUtf16(utf8);
    return {utf16.begin(), utf16.end()};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsResources, AreRcdataResourcesOfTheProgram) {
    HRSRC found = FindResourceW(nullptr, L"MIRFILE", MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found),
              static_cast<DWORD>(fs::file_size(SAMPLE_RESOURCE_PATH)));
}

TEST(WindowsCodePage, IsTheSystemAnsiCodePage936) {
    EXPECT_EQ(GetACP(), 936u);  // the test environment is a Chinese Windows
    EXPECT_EQ(platform::AnsiCodePage(), "GBK");
    // "中文" in the system's own conversion and in ours.
    char ansi[8] = {};
    const int length =
        WideCharToMultiByte(CP_ACP, 0, L"中文", 2, ansi, sizeof ansi, nullptr, nullptr);
    EXPECT_EQ(platform::Utf8ToAnsi("中文"), std::string(ansi, static_cast<std::size_t>(length)));
    EXPECT_EQ(platform::AnsiToUtf16(std::string(ansi, static_cast<std::size_t>(length))), u"中文");
}

TEST_F(TempDirEnvironment, ChineseFileNamesReachTheFileSystem) {
    const std::string name = "传奇 客户端.txt";
    std::ofstream(dir_ / name, std::ios::binary) << "x";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((dir_.wstring() + L"\\" + Wide(name)).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), Wide(name));
    EXPECT_EQ((dir_ / name).filename().string(), name);
}

TEST_F(TempDirEnvironment, ProcessGetsEveryWordOfItsCommandLineExactly) {
    const fs::path folder = dir_ / "游戏 目录";
    fs::create_directories(folder);
    const fs::path report = dir_ / "报告.txt";
    const std::vector<std::string> words = {"two words",     "传奇",       "",
                                            "quote\"inside", "trailing\\", "back\\\\slashes\\\"q"};
    std::vector<std::string> argv = {ARGUMENTS_ECHO_PATH, report.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const platform::ProcessStart started = platform::StartProcess(argv, folder);
    ASSERT_GT(started.pid, 0) << started.error;
    for (int i = 0; i < 3000 && !platform::ProcessHasEnded(started.pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string expected;
    for (const std::string& word : words) expected += word + "\n";
    expected += folder.string() + "\n";
    EXPECT_EQ(ReadAll(report), expected);
}

TEST_F(TempDirEnvironment, SettingsLiveInTheRoamingApplicationData) {
    const std::optional<std::string> saved = platform::GetEnvironment("APPDATA");
    platform::SetEnvironment("APPDATA", (dir_ / "漫游").string());
    const fs::path settings = platform::UserSettingsDir();
    platform::SetEnvironment("APPDATA", saved);
    EXPECT_EQ(settings, dir_ / "漫游" / "torvane");
    EXPECT_TRUE(fs::is_directory(settings));
}

}  // namespace
