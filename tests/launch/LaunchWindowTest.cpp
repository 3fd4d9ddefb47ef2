// The start and settings buttons through the application controller and its main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QPushButton>

#include "launcher/app/ClientApp.h"
#include "launcher/core/LauncherState.h"
#include "launcher/app/wiring/launch/GameLaunchWiring.h"
#include "launcher/serverlist/settings/GameSetting.h"
#include "tests/launch/LaunchedClients.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

using test::TempFolder;

// Each test runs against the shared launcher state, which SetUp fills with a game folder, one
// server and a cap of three clients, and TearDown clears again so later tests start from defaults.
class LaunchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = TLauncherState{};
        state.GameDir = (game.path() / "").string();
        state.SelServerName = "龙城";
        state.SelServerIP = "127.0.0.1";
        state.SelServerPort = 7000;
        state.MaxClients = 3;
        const std::string skin = "[S]\nClass=TuStartBtton\n";
        // The form is built from a single in-memory skin file before it becomes the main form and
        // is shown.
        form.LoadFromSkinFiles({{"skin.ini", std::vector<std::uint8_t>(skin.begin(), skin.end())}},
                               app.Bindings());
        app.SetMainForm(&form);
        form.show();
        // Error boxes are collected in `boxes` instead of being shown, so a test can count them.
        wiring.Host().errorBox = [this](const QString&, const QString& text) { boxes << text; };
        wiring.displayModes = [] { return std::vector<std::string>{"800x600", "1024x768"}; };
    }
    void TearDown() override {
        // Clients still running are killed and reaped before the state that lists them is reset.
        test::KillClients(state.ClientProcesses);
        state = TLauncherState{};
        app.SetMainForm(nullptr);
    }

    // Members are built in declaration order, so the QApplication exists before the form widget,
    // and app and state exist before the wiring that takes them.
    QApplication& qt = test::TestApp();
    TempFolder game{"torvane window game 传奇"};
    TLauncherState& state = LauncherState();
    TuClientApp app;
    TMainForm form{true};
    TGameLaunchWiring wiring{app, state, nullptr, game / "settings.ini"};
    QStringList boxes;
};

TEST_F(LaunchWindowTest, ThreeClientsHideTheWindowAFourthIsRefusedAndAnEndedOneBringsItBack) {
    for (int i = 0; i < 3; ++i) {
        app.StartGame();
        ASSERT_EQ(state.ClientProcesses.size(), std::size_t(i + 1));
    }
    EXPECT_FALSE(form.isVisible());
    // With three clients listed and MaxClients at 3, a fourth start is refused with exactly one
    // error box and starts nothing.
    app.StartGame();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(state.ClientProcesses.size(), 3u);
    for (const std::string& pid : state.ClientProcesses) {
        const auto report = test::WaitForReport(game.path(), std::stol(pid));
        EXPECT_EQ(report.count("error"), 0u);
        EXPECT_EQ(report.at("ServerName"), "龙城");
        EXPECT_EQ(report.at("ServerPort"), "7000");
        EXPECT_EQ(report.at("MiniMode"), "0");
        EXPECT_EQ(report.at("argv0"), (game / "Client.dat").string());
    }

    test::EndClient(state.ClientProcesses[0]);
    // WatchClients is polled every millisecond, up to 5000 times, and the loop stops as soon as
    // the ended client drops out of the list.
    for (int i = 0; i < 5000 && state.ClientProcesses.size() == 3; ++i) {
        app.WatchClients();
        usleep(1000);
    }
    EXPECT_EQ(state.ClientProcesses.size(), 2u);
    EXPECT_TRUE(form.isVisible());
}

// Unchecks the window-mode box and closes the dialog with `button`.
std::function<bool(QDialog&)> ChooseWindowedAndClick(QPushButton* TFrmSetting::*button) {
    // The dialog is assumed to be a TFrmSetting, and the lambda returns true only when the click
    // accepted it.
    return [button](QDialog& dialog) {
        auto& settings = static_cast<TFrmSetting&>(dialog);
        settings.chkWindow->setChecked(false);
        (settings.*button)->click();
        return dialog.result() == QDialog::Accepted;
    };
}

TEST_F(LaunchWindowTest, SettingsOkSavesTheFileAndCancelLeavesIt) {
    wiring.runDialog = ChooseWindowedAndClick(&TFrmSetting::BitBtn2);
    app.ShowSettings();
    // BitBtn2 closes the dialog without writing settings.ini or changing WindowFlag, while BitBtn1
    // below sets WindowFlag from the unchecked box.
    EXPECT_FALSE(std::filesystem::exists(game / "settings.ini"));
    EXPECT_FALSE(state.WindowFlag);

    wiring.runDialog = ChooseWindowedAndClick(&TFrmSetting::BitBtn1);
    app.ShowSettings();
    EXPECT_TRUE(state.WindowFlag);
    // Cleared so that only reading settings.ini back can set it again, which shows that BitBtn1
    // saved it.
    state.WindowFlag = false;
    wiring.LoadClientSettings();
    EXPECT_TRUE(state.WindowFlag);
}

}  // namespace
}  // namespace torvane
