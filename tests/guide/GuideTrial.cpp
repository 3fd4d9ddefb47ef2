// The trial of the operator guide played as a player would, against the launcher the guide
// packs and the site and login server the guide starts: the list arrives, an account is
// registered, the start button starts the stand-in client, which gets every item it asks for
// from the micro-client service, and closing the launcher ends the client.
//
// Run by guide_test.sh (not on its own): GUIDE_GAME names the guide's game folder holding the
// packed launcher MyLauncher and standin-options.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "launcher/app/ClientApp.h"
#include "launcher/app/LauncherServices.h"
#include "launcher/app/wiring/serverlist/ServerListServices.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "sim/gameclient/LaunchReport.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/e2e/PlayerSteps.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::RunEventsUntil;

using test::kPlayerStepLimit;

TEST(GuideTrial, ListRegisterStartMicroClientAndClose) {
    const char* gameVariable = std::getenv("GUIDE_GAME");
    ASSERT_NE(gameVariable, nullptr) << "GUIDE_GAME names the guide's game folder";
    const fs::path game = fs::absolute(gameVariable);
    test::TestApp();
    LauncherState().GameDir = game.string() + "/";
    test::ClientReaper reaper;

    test::ServicedLauncher launcher(game / "MyLauncher");
    auto& [app, prompts, services, bindings] = launcher;

    // List: the guide's two servers, the embedded file and the updated file in the folder.
    app.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return !app.CheckVer(); }, kPlayerStepLimit));
    ASSERT_EQ(app.ServerInfo().ServerList.Count(), 2) << "the server list was not fetched";
    TServerItem& first = app.ServerInfo().ServerList.Items(0);
    EXPECT_EQ(first.DisplayName, "龙城一区");
    EXPECT_EQ(LauncherState().ClientRunner, "wine");  // packed from the guide's settings
    EXPECT_TRUE(first.MiniFlag);
    EXPECT_TRUE(fs::exists(game / "readme.txt"));
    EXPECT_TRUE(RunEventsUntil([&] { return fs::exists(game / "notice.txt"); }, kPlayerStepLimit));

    // Choosing the micro-client server connects to the login server and loads its package.
    test::ChooseServer(bindings, first);
    TServerListServices& serverList = services->ServerList();
    ASSERT_TRUE(RunEventsUntil([&] { return serverList.connection.Connected(); }, kPlayerStepLimit))
        << "no connection to the login server";
    ASSERT_TRUE(
        RunEventsUntil([&] { return services->resManager.IsResVerFileRead(); }, kPlayerStepLimit))
        << "the version package did not load (does the password match the server line?)";

    // Register: an account on the login server.
    TFrmNewAccount& form = serverList.dialogs.FrmNewAccount();
    test::RegisterAccount(form, "Guide01");
    ASSERT_TRUE(RunEventsUntil([&] { return !prompts.prompts.empty(); }, kPlayerStepLimit))
        << "the login server did not answer the registration";
    EXPECT_EQ(prompts.prompts[0].caption, DecodeProtectedText(protected_text::kRegisterOkCaption));
    form.hide();

    // Start: the stand-in client asks for the images of its options and checks each.
    app.StartGame();
    ASSERT_EQ(LauncherState().ClientProcesses.size(), 1u) << "no client was started";
    const pid_t client = std::stoi(LauncherState().ClientProcesses[0]);
    const auto launch =
        sim::ParseReport(test::WaitForClientFile(game / sim::LaunchReportFileName(client)));
    EXPECT_EQ(launch.count("error"), 0u) << launch.at("error");
    EXPECT_EQ(launch.at("ServerName"), "龙城一区");
    EXPECT_EQ(launch.at("MiniMode"), "1");
    const fs::path summary = game / ("standin-" + std::to_string(client) + ".txt");
    const std::string answered = test::WaitForClientFile(summary);
    EXPECT_NE(answered.find("asked 20, correct 20, wrong 0, missing 0"), std::string::npos)
        << answered;

    // Close: the client hears the closing notice and ends.
    app.confirm = [](const QString&, const QString&) { return true; };
    app.CloseLauncher();
    services.reset();
    ASSERT_TRUE(RunEventsUntil([&] { return test::ClientEnded(client); }, kPlayerStepLimit))
        << "the client did not end with the launcher";
    LauncherState().ClientProcesses.clear();
    EXPECT_NE(test::ReadWholeFile(summary).find("closing notice yes"), std::string::npos);
}

}  // namespace
}  // namespace torvane
