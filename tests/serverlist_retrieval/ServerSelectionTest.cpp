/*
 * Tests TServerSelection, which acts on a server chosen in the tree, in the combo box, or
 * directly. A dotted host is used as it is; any other name goes through the injected lookup, off
 * the GUI thread. A resolved server gets its login connection opened, and the choice is stored in
 * the host. Unusable choices produce a warning and keep the account buttons off. For micro-client
 * servers, TMiniVerDownloader fetches MiniVer.dat in the background, hands it to the package and
 * saves it only if it loads. The fixture uses a real socket and login connection against a
 * loopback peer, with a recording host and package around them.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "launcher/account/connection/LoginConnection.h"
#include "launcher/account/socket/uSocket.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/HttpGet.h"
#include "launcher/serverlist/retrieval/MiniVerDownload.h"
#include "launcher/serverlist/retrieval/ServerSelection.h"
#include "tests/account_login/LoginTestSupport.h"
#include "tests/chores/TempFolder.h"
#include "tests/serverlist_retrieval/RetrievalTestSupport.h"
#include "tests/serverlist_retrieval/TestSite.h"

namespace torvane {
namespace {

namespace pt = protected_text;
using test::RunEventsUntil;

// The micro-client service's side: what it was told and which packages it loaded.
struct RecordingPackage : IMiniClientPackage {
    // Guards every field, because the downloader calls the package from its own thread while tests
    // read the results.
    std::mutex mutex;
    std::string password, resSite;
    std::vector<std::string> loaded;
    bool refuse = false;
    void SetPassword(const std::string& p) override {
        std::lock_guard lock(mutex);
        password = p;
    }
    void SetResSite(const std::string& s) override {
        std::lock_guard lock(mutex);
        resSite = s;
    }
    void LoadResVerPackFromStream(const std::vector<std::uint8_t>& stream) override {
        std::lock_guard lock(mutex);
        // Throwing stands in for a stream the service rejects. The selection must then leave
        // MiniVer.dat unsaved.
        if (refuse) throw std::runtime_error("not a package");
        loaded.emplace_back(stream.begin(), stream.end());
    }
};

// Routes the login connection's messages and button states into the recording host, so each test
// checks them in one place.
struct StatusToHost : ILoginStatus {
    explicit StatusToHost(IServerListHost& host) : host_(host) {}
    void Print(TMessageType type, const std::string& m) override { host_.Print(type, m); }
    void EnableAccountButtons(bool enabled) override { host_.EnableAccountButtons(enabled); }
    IServerListHost& host_;
};

class ServerSelection : public ::testing::Test {
protected:
    ServerSelection() {
        // The backslash-ended folder name still ends up as the Res folder under the game folder,
        // which is where MiniVerFile looks.
        host.gameDir = game.path();
        host.resourceDir = "Res\\";
    }

    // Active starts false so tests can see the selection mark the chosen server. The key is
    // checked against what the host receives.
    TServerItem& AddServer(const std::string& host, int port) {
        TServerItem& item = info.ServerList.Add();
        item.DisplayName = "Server " + host;
        item.Key = "key";
        item.Host = host;
        item.Port = port;
        item.Active = false;
        return item;
    }
    std::filesystem::path MiniVerFile() { return game.path() / "Res" / "MiniVer.dat"; }

    // First: sockets need the application's event loop from their construction on.
    QCoreApplication& app = test::TestApplication();
    // Members are built in declaration order, and each one here needs the ones above it. The
    // selection's lambdas capture this and use lookedUp and atCheckVer, so those must come before
    // it.
    test::TempFolder game;
    TServerInfo info;
    test::RecordingHost host{info};
    StatusToHost status{host};
    test::RecordingReplies replies;
    TuClientSocket socket;
    TLoginConnection connection{socket, status, replies};
    RecordingPackage package;
    TMiniVerDownloader miniVer{package};
    std::vector<std::string> lookedUp;
    bool atCheckVer = false;
    // The injected lookup records every name it is asked for. Only "login.test" resolves, to
    // loopback; any other name yields an empty string, which the selection treats as unresolved.
    TServerSelection selection{info, host, connection, miniVer,
                               TServerSelection::TOptions{[this](std::string_view name) {
                                                              lookedUp.emplace_back(name);
                                                              return name == "login.test"
                                                                         ? std::string("127.0.0.1")
                                                                         : std::string();
                                                          },
                                                          [this] { return atCheckVer; }}};
    // Accepts the login connection on a loopback port, so Connected() can become true.
    test::LoopbackPeer peer;
};

TEST_F(ServerSelection, ConnectsToADottedAddressWithoutALookup) {
    TServerItem& item = AddServer("127.0.0.1", peer.Port());
    selection.TreeMouseDown(true, &item);
    ASSERT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));
    EXPECT_TRUE(lookedUp.empty());
    EXPECT_TRUE(item.Active);
    ASSERT_TRUE(host.selection);
    EXPECT_EQ(host.selection->SelServerName, "Server 127.0.0.1");
    EXPECT_EQ(host.selection->SelServerIP, "127.0.0.1");
    EXPECT_EQ(host.selection->SelServerPort, peer.Port());
    EXPECT_EQ(host.selection->SelServerKey, "key");
    // The buttons are switched off when the choice is made and back on once the connection stands.
    EXPECT_EQ(host.buttons, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.printed.back(),
              std::make_pair(mtNormal, DecodeProtectedText(pt::kLoginConnected)));
}

TEST_F(ServerSelection, LooksUpAHostName) {
    TServerItem& item = AddServer("login.test", peer.Port());
    // The combo box path resolves and connects just like the tree path.
    selection.ServerComboboxChange(&item);
    ASSERT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));
    EXPECT_EQ(lookedUp, std::vector<std::string>{"login.test"});
    EXPECT_EQ(host.selection->SelServerIP, "127.0.0.1");
}

// A slow name server must not freeze the window: the lookup runs on a thread of its own
// while the GUI thread keeps handling its events (here: a timer).
TEST_F(ServerSelection, LooksUpAHostNameOffTheGuiThreadWhileTheWindowRunsOn) {
    std::thread::id lookupThread;
    std::atomic<bool> timerFired{false};
    TServerSelection slowLookup{
        info, host, connection, miniVer,
        TServerSelection::TOptions{
            [&](std::string_view) {
                lookupThread = std::this_thread::get_id();
                // The lookup spins until the GUI thread's timer fires. If the lookup ran on the
                // GUI thread, the timer could never fire and the lookup would give up only after
                // 10 s.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!timerFired && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::yield();
                return std::string("127.0.0.1");
            },
            [] { return false; }}};
    QTimer::singleShot(0, [&] { timerFired = true; });
    TServerItem& item = AddServer("login.test", peer.Port());
    slowLookup.TreeMouseDown(true, &item);
    EXPECT_NE(lookupThread, std::this_thread::get_id());
    // Running events lets the zero-delay timer fire, which releases the lookup and lets the
    // connection complete.
    ASSERT_TRUE(RunEventsUntil([&] { return connection.Connected(); }));
    EXPECT_EQ(host.selection->SelServerIP, "127.0.0.1");
}

// A lookup that a silent name server holds cannot be called off: closing the launcher
// meanwhile leaves it behind instead of waiting for it, and nothing is connected.
TEST_F(ServerSelection, ClosingDuringAHostLookupDoesNotWaitForIt) {
    // Held by shared_ptr because the lookup lambda, and the thread running it, may outlive this
    // test's stack frame once the selection is gone.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    TServerSelection stuckLookup{info, host, connection, miniVer,
                                 TServerSelection::TOptions{[release, ended](std::string_view) {
                                                                while (!*release)
                                                                    std::this_thread::yield();
                                                                *ended = true;
                                                                return std::string("127.0.0.1");
                                                            },
                                                            [] { return false; }}};
    // Hang detector only: a lookup that is waited for is let go after a while.
    std::mutex watchMutex;
    std::condition_variable watchDone;
    bool closed = false;
    // If the close wrongly blocks on the lookup, the watchdog releases the lookup after 20 s, so
    // the test fails instead of hanging.
    std::thread watchdog([&] {
        std::unique_lock lock(watchMutex);
        if (!watchDone.wait_for(lock, std::chrono::seconds(20), [&] { return closed; }))
            *release = true;
    });
    TServerItem& item = AddServer("login.test", peer.Port());
    bool selectionEnded = false;
    // The click happens inside the event loop, and the quit 50 ms later plays the part of closing
    // the launcher while the lookup is still stuck.
    QTimer::singleShot(0, [&] {
        stuckLookup.TreeMouseDown(true, &item);
        selectionEnded = true;
    });
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // Read before the lookup is released, so true here can only mean something waited for the
    // lookup to finish.
    const bool waitedForTheLookup = *ended;
    {
        std::lock_guard lock(watchMutex);
        closed = true;
    }
    watchDone.notify_all();
    watchdog.join();
    EXPECT_TRUE(selectionEnded);
    EXPECT_FALSE(waitedForTheLookup) << "the close waited for the lookup";
    // An abandoned lookup must start no connection and store no choice.
    EXPECT_FALSE(connection.TryConnecting());
    EXPECT_FALSE(host.selection);
    *release = true;
    // Releases the leftover lookup and waits for it to end, so its thread does not run on into
    // later tests.
    ASSERT_TRUE(RunEventsUntil([&] { return ended->load(); }));
}

TEST_F(ServerSelection, StopsAtAnUnresolvedName) {
    TServerItem& item = AddServer("nowhere.test", 7000);
    // The injected lookup gives an empty string for this name, so the selection stops with an
    // error and never tries to connect.
    selection.TreeMouseDown(true, &item);
    EXPECT_FALSE(connection.TryConnecting());
    EXPECT_FALSE(host.selection);
    EXPECT_EQ(host.printed.back(),
              std::make_pair(mtError, DecodeProtectedText(pt::kServerNotResolved)));
}

TEST_F(ServerSelection, RefusesUnusableChoices) {
    // Port 0 and port 70000 both lie outside 1..65535, and both are refused like a group node.
    TServerItem& noPort = AddServer("127.0.0.1", 0);
    TServerItem& bigPort = AddServer("127.0.0.1", 70000);
    const std::string treeHint = DecodeProtectedText(pt::kTreeChoiceUnusable);
    const std::string comboHint = DecodeProtectedText(pt::kComboChoiceUnusable);

    // A press that hit no node at all changes nothing: no button state and no message. A hit on a
    // group node, passed as true with nullptr, is warned about instead.
    selection.TreeMouseDown(false, nullptr);  // empty space
    EXPECT_TRUE(host.buttons.empty());
    EXPECT_TRUE(host.printed.empty());

    const struct {
        const char* name;
        std::function<void()> select;
        std::string hint;
    } cases[] = {
        {"group node", [&] { selection.TreeMouseDown(true, nullptr); }, treeHint},
        {"no port", [&] { selection.TreeMouseDown(true, &noPort); }, treeHint},
        {"port beyond 65535", [&] { selection.TreeMouseDown(true, &bigPort); }, treeHint},
        {"nothing selected", [&] { selection.ServerComboboxChange(nullptr); }, comboHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.buttons.clear();
        c.select();
        // Exactly one entry, false: the buttons are switched off and stay off because no
        // connection follows.
        EXPECT_EQ(host.buttons, std::vector<bool>{false});
        EXPECT_EQ(host.printed.back(), std::make_pair(mtWaringin, c.hint));
        EXPECT_FALSE(connection.TryConnecting());
    }
}

TEST_F(ServerSelection, IgnoresTheComboBoxDuringTheStartUpCheck) {
    TServerItem& item = AddServer("127.0.0.1", peer.Port());
    atCheckVer = true;
    // During the start-up check, a combo box change is ignored entirely: no button change, no
    // connection and no stored choice.
    selection.ServerComboboxChange(&item);
    EXPECT_TRUE(host.buttons.empty());
    EXPECT_FALSE(connection.TryConnecting());
    EXPECT_FALSE(host.selection);
}

TEST_F(ServerSelection, LoadsAndSavesTheMicroClientPackage) {
    test::TestSite site;
    // Six bytes including a NUL, so the body must survive as binary all the way to the package and
    // the file.
    site.Serve("/mini/MiniVer.dat", std::string("PACK\0\x01", 6));
    std::filesystem::create_directories(MiniVerFile().parent_path());
    // An old MiniVer.dat is present, and the test expects it to be replaced by the downloaded one.
    std::ofstream(MiniVerFile()) << "old";
    TServerItem& item = AddServer("127.0.0.1", peer.Port());
    item.MiniFlag = true;
    item.MiniUrl = site.Base() + "/mini/";
    item.MiniPassW = "minipw";

    selection.SelectServer(item);
    // The download runs in the background, so the checks below would race without this wait.
    miniVer.WaitForDownloads();

    EXPECT_TRUE(info.EnabledMini);
    EXPECT_EQ(info.MiniPwd, "minipw");
    EXPECT_EQ(info.MiniURL, item.MiniUrl);
    EXPECT_EQ(package.password, "minipw");
    EXPECT_EQ(package.resSite, item.MiniUrl);
    EXPECT_EQ(package.loaded, std::vector<std::string>{std::string("PACK\0\x01", 6)});
    EXPECT_EQ(test::ReadFile(MiniVerFile()), std::string("PACK\0\x01", 6));
    // The package request must carry the browser user agent.
    EXPECT_EQ(site.RequestsOf("/mini/MiniVer.dat")[0].userAgent, kBrowserUserAgent);
}

TEST_F(ServerSelection, TheLastOfTwoQuickSelectionsWins) {
    test::TestSite site;
    site.Serve("/a/MiniVer.dat", "package A");
    site.Serve("/b/MiniVer.dat", "package B");
    // Holds the server's answer for A, so it can be made to arrive after B's.
    site.Gate("/a/MiniVer.dat");
    TServerItem& a = AddServer("127.0.0.1", peer.Port());
    a.MiniFlag = true;
    a.MiniUrl = site.Base() + "/a/";
    TServerItem& b = AddServer("127.0.0.1", peer.Port());
    b.MiniFlag = true;
    b.MiniUrl = site.Base() + "/b/";

    selection.SelectServer(a);
    // Waits until A's request is actually parked at the gate, so the download for A is really
    // under way when B is chosen.
    ASSERT_TRUE(RunEventsUntil([&] { return !site.RequestsOf("/a/MiniVer.dat").empty(); }));
    selection.SelectServer(b);
    ASSERT_TRUE(RunEventsUntil([&] {
        std::lock_guard lock(package.mutex);
        return !package.loaded.empty();
    }));
    site.Open("/a/MiniVer.dat");  // the first selection's answer arrives last
    // A's late answer must be discarded. Neither the package nor the file may end up with package
    // A.
    miniVer.WaitForDownloads();

    EXPECT_EQ(package.loaded, std::vector<std::string>{"package B"});
    EXPECT_EQ(test::ReadFile(MiniVerFile()), "package B");
}

TEST_F(ServerSelection, APackageThatDoesNotLoadIsNotSaved) {
    test::TestSite site;
    site.Serve("/mini/MiniVer.dat", "garbage");
    package.refuse = true;
    TServerItem& item = AddServer("127.0.0.1", peer.Port());
    item.MiniFlag = true;
    item.MiniUrl = site.Base() + "/mini/";
    selection.SelectServer(item);
    miniVer.WaitForDownloads();
    // No old file existed here, so the file's absence shows that the rejected stream was never
    // written.
    EXPECT_FALSE(std::filesystem::exists(MiniVerFile()));
}

}  // namespace
}  // namespace torvane
