#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/GameLauncher.h"
#include "launcher/core/uEDCode.h"
#include "platform/process/ChildProcess.h"
#include "tests/launch/LaunchedClients.h"

namespace torvane {
namespace {

using test::TempFolder;

// Keeps each printed message with its type, the text of each refusal, and the last limit flag
// passed to ClientStarted.
struct RecordingHost : ILaunchHost {
    void Print(TMessageType type, const std::string& message) override {
        prints.push_back({type, message});
    }
    void ShowTooManyClients(const std::string&, const std::string& text) override {
        refusals.push_back(text);
    }
    void ClientStarted(bool limitReached) override { hidden = limitReached; }

    std::vector<std::pair<TMessageType, std::string>> prints;
    std::vector<std::string> refusals;
    bool hidden = false;
};

// Stands for the micro-client manager, which lives in its own subsystem; it has the manager's
// members, so the launch reaches it through the same adapter.
struct ManagerStandIn {
    bool IsStartWork() const { return working; }
    void StartWork(int threads, int important) {
        working = true;
        workers = {threads, important};
    }
    bool IsSocketWork() const { return listening; }
    // listening takes the value of socketStarts, so a test sets that to false to make the channel
    // fail to start.
    void StartSocekt() { listening = socketStarts; }
    bool IsResVerFileRead() const { return packageRead; }
    // Records the path asked for. The package counts as read only when the file exists and
    // passwordMatches is set.
    void LoadResVerPackFromFile(const std::filesystem::path& file) {
        packageFile = file;
        packageRead = std::filesystem::exists(file) && passwordMatches;
    }

    std::uint16_t GetPort() const { return m_wListenPort; }

    // This port comes back to the client as ListenPort.
    std::uint16_t m_wListenPort = 10555;
    bool working = false, listening = false, socketStarts = true, packageRead = false;
    bool passwordMatches = true;  // the package was made with the server's password
    std::pair<int, int> workers;
    std::filesystem::path packageFile;
};

class LaunchStartTest : public ::testing::Test {
protected:
    LaunchStartTest() {
        // Appending an empty path gives the game folder a trailing separator.
        state.GameDir = (game.path() / "").string();
        state.ResourceDir = "Resource";
        state.SelServerName = "传奇一区";
        state.SelServerIP = "127.0.0.1";
        state.SelServerPort = 7000;
        state.SelServerKey = "KEY";
        state.SecurityFilePath = "/tmp/security list.dat";
        state.ClientConfigUrl = "http://127.0.0.1/Config/";
        state.PakListUrl = "http://127.0.0.1/Config/pak.txt";
    }
    // Children still running are killed so that no client outlives its test.
    ~LaunchStartTest() override { test::KillClients(state.ClientProcesses); }

    // Each call builds a fresh launcher over the same state, host and adapter, with the settings
    // file inside the game folder.
    TGameLauncher Launcher() { return TGameLauncher(state, host, &adapter, game / "settings.ini"); }

    TempFolder game{"torvane game folder 传奇"};
    TLauncherState state;
    RecordingHost host;
    ManagerStandIn service;
    // Declared after service, which it is built from.
    TMiniResServiceOf<ManagerStandIn> adapter{service};
};

TEST_F(LaunchStartTest, ClientReceivesEveryFieldOnAnUnquotedCommandLine) {
    state.SelMiniFlag = true;
    test::WriteFile(game / "Resource" / "MiniVer.dat", "package");
    ASSERT_TRUE(Launcher().StartGame());
    ASSERT_EQ(state.ClientProcesses.size(), 1u);
    const auto report = test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    const std::map<std::string, std::string> expected = {
        {"argc", "2"},
        {"argv0", (game / "Client.dat").string()},
        {"cwd", game.path().string()},
        {"ServerName", "传奇一区"},
        {"ServerIP", "127.0.0.1"},
        {"ServerKey", "KEY"},
        {"ResourceDir", "Resource/"},
        {"ServerPort", "7000"},
        {"WindowFlag", "0"},
        {"VSync", "1"},
        {"Accel3D", "1"},
        {"MiniMode", "1"},
        {"ScreenWidth", "1024"},
        {"ScreenHeight", "768"},
        {"ListenPort", "10555"},
        {"SecurityFilePath", "/tmp/security list.dat"},
        {"ClientOption", "0"},
        {"ClientConfigUrl", "http://127.0.0.1/Config/"},
        {"PakListUrl", "http://127.0.0.1/Config/pak.txt"},
    };
    EXPECT_EQ(report, expected);
    EXPECT_EQ(service.workers, std::make_pair(12, 4));
    EXPECT_EQ(service.packageFile, game / "Resource" / "MiniVer.dat");
    EXPECT_TRUE(std::filesystem::exists(game / "Data" / "Filter.dat"));
    EXPECT_TRUE(std::filesystem::exists(game / "Wav" / "sound2.lst"));
    EXPECT_TRUE(host.prints.empty());
}

// Existing folders spelled data and WAV receive the files, and no Data or Wav folder is made
// beside them.
TEST_F(LaunchStartTest, SupportFilesGoToTheFoldersAsTheInstallationSpellsThem) {
    std::filesystem::create_directories(game / "data");
    std::filesystem::create_directories(game / "WAV");
    ASSERT_TRUE(Launcher().StartGame());
    EXPECT_TRUE(std::filesystem::exists(game / "data" / "Filter.dat"));
    EXPECT_TRUE(std::filesystem::exists(game / "WAV" / "sound2.lst"));
    EXPECT_FALSE(std::filesystem::exists(game / "Data"));
    EXPECT_FALSE(std::filesystem::exists(game / "Wav"));
}

// The backslash folder is found on disk as Res/Mini. The client still receives the text unchanged,
// with no second separator added.
TEST_F(LaunchStartTest, AResourceFolderWithWindowsDelimitersIsFoundAndKeptAsGiven) {
    state.SelMiniFlag = true;
    state.ResourceDir = "Res\\Mini\\";
    test::WriteFile(game / "Res" / "Mini" / "MiniVer.dat", "package");
    ASSERT_TRUE(Launcher().StartGame());
    const auto report = test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    EXPECT_EQ(report.at("ResourceDir"), "Res\\Mini\\");
    EXPECT_EQ(report.at("MiniMode"), "1");
    EXPECT_EQ(service.packageFile, game / "Res" / "Mini" / "MiniVer.dat");
}

// Without SelMiniFlag the client gets MiniMode 0 even though the service reports a package, and
// the service's work is never started.
TEST_F(LaunchStartTest, ServerWithoutMicroClientModeGetsByteZero) {
    service.packageRead = true;  // the service holds a package from an earlier server
    ASSERT_TRUE(Launcher().StartGame());
    const auto report = test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
    EXPECT_EQ(report.at("MiniMode"), "0");
    EXPECT_FALSE(service.working);
}

// A micro-client server whose package is missing or refuses the server's password: the game
// starts as a full client, and the status line and the log say why.
TEST_F(LaunchStartTest, UnusableVersionPackageMeansNoMicroClientModeAndSaysWhy) {
    const struct {
        const char* name;
        bool present;
        std::string_view reason;
    } cases[] = {{"missing", false, protected_text::kMiniPackageMissing},
                 {"wrong password", true, protected_text::kMiniPackageRefused}};
    // The missing case must run first, because the file written by the second case is never
    // removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.prints.clear();
        test::KillClients(state.ClientProcesses);
        state.ClientProcesses.clear();
        state.SelMiniFlag = true;
        // Set for both cases; it only matters once the file exists.
        service.passwordMatches = false;
        if (c.present) test::WriteFile(game / "Resource" / "MiniVer.dat", "package");
        ASSERT_TRUE(Launcher().StartGame());
        const auto report = test::WaitForReport(game.path(), std::stol(state.ClientProcesses[0]));
        EXPECT_EQ(report.at("MiniMode"), "0");
        ASSERT_EQ(host.prints.size(), 1u);
        // The message is a warning of type mtWaringin that holds the decoded reason and the note
        // that micro-client mode is off.
        EXPECT_EQ(host.prints[0].first, mtWaringin);
        EXPECT_NE(host.prints[0].second.find(DecodeProtectedText(c.reason)), std::string::npos)
            << host.prints[0].second;
        EXPECT_NE(host.prints[0].second.find("微端模式未启用"), std::string::npos);
    }
}

// A channel that fails to start gives one error message with kChannelFailed, yet StartGame still
// returns true.
TEST_F(LaunchStartTest, ChannelFailureIsReportedAndTheLaunchGoesOn) {
    service.socketStarts = false;
    EXPECT_TRUE(Launcher().StartGame());
    ASSERT_EQ(host.prints.size(), 1u);
    EXPECT_EQ(host.prints[0], std::make_pair(mtError, std::string(kChannelFailed)));
}

// With a limit of 3, only the third start reports the limit as reached. A fourth start is refused
// through ShowTooManyClients, and the list stays at 3. After the second client ends and its entry
// is removed, a start succeeds again.
TEST_F(LaunchStartTest, AtMostMaxClientsRunAndAnEndedOneIsReaped) {
    state.MaxClients = 3;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Launcher().StartGame());
        EXPECT_EQ(host.hidden, i == 2);
    }
    EXPECT_FALSE(Launcher().StartGame());
    EXPECT_EQ(host.refusals.size(), 1u);
    EXPECT_EQ(state.ClientProcesses.size(), 3u);

    const std::string ended = state.ClientProcesses[1];
    test::EndClient(ended);
    while (!platform::ProcessHasEnded(std::stol(ended))) usleep(1000);
    EXPECT_FALSE(platform::ProcessHasEnded(std::stol(state.ClientProcesses[0])));
    state.ClientProcesses.erase(state.ClientProcesses.begin() + 1);
    EXPECT_TRUE(Launcher().StartGame());
}

// Writing the client again replaces the file instead of overwriting it. The running process's
// /proc exe link ends in (deleted), and the process keeps running.
TEST_F(LaunchStartTest, RunningClientKeepsItsFileWhenTheClientIsWrittenAgain) {
    ASSERT_TRUE(Launcher().StartGame());
    const auto pid = std::stol(state.ClientProcesses[0]);
    ASSERT_FALSE(test::WaitForReport(game.path(), pid).empty());
    ASSERT_TRUE(Launcher().StartGame());
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe");
    EXPECT_NE(exe.string().find("(deleted)"), std::string::npos) << exe;  // old file intact
    EXPECT_FALSE(platform::ProcessHasEnded(pid));
}

// A regular file on the game folder's path makes writing Client.dat fail. The single error message
// names the file and the system's reason.
TEST_F(LaunchStartTest, UnwritableGameFolderGivesTheReasonAndStartsNothing) {
    test::WriteFile(game / "file", "not a folder");
    state.GameDir = (game / "file" / "game" / "").string();
    EXPECT_FALSE(Launcher().StartGame());
    ASSERT_EQ(host.prints.size(), 1u);
    EXPECT_EQ(host.prints[0].first, mtError);
    EXPECT_NE(host.prints[0].second.find("Client.dat"), std::string::npos);
    EXPECT_NE(host.prints[0].second.find("Not a directory"), std::string::npos);
    EXPECT_TRUE(state.ClientProcesses.empty());
}

// Names with a folder part or '..' are refused, and no Client.dat appears in the parent of the
// game folder.
TEST_F(LaunchStartTest, ClientNameLeadingOutOfTheGameFolderIsRefused) {
    for (const char* name : {"../Client.dat", "sub/Client.dat", ".."}) {
        state.ClientFileName = name;
        EXPECT_FALSE(Launcher().StartGame()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(game.path().parent_path() / "Client.dat"));
    EXPECT_TRUE(state.ClientProcesses.empty());
}

// An empty name is replaced by Client.dat and written back into the state.
TEST_F(LaunchStartTest, EmptyClientNameBecomesClientDat) {
    state.ClientFileName.clear();
    ASSERT_TRUE(Launcher().StartGame());
    EXPECT_EQ(state.ClientFileName, "Client.dat");
}

}  // namespace
}  // namespace torvane
