// The launcher carries a client the system cannot run itself (here: a Windows program).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/GameLauncher.h"
#include "launcher/core/launch/IniFile.h"
#include "tests/launch/LaunchedClients.h"

namespace torvane {
namespace {

using test::TempFolder;

struct RecordingHost : ILaunchHost {
    void Print(TMessageType, const std::string& message) override { prints.push_back(message); }
    void ShowTooManyClients(const std::string&, const std::string&) override {}
    void ClientStarted(bool) override {}
    std::vector<std::string> prints;
};

class LaunchRunnerTest : public ::testing::Test {
protected:
    LaunchRunnerTest() { state.GameDir = (game.path() / "").string(); }
    ~LaunchRunnerTest() override { test::KillClients(state.ClientProcesses); }

    void SetRunner(const std::string& runner) {
        TIniFile ini;
        ini.Write(kClientSection, kRunnerKey, runner);
        ini.Save(settings);
    }
    bool Start() { return TGameLauncher(state, host, nullptr, settings).StartGame(); }

    TempFolder game{"torvane runner game"};
    TempFolder tools{"torvane runner tools"};
    std::filesystem::path settings = tools / "settings.ini";
    TLauncherState state;
    RecordingHost host;
};

TEST_F(LaunchRunnerTest, ForeignClientRunsThroughTheNamedRunner) {
    const auto runner = tools / "run client";
    test::WriteFile(runner, "#!/bin/sh\nprintf '%s' \"$1\" > runner-client.txt\nexec '" +
                                std::string(TORVANE_STANDIN_CLIENT) + "' \"$2\"\n");
    std::filesystem::permissions(runner, std::filesystem::perms::owner_all);
    SetRunner(runner.string());
    ASSERT_TRUE(Start()) << (host.prints.empty() ? "" : host.prints[0]);
    const auto report = test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    EXPECT_EQ(test::ReadFile(game / "runner-client.txt"), (game / "Client.dat").string());
    EXPECT_EQ(report.count("error"), 0u);
    EXPECT_EQ(report.at("ServerName"), "");
    EXPECT_EQ(report.at("ListenPort"), "10555");
    struct stat info {};
    ASSERT_EQ(stat((game / "Client.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);  // a foreign program is not marked executable
}

TEST_F(LaunchRunnerTest, MissingRunnerIsReportedWithTheReason) {
    SetRunner("torvane-no-such-runner");
    EXPECT_FALSE(Start());
    ASSERT_EQ(host.prints.size(), 1u);
    EXPECT_NE(
        host.prints[0].find("Error:2 (No such file or directory, runner torvane-no-such-runner)"),
        std::string::npos)
        << host.prints[0];
    EXPECT_TRUE(state.ClientProcesses.empty());
}

TEST_F(LaunchRunnerTest, ForeignClientWithoutRunnerIsRefused) {
    EXPECT_FALSE(Start());
    ASSERT_EQ(host.prints.size(), 1u);
    EXPECT_NE(host.prints[0].find("Error:13"), std::string::npos) << host.prints[0];
    EXPECT_TRUE(state.ClientProcesses.empty());
}

}  // namespace
}  // namespace torvane
