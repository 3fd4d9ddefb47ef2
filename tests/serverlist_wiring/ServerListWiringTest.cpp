/*
 * Tests the glue between the server list and the Qt main window. ApplyServerInfoToWindow fills the
 * tree, the server box, the resolution box, the windowed check box and the link buttons.
 * ShowChosenServer finds a chosen server by identity, so the choice survives reloads.
 * TServerListServices wires retrieval, selection, connection and status messages into the app's
 * hooks and the form bindings. That wiring is checked end to end with a loopback peer and a form
 * built from a skin.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidgetItem>
#include <tuple>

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

// Servers without micro-client here: the package is never used.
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
    // Controls are owned by the window through their parent. The window's code finds them by type
    // among its children.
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
    // Counts index changes, to prove that filling the box raises none.
    QObject::connect(servers, &QComboBox::currentIndexChanged, [&] { ++changes; });

    TServerInfo info;
    // "East" and "EAST" merge into one group of two, so only two groups reach the tree.
    InfoWith(info, "a=East|E1|S|h|1|0||\nb=West|W1|S|h|1|0||\nc=EAST|E2|S|h|1|0||\n");
    TLauncherState state;
    state.HomePageUrl = "http://home.example/";
    state.WindowFlag = true;
    ApplyServerInfoToWindow(window, info, state);

    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "East");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "E2");
    // E2 is the third server in the document, which is index 2 of the list. A group node maps to
    // no server.
    EXPECT_EQ(ServerOfNode(tree->topLevelItem(0)->child(1)), &info.ServerList.Items(2));
    EXPECT_EQ(ServerOfNode(tree->topLevelItem(0)), nullptr);
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    ASSERT_EQ(servers->count(), 3);
    // No server is chosen yet: the box shows none rather than one that would not start.
    EXPECT_EQ(servers->currentIndex(), -1);
    EXPECT_EQ(servers->placeholderText(), "请选择服务器");
    EXPECT_EQ(changes, 0);  // filling raises no change event
    EXPECT_EQ(ServerOfComboEntry(*servers, 1), &info.ServerList.Items(1));
    EXPECT_EQ(ServerCombobox(window), servers);
    EXPECT_EQ(resolutions->count(), 17);  // the resolution table replaces what was there
    EXPECT_EQ(resolutions->currentText(), "1024*768");  // the state's ScreenWidth x ScreenHeight
    // Unchecked while WindowFlag is true: the box shows the opposite of the flag, as the settings
    // test below confirms for each case.
    EXPECT_FALSE(windowed->isChecked());
    EXPECT_EQ(home->URL, "http://home.example/");
    EXPECT_TRUE(home->isEnabled());
    // The state has no pay page, so that button is disabled. A button with its own URL keeps it
    // and stays enabled.
    EXPECT_FALSE(pay->isEnabled());
    EXPECT_EQ(custom->URL, "http://custom.example/");
    EXPECT_TRUE(custom->isEnabled());
}

TEST(ServerListWindow, ShowsTheChosenServerInTreeAndBoxAcrossAReload) {
    test::TestApp();
    QWidget window;
    auto* tree = new TuTreeView(&window);
    auto* box = new TuServerCombobox(&window);
    TServerInfo info;
    InfoWith(info, "a=East|E1|S|h1|1|0||\nb=West|W1|S|h2|1|0||\nc=East|E2|S|h3|1|0||\n");
    ApplyServerInfoToWindow(window, info, TLauncherState{});
    // The choice is held as an identity string rather than a pointer or index, so it can be looked
    // up again in a list loaded later.
    const std::string west = ServerIdentity(info.ServerList.Items(1));
    ShowChosenServer(window, west);
    EXPECT_EQ(ServerOfNode(tree->currentItem()), &info.ServerList.Items(1));
    EXPECT_EQ(box->currentIndex(), 1);

    TServerInfo reloaded;  // the same server moved, another one added before it
    InfoWith(reloaded, "n=New|N1|S|h4|1|0||\nb=West|W1|S|h2|1|0||\na=East|E1|S|h1|1|0||\n");
    ApplyServerInfoToWindow(window, reloaded, TLauncherState{});
    // Found again in the new list by identity, even though the document order changed and a server
    // was added.
    EXPECT_EQ(FindServer(reloaded, west), &reloaded.ServerList.Items(1));
    ShowChosenServer(window, west);
    EXPECT_EQ(ServerOfNode(tree->currentItem()), &reloaded.ServerList.Items(1));
    EXPECT_EQ(box->currentText(), "W1");

    TServerInfo without;
    InfoWith(without, "a=East|E1|S|h1|1|0||\n");
    ApplyServerInfoToWindow(window, without, TLauncherState{});
    // The identity is no longer listed, so the tree selection and the box are both cleared.
    EXPECT_EQ(FindServer(without, west), nullptr);
    ShowChosenServer(window, west);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(box->currentIndex(), -1);
}

TEST(ServerListWindow, ShowsTheClientSettingsOfTheState) {
    test::TestApp();
    QWidget window;
    auto* resolutions = new TuFplCombobox(&window);
    auto* windowed = new TuWindowCheckBox(&window);
    TServerInfo info;
    TLauncherState state;
    ApplyServerInfoToWindow(window, info, state);
    for (auto [width, height, shown] :
         {std::tuple{800, 600, "800*600"}, std::tuple{1920, 1080, "1920*1080"},
          std::tuple{1000, 700, ""}}) {
        state.ScreenWidth = width;
        state.ScreenHeight = height;
        // The flag flips each round, so both checked and unchecked states are seen.
        state.WindowFlag = !state.WindowFlag;
        ShowClientSettings(window, state);
        // 1000x700 is not in the resolution table, so the box shows no entry.
        EXPECT_EQ(resolutions->currentText(), shown);
        EXPECT_EQ(windowed->isChecked(), !state.WindowFlag);
    }
}

TEST(ServerListServices, CheckSelectConnectAndClose) {
    test::TestApp();
    TuClientApp app;
    TLauncherState state;
    IgnoringPackage miniClient;
    test::RecordingPrompts prompts;
    TServerListServices::TOptions options;
    // The "local" configuration holds three servers, as the count below shows.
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
    // Checking the server info reads the client settings once, through the hook that BindHooks
    // installed.
    EXPECT_EQ(settingsRead, 1);

    test::LoopbackPeer peer;
    TServerItem& server = app.ServerInfo().ServerList.Items(0);
    server.Port = peer.Port();
    QTreeWidgetItem node;
    // The bindings read the server from the node's UserRole as a pointer-sized integer, so a bare
    // node carrying that value stands in for a tree entry.
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&server)));
    bindings.treeMouseDown(&node);
    ASSERT_TRUE(RunEventsUntil([&] { return services.connection.Connected(); }));
    EXPECT_EQ(state.SelServerName, server.DisplayName);
    EXPECT_EQ(state.SelServerPort, peer.Port());
    EXPECT_TRUE(bindings.serverActive(&node));

    // The app's close hook drops the connection that the selection opened.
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
    // A non-empty folder named MiniVer.dat cannot be deleted, so preparing the micro-client
    // package fails.
    std::filesystem::create_directories(ResourceFolder(state.GameDir, state.ResourceDir) /
                                        "MiniVer.dat/in the way");

    TServerItem& server = app.ServerInfo().ServerList.Items(0);
    server.Host = "127.0.0.1";
    server.MiniFlag = true;
    // The selection fails before any connection is made, as the final check shows.
    server.MiniUrl = "http://127.0.0.1:9/";
    QTreeWidgetItem node;
    node.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&server)));
    EXPECT_NO_THROW(bindings.treeMouseDown(&node));

    auto* status = form.findChild<TuInfLable*>("I");
    ASSERT_NE(status, nullptr);
    // The status label starts with a fixed five-character failure prefix and is painted red.
    EXPECT_EQ(status->text().left(5), "操作失败：") << status->text().toStdString();
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(services.connection.TryConnecting());
}

// The player's choice on the real window: picked in the tree, then in the box, kept across
// list reloads while listed, cleared visibly once gone; the launcher state always holds what
// the window shows.
TEST(ServerListServices, TheChosenServerIsWhatTheWindowShowsAcrossRefreshes) {
    test::TestApp();
    TuClientApp app;
    // Ends the start-up check; until then, combo box changes are ignored.
    app.FinishCheckVer();
    TLauncherState state;
    IgnoringPackage miniClient;
    TServerListServices::TOptions options;
    options.hooks.readClientSettings = [&] {
        state.ScreenWidth = 1280;  // what the settings file holds
        state.ScreenHeight = 720;
    };
    TServerListServices services(app, state, miniClient, std::move(options));
    services.BindHooks();
    TMainFormBindings bindings = app.Bindings();
    services.Bind(bindings);
    TMainForm form(true);
    const std::string skin =
        "[Form]\nTransparentColor=#F0F0F0\n[T]\nClass=TuTreeView\nWidth=200\nHeight=300\n"
        "[B]\nClass=TuServerCombobox\nTop=310\nWidth=200\nHeight=24\n"
        "[R]\nClass=TuFplCombobox\nTop=340\nWidth=200\nHeight=24\n"
        "[S]\nClass=TuInfLable\nTop=370\nWidth=400\nHeight=24\n";
    form.LoadFromSkinFiles({{"skin.ini", {skin.begin(), skin.end()}}}, bindings);
    app.SetMainForm(&form);
    auto* tree = dynamic_cast<TuTreeView*>(form.findChild<QWidget*>("T"));
    auto* box = dynamic_cast<TuServerCombobox*>(form.findChild<QWidget*>("B"));
    auto* resolution = dynamic_cast<TuFplCombobox*>(form.findChild<QWidget*>("R"));
    test::LoopbackPeer peer;
    const std::string port = std::to_string(peer.Port());
    // Builds one document line for a server in group "Group" at loopback on the peer's port, so
    // every choice can actually connect.
    const auto server = [&](const char* key, const char* name) {
        return std::string(key) + "=Group|" + name + "|S|127.0.0.1|" + port + "|0||\n";
    };
    const auto shown = [&] {
        return std::pair{tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "",
                         box->currentText().toStdString()};
    };

    services.retrieval.LoadServerInfo(server("a", "One") + server("b", "Two"));
    // The resolution comes from the settings hook that the load ran, not from the state's default
    // size.
    EXPECT_EQ(resolution->currentText(), "1280*720");  // the saved settings, not the default
    QTreeWidgetItem* second = tree->topLevelItem(0)->child(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(second).center());
    EXPECT_EQ(state.SelServerName, "Two");
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"Two", "Two"}));

    // A server added in front of the chosen one must not move the choice, in the window or in the
    // state.
    services.retrieval.LoadServerInfo(server("n", "New") + server("a", "One") + server("b", "Two"));
    EXPECT_EQ(state.SelServerName, "Two");
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"Two", "Two"}));
    EXPECT_EQ(resolution->currentText(), "1280*720");

    // Choosing in the box updates the state and moves the tree selection along with it.
    QTest::keyClick(box, Qt::Key_Up);  // the entry above: One
    EXPECT_EQ(state.SelServerName, "One");
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"One", "One"}));

    // "One" is gone from this list, so the choice is cleared: state and controls go blank, the
    // socket is closed, and the status label explains why.
    services.retrieval.LoadServerInfo(server("n", "New") + server("b", "Two"));
    EXPECT_EQ(state.SelServerName, "");
    EXPECT_EQ(shown(), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_FALSE(services.socket.Active());  // the connection to the gone server is closed
    EXPECT_EQ(dynamic_cast<TuInfLable*>(form.findChild<QWidget*>("S"))->text(),
              "所选服务器已不在列表中，请重新选择服务器");
    // Detaches the form, which is declared after the app and so is destroyed first, before the app
    // outlives it.
    app.SetMainForm(nullptr);
}

}  // namespace
}  // namespace torvane
