// The stand-in client started as the launcher starts its game client: one word, the
// enciphered launch block, in the game folder. It reports what the block says there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "launcher/core/launch/LaunchBlock.h"
#include "launcher/core/uEDCode.h"
#include "platform/process/ChildProcess.h"
#include "sim/gameclient/LaunchReport.h"
#include "tests/chores/TempFolder.h"

namespace torvane::sim {
namespace {

namespace fs = std::filesystem;

// The report of client `pid`, once its file is there (it is written whole, under a
// temporary name first); empty when none came within a minute.
TReport WaitForReport(const fs::path& folder, pid_t pid) {
    const fs::path file = folder / LaunchReportFileName(pid);
    for (int i = 0; i < 3000 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ParseReport(test::ReadFile(file));
}

TEST(LaunchedStandIn, ReportsItsBlockInTheGameFolderAndStaysRunning) {
    test::TempFolder game;
    TLaunchBlockFields fields;
    fields.ServerName = "龙城一区";
    fields.ServerIP = "127.0.0.61";
    fields.ServerPort = 7000;
    fields.ResourceDir = "Data\\";
    fields.ScreenWidth = 1024;
    fields.ScreenHeight = 768;
    fields.ListenPort = 10555;
    fields.PakListUrl = "http://127.0.0.1:18480/Config/pak.txt";
    const TLaunchBlockBytes block = BuildLaunchBlock(fields);
    const auto client = platform::StartProcess(
        {TORVANE_GAMECLIENT, EncryptLaunchBlock(block.data(), block.size())}, game.path());
    ASSERT_GT(client.pid, 0) << "error " << client.error;

    TReport report = WaitForReport(game.path(), client.pid);
    // Without micro-client mode a client plays on until it is ended.
    EXPECT_FALSE(platform::PollProcessExit(client.pid).has_value());
    platform::KillProcess(client.pid);
    platform::WaitForProcess(client.pid);

    EXPECT_EQ(report.count("error"), 0u) << report["error"];
    EXPECT_EQ(report["argc"], "2");
    EXPECT_TRUE(fs::equivalent(fs::path(report["cwd"]), game.path())) << report["cwd"];
    const std::pair<const char*, std::string> expected[] = {
        {"ServerName", "龙城一区"},
        {"ServerIP", "127.0.0.61"},
        {"ServerPort", "7000"},
        {"ResourceDir", "Data\\"},
        {"ScreenWidth", "1024"},
        {"ScreenHeight", "768"},
        {"ListenPort", "10555"},
        {"MiniMode", "0"},
        {"PakListUrl", "http://127.0.0.1:18480/Config/pak.txt"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(report[name], value) << name;
}

TEST(LaunchedStandIn, ABlockThatDoesNotDecipherIsReportedAndEndsTheClient) {
    test::TempFolder game;
    const auto client =
        platform::StartProcess({TORVANE_GAMECLIENT, "bm90IGEgYmxvY2s="}, game.path());
    ASSERT_GT(client.pid, 0) << "error " << client.error;
    EXPECT_EQ(platform::WaitForProcess(client.pid), 2);
    const TReport report = ParseReport(test::ReadFile(game / LaunchReportFileName(client.pid)));
    ASSERT_EQ(report.count("error"), 1u);
    EXPECT_NE(report.at("error").find("launch block text of 16 characters"), std::string::npos)
        << report.at("error");
}

}  // namespace
}  // namespace torvane::sim
