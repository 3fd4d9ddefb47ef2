// The demo world on loopback, driven through the services the launcher assembles around its
// controller, configured by the demo's packed launcher: the start-up check with the remote
// server list and the forwarding library against the node simulator, a server selection
// connecting to the login server through the forwarded port, an account registration, the
// start button launching the stand-in game client, which is fed by the micro-client service,
// a speed-monitor finding relayed to it, and the launcher's close reaching it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "launcher/app/ClientApp.h"
#include "launcher/app/KernelMonitor.h"
#include "launcher/app/LauncherServices.h"
#include "launcher/app/wiring/serverlist/ServerListServices.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "sim/gameclient/LaunchReport.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/e2e/DemoWorld.h"
#include "tests/e2e/PlayerSteps.h"
#include "tests/ui/QtTestApp.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::ClientEnded;
using test::DemoWorld;
using test::ReadWholeFile;
using test::RunEventsUntil;
using test::WaitForClientFile;

constexpr std::chrono::seconds kStepLimit(30);
// Addresses of this test's world, apart from the demo's own so both can run at once.
constexpr char kSite[] = "127.0.0.1:18491";
constexpr char kLogin[] = "127.0.0.82:7000";
constexpr char kNode[] = "127.0.0.80";
constexpr char kForward[] = "127.0.0.81:7000";

// A symbol of the started forwarding library, or nullptr.
template <class Function>
Function ForwardingExport(TuClientApp& app, const char* name) {
    void* handle = app.Shield().Handle();
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

TEST(EndToEnd, StartUpListForwardingAccountGameLaunchAndClose) {
    test::TestApp();
    DemoWorld world("e2e", {kSite, kLogin, kNode, kForward});
    ASSERT_TRUE(world.Ready()) << "the demo world did not start:\n" << world.Log();
    const bool forwarding = world.Forwarding();
    const fs::path game = world.Dir() / "game";
    // The player's settings and temporary files stay inside the world.
    fs::create_directories(world.Dir() / "tmp");
    setenv("TMPDIR", (world.Dir() / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (world.Dir() / "config").c_str(), 1);
    LauncherState().GameDir = game.string() + "/";  // what the game-folder search settles on
    test::ClientReaper reaper;

    test::ServicedLauncher launcher(game / "torvane");
    auto& [app, prompts, services, bindings] = launcher;

    // The start-up check fetches the list: two groups, the first server forwarded.
    app.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return !app.CheckVer(); }, kStepLimit))
        << "the start-up check did not end";
    ASSERT_EQ(app.ServerInfo().ServerList.Count(), 3) << "the server list was not fetched";
    TServerItem& first = app.ServerInfo().ServerList.Items(0);

    // The forwarding library: started with the site's configuration, rules applied.
    if (forwarding) {
        using ListenState = std::int32_t (*)();
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                auto listening = ForwardingExport<ListenState>(app, "getListenState");
                return listening != nullptr && listening() == 1;
            },
            kStepLimit))
            << "the forwarding library did not apply the node's rules";
    }

    // Selecting the server connects to the login server (through the forwarded port) and
    // loads its version package into the micro-client service.
    test::ChooseServer(bindings, first);
    TServerListServices& serverList = services->ServerList();
    ASSERT_TRUE(RunEventsUntil([&] { return serverList.connection.Connected(); }, kStepLimit))
        << "no connection to the login server";
    EXPECT_EQ(LauncherState().SelServerName, first.DisplayName);
    ASSERT_TRUE(RunEventsUntil([&] { return services->resManager.IsResVerFileRead(); }, kStepLimit))
        << "the selected server's version package did not arrive";

    // Registering an account over that connection.
    test::RegisterAccount(serverList.dialogs.FrmNewAccount(), "Traveller");
    ASSERT_TRUE(RunEventsUntil([&] { return !prompts.prompts.empty(); }, kStepLimit))
        << "the login server did not answer the registration";
    EXPECT_EQ(prompts.prompts[0].caption, DecodeProtectedText(protected_text::kRegisterOkCaption));

    // The start button launches the stand-in client, which asks for the images of two
    // library kinds, a file and a sound (the world's script) at the port its block names.
    app.StartGame();
    ASSERT_EQ(LauncherState().ClientProcesses.size(), 1u) << "no client was started";
    const pid_t client = std::stoi(LauncherState().ClientProcesses[0]);
    const auto launch =
        sim::ParseReport(WaitForClientFile(game / sim::LaunchReportFileName(client)));
    EXPECT_EQ(launch.count("error"), 0u) << launch.at("error");
    EXPECT_EQ(launch.at("ServerName"), first.DisplayName);
    EXPECT_EQ(launch.at("MiniMode"), "1");
    EXPECT_EQ(launch.at("ListenPort"), std::to_string(services->resManager.GetPort()));
    const fs::path summary = game / ("standin-" + std::to_string(client) + ".txt");
    const std::string answered = WaitForClientFile(summary);
    EXPECT_NE(answered.find("asked 62, correct 62, wrong 0, missing 0"), std::string::npos)
        << answered;
    EXPECT_GT(services->resManager.Stats().Merged.load(), 0u);

    // A finding of the speed monitor reaches the client; then the launcher closes.
    app.KernelMonitorEvent("speed check");
    app.confirm = [](const QString&, const QString&) { return true; };
    app.CloseLauncher();
    services.reset();
    ASSERT_TRUE(RunEventsUntil([&] { return ClientEnded(client); }, kStepLimit))
        << "the client did not end with the launcher";
    LauncherState().ClientProcesses.clear();
    const std::string closing = ReadWholeFile(summary);
    EXPECT_NE(closing.find("closing notice yes"), std::string::npos) << closing;
    EXPECT_NE(
        closing.find("notice " + std::to_string(KERNEL_MONITOR_SPEED_ABNORMAL) + " speed check"),
        std::string::npos)
        << closing;

    using Stop = std::int32_t (*)();
    if (auto stop = ForwardingExport<Stop>(app, "morvexStop")) stop();
}

}  // namespace
}  // namespace torvane
