#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include "launcher/app/ClientApp.h"
#include "launcher/app/wiring/serverlist/ServerListServices.h"
#include "launcher/app/wiring/serverlist/ServerListWindow.h"
#include "launcher/core/LauncherState.h"
#include "common/GameFolderNames.h"
#include "launcher/ui/SkinControls.h"
#include "tests/account_dialogs/DialogTestSupport.h"
#include "tests/account_login/LoginTestSupport.h"
#include "tests/chores/TempFolder.h"
#include "tests/serverlist_retrieval/RetrievalTestSupport.h"

namespace torvane {
namespace {

using test::RunEventsUntil;

TServerInfo& InfoWith(TServerInfo& info, const std::string& document) {
    int timer = 300;
    info.LoadFromStringNEW(document, timer);
    return info;
}

// A micro-client service that takes whatever the selection tells it.
struct IgnoringPackage : IMiniClientPackage {
    void SetPassword(const std::string&) override {}
    void SetResSite(const std::string&) override {}
    void LoadResVerPackFromStream(const std::vector<std::uint8_t>&) override {}
};

TEST(ServerListWindow, FillsTheControlsOfTheWindow) {
    test::TestApp();
    QWidget window;
    auto* tree = new TuTreeView(&window);
    auto* servers = new TuServerCombobox(&window);
    auto* resolutions = new TuFplCombobox(&window);
    resolutions->addItem("800x600");
    auto* windowed = new TuWindowCheckBox(&window);
    auto* home = new TuURLButton(&window);
    home->URLKind = ukHomePage;
    auto* pay = new TuURLButton(&window);
    pay->URLKind = ukPayPage;
    auto* custom = new TuURLButton(&window);
    custom->URL = "http://custom.example/";
    int changes = 0;
    QObject::connect(servers, &QComboBox::currentIndexChanged, [&] { ++changes; });

    TServerInfo info;
    InfoWith(info, "a=East|E1|S|h|1|0||\nb=West|W1|S|h|1|0||\nc=EAST|E2|S|h|1|0||\n");
    TLauncherState state;
    state.HomePageUrl = "http://home.example/";
    state.WindowFlag = true;
    ApplyServerInfoToWindow(window, info, state);

    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "East");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "E2");
    EXPECT_EQ(ServerOfNode(tree->topLevelItem(0)->child(1)), &info.ServerList.Items(2));
    EXPECT_EQ(ServerOfNode(tree->topLevelItem(0)), nullptr);
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    ASSERT_EQ(servers->count(), 3);
    EXPECT_EQ(servers->currentIndex(), 0);
    EXPECT_EQ(changes, 0);  // filling selects without a change event
    EXPECT_EQ(ServerOfComboEntry(*servers, 1), &info.ServerList.Items(1));
    EXPECT_EQ(ServerCombobox(window), servers);
    EXPECT_EQ(resolutions->count(), 17);  // the resolution table replaces what was there
    EXPECT_EQ(resolutions->currentIndex(), TLauncherState{}.ResolutionIndex);
    EXPECT_FALSE(windowed->isChecked());
    EXPECT_EQ(home->URL, "http://home.example/");
    EXPECT_TRUE(home->isEnabled());
    EXPECT_FALSE(pay->isEnabled());
    EXPECT_EQ(custom->URL, "http://custom.example/");
    EXPECT_TRUE(custom->isEnabled());
}

TEST(ServerListServices, CheckSelectConnectAndClose) {
    test::TestApp();
    TuClientApp app;
    TLauncherState state;
    IgnoringPackage miniClient;
    test::RecordingPrompts prompts;
    TServerListServices::TOptions options;
    options.retrieval.readConfig = [] { return test::MakeConfig("local"); };
    options.prompts = &prompts;
    int settingsRead = 0;
    options.hooks.readClientSettings = [&] { ++settingsRead; };
    TServerListServices services(app, state, miniClient, std::move(options));
    services.BindHooks();
    TMainFormBindings bindings;
    services.Bind(bindings);

    EXPECT_TRUE(services.retrieval.CheckServerInfo());
    EXPECT_EQ(app.ServerInfo().ServerList.Count(), 3);
    EXPECT_FALSE(state.ResourceDir.empty());
    EXPECT_EQ(settingsRead, 1);

    test::LoopbackPeer peer;
    TServerItem& server = app.ServerInfo().ServerList.Items(0);
    server.Port = peer.Port();
    QTreeWidgetItem node;
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&server)));
    bindings.treeMouseDown(&node);
    ASSERT_TRUE(RunEventsUntil([&] { return services.connection.Connected(); }));
    EXPECT_EQ(state.SelServerName, server.DisplayName);
    EXPECT_EQ(state.SelServerPort, peer.Port());
    EXPECT_TRUE(bindings.serverActive(&node));

    app.hooks.closeConnection();
    EXPECT_FALSE(services.connection.Connected());
}

// Selecting a micro-client server whose old version file cannot be deleted (a folder of
// that name) fails the selection; the failure is shown and the launcher keeps running.
TEST(ServerListServices, ASelectionThatFailsIsReportedAndTheLauncherRunsOn) {
    test::TestApp();
    TuClientApp app;
    TMainForm form(true);
    const std::string skin = "[I]\nClass=TuInfLable\n";
    form.LoadFromSkinFiles({{"skin.ini", std::vector<std::uint8_t>(skin.begin(), skin.end())}}, {});
    app.SetMainForm(&form);
    TLauncherState state;
    test::TempFolder game;
    state.GameDir = game.path().string() + "/";
    IgnoringPackage miniClient;
    TServerListServices::TOptions options;
    options.retrieval.readConfig = [] { return test::MakeConfig("local"); };
    TServerListServices services(app, state, miniClient, std::move(options));
    TMainFormBindings bindings;
    services.Bind(bindings);
    ASSERT_TRUE(services.retrieval.CheckServerInfo());
    std::filesystem::create_directories(ResourceFolder(state.GameDir, state.ResourceDir) /
                                        "MiniVer.dat/in the way");

    TServerItem& server = app.ServerInfo().ServerList.Items(0);
    server.Host = "127.0.0.1";
    server.MiniFlag = true;
    server.MiniUrl = "http://127.0.0.1:9/";
    QTreeWidgetItem node;
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&server)));
    EXPECT_NO_THROW(bindings.treeMouseDown(&node));

    auto* status = form.findChild<TuInfLable*>("I");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().left(5), "操作失败：") << status->text().toStdString();
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(services.connection.TryConnecting());
}

}  // namespace
}  // namespace torvane
