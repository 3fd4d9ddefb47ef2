// The launcher carries a client the system cannot run itself (here: a Windows program).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/GameLauncher.h"
#include "launcher/core/launch/IniFile.h"
#include "launcher/core/launch/SupportFiles.h"
#include "tests/launch/LaunchedClients.h"

namespace torvane {
namespace {

using test::TempFolder;

// Keeps every printed message so that a failing start can show the first one; the other host
// callbacks do nothing.
struct RecordingHost : ILaunchHost {
    void Print(TMessageType, const std::string& message) override { prints.push_back(message); }
    void ShowTooManyClients(const std::string&, const std::string&) override {}
    void ClientStarted(bool) override {}
    std::vector<std::string> prints;
};

class LaunchRunnerTest : public ::testing::Test {
protected:
    // GameDir ends with a separator, and the destructor kills and reaps any client a test started.
    LaunchRunnerTest() { state.GameDir = (game.path() / "").string(); }
    ~LaunchRunnerTest() override { test::KillClients(state.ClientProcesses); }

    // Names a runner in the settings file that each Start hands to the launcher.
    void SetRunner(const std::string& runner) {
        TIniFile ini;
        ini.Write(kClientSection, kRunnerKey, runner);
        ini.Save(settings);
    }
    // A fresh launcher over the same state, host and settings file is built for each start.
    bool Start() { return TGameLauncher(state, host, nullptr, settings).StartGame(); }

    TempFolder game{"torvane runner game"};
    TempFolder tools{"torvane runner tools"};
    std::filesystem::path settings = tools / "settings.ini";
    TLauncherState state;
    RecordingHost host;
};

// A runner script that notes the program it was handed and runs the stand-in client instead.
std::string WriteRunner(const std::filesystem::path& runner) {
    test::WriteFile(runner, "#!/bin/sh\nprintf '%s' \"$1\" > runner-client.txt\nexec '" +
                                std::string(TORVANE_STANDIN_CLIENT) + "' \"$2\"\n");
    // owner_all gives the owner execute permission, so the script can be run.
    std::filesystem::permissions(runner, std::filesystem::perms::owner_all);
    return runner.string();
}

TEST_F(LaunchRunnerTest, ForeignClientRunsThroughTheNamedRunner) {
    SetRunner(WriteRunner(tools / "run client"));
    // This operator runner does not exist, so the start succeeds only if the runner from the
    // settings file takes precedence.
    state.ClientRunner = "torvane-operator-runner-not-used";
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

TEST_F(LaunchRunnerTest, OperatorRunnerServesWhenThePlayerNamesNone) {
    state.ClientRunner = WriteRunner(tools / "operator runner");
    ASSERT_TRUE(Start()) << (host.prints.empty() ? "" : host.prints[0]);
    test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    EXPECT_EQ(test::ReadFile(game / "runner-client.txt"), (game / "Client.dat").string());
}

// Neither the player nor the operator names a runner: "wine" from the PATH runs the client
// (here a stand-in named wine, found first on the PATH).
TEST_F(LaunchRunnerTest, WithoutAnyRunnerTheClientRunsThroughWine) {
    WriteRunner(tools / "wine");
    // getenv returns null when PATH is unset, and an empty string is kept instead.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (tools.path().string() + ":" + path).c_str(), 1);
    const bool started = Start();
    // PATH is restored before the assertion, because a failed ASSERT returns at once and would
    // leave the tools folder first on the PATH for later tests.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started) << (host.prints.empty() ? "" : host.prints[0]);
    test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    EXPECT_EQ(test::ReadFile(game / "runner-client.txt"), (game / "Client.dat").string());
}

// A release carrying only its client leaves the client's own support files alone.
TEST_F(LaunchRunnerTest, SupportFilesNotCarriedAreNotWritten) {
    test::WriteFile(game / "Data" / "Filter.dat", "the client's own");
    // With no support files carried, the call returns nothing, yet Client.dat is present
    // afterwards.
    EXPECT_TRUE(ReleaseSupportFiles(game.path(), "Client.dat").empty());
    EXPECT_EQ(test::ReadFile(game / "Data" / "Filter.dat"), "the client's own");
    EXPECT_FALSE(std::filesystem::exists(game / "Wav" / "sound2.lst"));
    EXPECT_TRUE(std::filesystem::exists(game / "Client.dat"));
}

TEST_F(LaunchRunnerTest, MissingRunnerIsReportedWithTheReason) {
    SetRunner("torvane-no-such-runner");
    // The failed start prints exactly one message carrying errno 2, its text and the runner name,
    // and it leaves no client listed.
    EXPECT_FALSE(Start());
    ASSERT_EQ(host.prints.size(), 1u);
    EXPECT_NE(
        host.prints[0].find("Error:2 (No such file or directory, runner torvane-no-such-runner)"),
        std::string::npos)
        << host.prints[0];
    EXPECT_TRUE(state.ClientProcesses.empty());
}

}  // namespace
}  // namespace torvane
