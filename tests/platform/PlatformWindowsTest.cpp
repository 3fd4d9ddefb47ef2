// The Windows forms of the platform layer: real resources, the ANSI code page, Unicode file
// names and exact command lines.
#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> makes FindResource a name of FindResourceW; the platform lookup keeps its own.
#undef FindResource

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/process/ChildProcess.h"
#include "tests/platform/TempDirEnvironment.h"

namespace {

namespace fs = std::filesystem;
using torvane::test::TempDirEnvironment;

// Converts with the platform's own UTF-8 to UTF-16 code. On Windows wchar_t is 16 bits, so each
// char16_t copies into one wchar_t unchanged.
std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = platform::Utf8ToUtf16(utf8);
    return {utf16.begin(), utf16.end()};
}

// Reads the whole file as raw bytes; binary mode keeps line endings as they are.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsResources, AreRcdataResourcesOfTheProgram) {
    // Asks the system directly, so the file must be embedded as raw data of type 10, and its size
    // must equal that of the sample file it came from.
    HRSRC found = FindResourceW(nullptr, L"MIRFILE", MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found),
              static_cast<DWORD>(fs::file_size(SAMPLE_RESOURCE_PATH)));
}

// The system's own lookup finds each file under the name the launcher uses, and the platform
// lookup hands out those very bytes.
TEST(WindowsResources, LauncherNamesAreFoundByTheSystem) {
    for (const char* name : {"Config", "APIDLL", "FILTERDAT", "SOUNDFILE"}) {
        HRSRC found = FindResourceW(nullptr, Wide(name).c_str(), MAKEINTRESOURCEW(10));
        ASSERT_NE(found, nullptr) << name;
        const auto* bytes =
            static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
        const std::string text(reinterpret_cast<const char*>(bytes),
                               SizeofResource(nullptr, found));
        EXPECT_EQ(text, std::string("the resource ") + name);
        // The platform lookup must not copy: its span must point at the same loaded bytes the
        // system returned, with the same length.
        const auto viaPlatform = platform::FindResource(name);
        ASSERT_TRUE(viaPlatform) << name;
        EXPECT_EQ(viaPlatform->data(), bytes) << name;
        EXPECT_EQ(viaPlatform->size(), text.size()) << name;
    }
}

TEST(WindowsCodePage, IsTheSystemAnsiCodePage936) {
    EXPECT_EQ(GetACP(), 936u);  // the test environment is a Chinese Windows
    EXPECT_EQ(platform::AnsiCodePage(), "GBK");
    // "中文传奇" in code page 936, in the system's own conversion and in ours.
    const std::string gbk = "\xD6\xD0\xCE\xC4\xB4\xAB\xC6\xE6";
    const std::wstring wide = L"\u4E2D\u6587\u4F20\u5947";
    // Room for 16 bytes, twice the 8 that the four characters take; the returned length, clamped
    // at 0 on failure, cuts the result.
    char ansi[16] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           ansi, sizeof ansi, nullptr, nullptr);
    EXPECT_EQ(std::string(ansi, static_cast<std::size_t>(std::max(length, 0))), gbk);
    wchar_t back[8] = {};
    const int backLength =
        MultiByteToWideChar(CP_ACP, 0, gbk.data(), static_cast<int>(gbk.size()), back, 8);
    EXPECT_EQ(std::wstring(back, static_cast<std::size_t>(std::max(backLength, 0))), wide);
    // Our conversion must agree with the system's CP_ACP conversion in both directions.
    EXPECT_EQ(platform::Utf8ToAnsi("中文传奇"), gbk);
    EXPECT_EQ(platform::AnsiToUtf8(gbk), "中文传奇");
    EXPECT_EQ(platform::AnsiToUtf16(gbk), u"中文传奇");
}

TEST_F(TempDirEnvironment, ChineseFileNamesReachTheFileSystem) {
    const std::string name = "传奇 客户端.txt";
    // The name is handed over as UTF-8 text, and the wide FindFirstFileW lookup must then find the
    // same characters on disk.
    std::ofstream(dir_ / name, std::ios::binary) << "x";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((dir_.wstring() + L"\\" + Wide(name)).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), Wide(name));
    // Turning a path back into std::string must also give the UTF-8 text, both for a built path
    // and for one read back from the folder.
    EXPECT_EQ((dir_ / name).filename().string(), name);
    // dir_ is fresh and holds only this file, so the first entry the iterator yields is that file.
    EXPECT_EQ(fs::directory_iterator(dir_)->path().filename().string(), name);
    EXPECT_EQ(ReadAll(dir_ / name), "x");
}

TEST_F(TempDirEnvironment, ProcessGetsEveryWordOfItsCommandLineExactly) {
    const fs::path folder = dir_ / "游戏 目录";
    fs::create_directories(folder);
    const fs::path report = dir_ / "报告.txt";
    // Words that are hard to pass on a Windows command line: spaces, non-ASCII text, an empty
    // word, an embedded quote, a trailing backslash, and backslashes before a quote. Each must
    // arrive unchanged.
    const std::vector<std::string> words = {"two words",     "传奇",       "",
                                            "quote\"inside", "trailing\\", "back\\\\slashes\\\"q"};
    // The echo program gets the report path first. It is expected to write each later word on its
    // own line, then its working folder, as the expected text below spells out.
    std::vector<std::string> argv = {ARGUMENTS_ECHO_PATH, report.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const platform::ProcessStart started = platform::StartProcess(argv, folder);
    ASSERT_GT(started.pid, 0) << started.error;
    // Polls up to 3000 times at 10 ms, about 30 seconds, then reads the report whether or not the
    // process has ended.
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
    // Points APPDATA at a non-ASCII folder inside dir_. The saved value is put back, or the
    // variable removed if it was unset, right after the call and before any check.
    platform::SetEnvironment("APPDATA", (dir_ / "漫游").string());
    const fs::path settings = platform::UserSettingsDir();
    platform::SetEnvironment("APPDATA", saved);
    EXPECT_EQ(settings, dir_ / "漫游" / "torvane");
    EXPECT_TRUE(fs::is_directory(settings));
}

}  // namespace
