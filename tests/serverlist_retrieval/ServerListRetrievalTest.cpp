/*
 * Drives TServerListRetrieval against local test sites through a recording host. CheckServerInfo
 * fetches the list from the main address or its backup and loads it into the shared TServerInfo.
 * It then fetches the PAK list and item files, writes the protected-file list, tells the host, and
 * starts the refresh timer. RefreshServerList later refetches only the list. The tests cover side
 * files, request headers, fallback, the built-in list, retries, the shield text, failed refreshes,
 * cancellation on shutdown and limits on HTTP answers.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/HttpGet.h"
#include "launcher/serverlist/retrieval/ServerListRetrieval.h"
#include "platform/CodePage.h"
#include "platform/Socket.h"
#include "tests/chores/TempFolder.h"
#include "tests/platform/EntryNames.h"
#include "tests/serverlist_retrieval/RetrievalTestSupport.h"
#include "tests/serverlist_retrieval/TestSite.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

namespace pt = protected_text;
using test::TSiteRequest;

// Documents travel in the ANSI code page.
const std::string kDocument = platform::Utf8ToAnsi(
    "[SERVER]\r\n"
    "a=East|East One|S1|10.0.0.5|7000|0||\r\n"
    "b=east|East Two|S2|10.0.0.6|7100|0||\r\n"
    "[CONFIG]\r\n"
    "刷新间隔=60\r\n");

// A host on loopback that takes connections and never answers them.
class SilentHost {
public:
    // Binds to port 0 on loopback and reads back the port the system picked. A setup failure is
    // reported, but the constructor still finishes, leaving the port at 0.
    SilentHost() : socket_(platform::NewTcpSocket()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ == platform::kNoSocket ||
            bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(socket_, 64) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
        }
        port_ = ntohs(address.sin_port);
        // Closing a listener wakes no waiting accept on Windows, so the acceptor polls briefly.
        acceptor_ = std::thread([this] {
            // Accepted clients are kept open and never read or answered, so any request to this
            // host waits until the retrieval gives up or is called off.
            while (!stopping_) {
                platform::PollEntry entry{socket_, POLLIN, 0};
                // The 50 ms poll bounds how long the destructor waits after setting stopping_.
                if (platform::PollSockets(&entry, 1, 50) <= 0) continue;
                platform::SocketHandle client = platform::AcceptConnection(socket_);
                if (client == platform::kNoSocket) continue;
                clients_.push_back(client);
                ++connections_;
            }
        });
    }
    // Joins the acceptor before closing anything, so the thread no longer touches clients_ while
    // it is walked here.
    ~SilentHost() {
        stopping_ = true;
        acceptor_.join();
        platform::CloseSocket(socket_);
        for (platform::SocketHandle client : clients_) platform::CloseSocket(client);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Counted on the acceptor thread and read from the main thread, hence the atomic.
    int Connections() const { return connections_; }

private:
    platform::SocketHandle socket_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<platform::SocketHandle> clients_;  // the acceptor's until it has ended
    std::atomic<int> connections_{0};
};

class ServerListRetrieval : public ::testing::Test {
protected:
    // Each test gets its own sites, a temporary game folder with a 'data' subfolder, a TServerInfo
    // and a recording host. The Qt application is set up first because the refresh timer is a
    // QTimer.
    ServerListRetrieval() {
        test::TestApplication();
        host.gameDir = game.path() / "game";
        std::filesystem::create_directories(dataDir);
    }

    // Replaces any earlier retrieval, so a test may build one twice. The config is copied into the
    // lambda. The last option stays empty here; NoRefreshWhileTheStartUpCheckRuns fills it with a
    // checking callback.
    TServerListRetrieval& Retrieval(const TLauncherConfig& config) {
        retrieval = std::make_unique<TServerListRetrieval>(
            info, host,
            TServerListRetrieval::TOptions{[config] { return config; }, dataDir, nullptr, {}});
        return *retrieval;
    }
    // The main list lives deep on `main`, the backup list on `backup`.
    std::string MainUrl() { return main.Base() + "/lists/deep/server.txt"; }
    std::string BackupUrl() { return backup.Base() + "/other/list.txt"; }

    test::TestSite main, backup;
    test::TempFolder game;
    // Lower-case 'data'; ItemFilesGoToTheDataFolderAsTheInstallationSpellsIt removes it to model
    // an installation that has 'Data' instead.
    std::filesystem::path dataDir = game.path() / "data";
    TServerInfo info;
    test::RecordingHost host{info};
    // Declared last, so it is destroyed first, while the host, info and sites it refers to still
    // exist.
    std::unique_ptr<TServerListRetrieval> retrieval;
};

// The list sits under /lists/deep/ with its PAK list beside it in Config/, but the item files sit
// under the site root's Config/, following the address rules in ServerListAddressesTest.
TEST_F(ServerListRetrieval, FetchesTheRemoteListAndItsSideFiles) {
    main.Serve("/lists/deep/server.txt", kDocument);
    main.Serve("/lists/deep/Config/pak.txt", "line1\r\nline2\n");
    main.Serve("/Config/ItemDescList.txt", "items");
    main.Serve("/Config/lsDefaultItemFilter.txt", "filter");

    EXPECT_TRUE(Retrieval(test::MakeConfig(MainUrl(), BackupUrl())).CheckServerInfo());

    ASSERT_TRUE(host.defaults);
    EXPECT_EQ(host.defaults->ClientFileName, "Game.dat");
    EXPECT_EQ(host.defaults->ClientOption, 4);
    EXPECT_TRUE(host.defaults->WindowFlag);
    EXPECT_FALSE(host.defaults->VSync);
    EXPECT_EQ(host.defaults->MaxClients, 5);
    EXPECT_EQ(host.defaults->ResolutionIndex, 2);
    EXPECT_EQ(host.defaults->NewsPageUrl, "http://news.example/");
    EXPECT_EQ(host.addresses.ServerListUrl, MainUrl());
    // The file name comes from ClientCfgName in MakeConfig, placed under the list folder's
    // Config/.
    EXPECT_EQ(host.addresses.ClientConfigUrl, main.Base() + "/lists/deep/Config/client.cfg");
    EXPECT_EQ(host.addresses.PakListUrl, main.Base() + "/lists/deep/Config/pak.txt");
    // The PAK body mixes CRLF and LF endings, and both split into plain lines.
    EXPECT_EQ(host.pakLines, (std::vector<std::string>{"line1", "line2"}));
    EXPECT_EQ(host.pakResourceDir, "Res\\Mini\\");
    EXPECT_EQ(test::ReadFile(dataDir / "ItemDescList.txt"), "items");
    EXPECT_EQ(test::ReadFile(dataDir / "lsDefaultItemFilter.txt"), "filter");
    EXPECT_TRUE(std::filesystem::is_directory(host.gameDir / "Res/Mini"));
    // Both servers are applied even though their group names differ only in case.
    EXPECT_EQ(host.appliedServers.back(), (std::vector<std::string>{"East One", "East Two"}));
    // For a remote list the host hears ApplyServerInfo before ReadClientSettings; the built-in
    // list calls them in the opposite order.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ApplyServerInfo", "ReadClientSettings"}));
    EXPECT_TRUE(std::filesystem::exists(host.securityFilePath));
    EXPECT_EQ(host.securityFilePath.extension(), ".dat");
    // The protected-file list is written outside the test folders, so each test that completes a
    // check removes it itself.
    std::filesystem::remove(host.securityFilePath);
    EXPECT_TRUE(retrieval->ServerListTimer().isActive());
    // The document's interval of 60 seconds, in milliseconds.
    EXPECT_EQ(retrieval->ServerListTimer().interval(), 60000);
    EXPECT_EQ(host.printed.back(),
              std::make_pair(mtNormal, DecodeProtectedText(pt::kServersAvailable)));
}

// Only the list document is sent with the browser user agent and the two no-cache headers. The PAK
// list and item files go with the plain agent and no Cache-Control.
TEST_F(ServerListRetrieval, SendsTheBrowserHeadersForDocumentsOnly) {
    main.Serve("/lists/deep/server.txt", kDocument);
    main.Serve("/lists/deep/Config/pak.txt", "p");
    Retrieval(test::MakeConfig(MainUrl())).CheckServerInfo();
    std::filesystem::remove(host.securityFilePath);
    for (const TSiteRequest& r : main.Requests()) {
        SCOPED_TRACE(r.path);
        if (r.path == "/lists/deep/server.txt") {
            EXPECT_EQ(r.userAgent, kBrowserUserAgent);
            EXPECT_EQ(r.cacheControl, "no-cache");
            EXPECT_EQ(r.pragma, "no-cache");
        } else {
            EXPECT_EQ(r.userAgent, kPlainUserAgent);
            EXPECT_EQ(r.cacheControl, "");
        }
    }
}

TEST_F(ServerListRetrieval, FallsBackToTheBackupAddress) {
    main.Fail("/lists/deep/server.txt");
    backup.Serve("/other/list.txt", kDocument);
    backup.Serve("/other/Config/pak.txt", "p");

    EXPECT_TRUE(Retrieval(test::MakeConfig(MainUrl(), BackupUrl())).CheckServerInfo());
    std::filesystem::remove(host.securityFilePath);

    EXPECT_EQ(host.addresses.ServerListUrl, BackupUrl());
    EXPECT_EQ(host.addresses.PakListUrl, backup.Base() + "/other/Config/pak.txt");
    EXPECT_EQ(host.pakLines, std::vector<std::string>{"p"});
    // The item files still come from the main address's site root.
    EXPECT_EQ(main.RequestsOf("/Config/ItemDescList.txt").size(), 1u);
    EXPECT_EQ(main.RequestsOf("/Config/lsDefaultItemFilter.txt").size(), 1u);
    EXPECT_TRUE(backup.RequestsOf("/Config/ItemDescList.txt").empty());
    EXPECT_EQ(host.Printed().front(), "获取主服务器列表信息失败,正在尝试获取备用列表");
}

// When both addresses fail, three messages are printed, the last one an error, and no timer is
// started.
TEST_F(ServerListRetrieval, ReportsWhenNoListCanBeFetched) {
    main.Fail("/lists/deep/server.txt", 404);
    backup.Fail("/other/list.txt");
    EXPECT_FALSE(Retrieval(test::MakeConfig(MainUrl(), BackupUrl())).CheckServerInfo());
    EXPECT_EQ(host.Printed(),
              (std::vector<std::string>{"获取主服务器列表信息失败,正在尝试获取备用列表",
                                        "无法获取服务器列表...",
                                        DecodeProtectedText(pt::kNoServerAvailable)}));
    EXPECT_EQ(host.printed.back().first, mtError);
    EXPECT_FALSE(retrieval->ServerListTimer().isActive());
}

// A document that loads but holds no servers fails the check, yet the timer still starts, using
// the 300 s default because no interval line was read.
TEST_F(ServerListRetrieval, ADocumentWithoutServersFailsTheCheck) {
    main.Serve("/lists/deep/server.txt", "[CONFIG]\r\n");
    EXPECT_FALSE(Retrieval(test::MakeConfig(MainUrl())).CheckServerInfo());
    std::filesystem::remove(host.securityFilePath);
    EXPECT_EQ(host.printed.back(),
              std::make_pair(mtError, DecodeProtectedText(pt::kNoServerAvailable)));
    EXPECT_TRUE(retrieval->ServerListTimer().isActive());
    EXPECT_EQ(retrieval->ServerListTimer().interval(), 300000);
}

// Both 'local' and an empty address load three built-in servers on port 7000 and set the built-in
// resource folder. Neither site receives a request, and no timer runs.
TEST_F(ServerListRetrieval, UsesTheBuiltInListForLocalOrNoAddress) {
    for (const char* listUrl : {"local", ""}) {
        SCOPED_TRACE(listUrl);
        // The list and call log are cleared between rounds, so the second round is judged on its
        // own.
        info.ServerList.Clear();
        host.calls.clear();
        EXPECT_TRUE(Retrieval(test::MakeConfig(listUrl, BackupUrl())).CheckServerInfo());
        ASSERT_EQ(info.ServerList.Count(), 3);
        const std::string_view names[] = {pt::kBuiltInServer1Name, pt::kBuiltInServer2Name,
                                          pt::kBuiltInServer3Name};
        for (int i = 0; i < 3; ++i) {
            const TServerItem& server = info.ServerList.Items(i);
            EXPECT_EQ(server.DisplayName, DecodeProtectedText(names[i]));
            EXPECT_EQ(server.Port, 7000);
            EXPECT_EQ(server.ImageIndex(), 1);
        }
        EXPECT_EQ(host.resourceDir, DecodeProtectedText(pt::kBuiltInResourceDir));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"ReadClientSettings", "ApplyServerInfo"}));
        EXPECT_FALSE(retrieval->ServerListTimer().isActive());
    }
    EXPECT_TRUE(main.Requests().empty());
    EXPECT_TRUE(backup.Requests().empty());
}

// With two failures the third try gets the text; with five, all three tries fail and no lines
// reach the host. LoadPakList is called directly on a retrieval built for 'local'.
TEST_F(ServerListRetrieval, TriesThePakListThreeTimes) {
    const struct {
        int failures;
        std::size_t requests;
        bool delivered;
    } cases[] = {{2, 3, true}, {5, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        test::TestSite site;
        site.Serve("/Config/pak.txt", "key");
        site.FailFirst("/Config/pak.txt", c.failures);
        host.pakLines.clear();
        Retrieval(test::MakeConfig("local")).LoadPakList(site.Base() + "/Config/pak.txt");
        EXPECT_EQ(site.RequestsOf("/Config/pak.txt").size(), c.requests);
        EXPECT_EQ(!host.pakLines.empty(), c.delivered);
    }
}

// With the shield on, the main shield address fails and the backup answers. Its text reaches the
// host, ProbeShield is the first call, and StartShield runs once.
TEST_F(ServerListRetrieval, FetchesTheForwardingTextWithItsBackup) {
    TLauncherConfig config = test::MakeConfig("local");
    config.ShieldEnabled = 1;
    test::SetText(config.ShieldUrl, main.Base() + "/shield.txt");
    test::SetText(config.ShieldUrlBackup, backup.Base() + "/shield.txt");
    main.Fail("/shield.txt");
    backup.Serve("/shield.txt", "QmFzZTY0");
    Retrieval(config).CheckServerInfo();
    EXPECT_EQ(host.shieldInfo, "QmFzZTY0");
    EXPECT_EQ(host.calls.front(), "ProbeShield");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "StartShield"), 1);
    EXPECT_EQ(host.Printed().front(), "获取主服务器盾信息失败,正在尝试获取备用列表");

    host.calls.clear();
    host.printed.clear();
    // With both shield addresses failing, StartShield is never called and the second message
    // reports the failure.
    backup.Fail("/shield.txt");
    Retrieval(config).CheckServerInfo();
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "StartShield"), 0);
    EXPECT_EQ(host.Printed()[1], "无法获取服务器盾信息...");
}

// A changed list is applied, and the timer returns to 300 s because the new document names no
// interval. A failed refresh keeps the last list and leaves the timer running.
TEST_F(ServerListRetrieval, RefreshReloadsAChangedListAndKeepsItOnFailure) {
    main.Serve("/lists/deep/server.txt", kDocument);
    auto& r = Retrieval(test::MakeConfig(MainUrl()));
    ASSERT_TRUE(r.CheckServerInfo());
    main.Serve("/lists/deep/server.txt", "s=West|West One|W|10.0.0.9|7000|0||\r\n");
    r.RefreshServerList();
    EXPECT_EQ(host.appliedServers.back(), std::vector<std::string>{"West One"});
    EXPECT_EQ(r.ServerListTimer().interval(), 300000);

    const std::size_t applied = host.appliedServers.size();
    main.Fail("/lists/deep/server.txt");
    r.RefreshServerList();
    EXPECT_EQ(host.appliedServers.size(), applied);
    EXPECT_EQ(info.ServerList.Count(), 1);
    EXPECT_TRUE(r.ServerListTimer().isActive());
    // A refresh fetches neither the backup, nor the PAK list, nor the item files again.
    EXPECT_EQ(main.RequestsOf("/lists/deep/Config/pak.txt").size(), 3u);
    EXPECT_EQ(main.RequestsOf("/Config/ItemDescList.txt").size(), 1u);

    // With no list address left in the host, a refresh stops the timer.
    host.addresses.ServerListUrl.clear();
    r.RefreshServerList();
    EXPECT_FALSE(r.ServerListTimer().isActive());
    std::filesystem::remove(host.securityFilePath);
}

// One document has a bad port in its second line; the other has an [UPDATE] section the parser
// rejects. For both, the test expects no apply and the shown list unchanged, down to the address
// of its first item.
TEST_F(ServerListRetrieval, AFaultyRefreshLeavesTheShownServersAsTheyWere) {
    main.Serve("/lists/deep/server.txt", kDocument);
    auto& r = Retrieval(test::MakeConfig(MainUrl()));
    ASSERT_TRUE(r.CheckServerInfo());
    const TServerItem* shown = &info.ServerList.Items(0);
    const std::filesystem::path securityFile = host.securityFilePath;
    const std::size_t applied = host.appliedServers.size();
    const std::string faulty[] = {
        "s=West|West One|W|10.0.0.9|7000|0||\r\nt=West|West Two|W|10.0.0.9|port|0||\r\n",
        "s=West|West One|W|10.0.0.9|7000|0||\r\n[UPDATE]\r\nFile=nonsense\r\n"};
    for (const std::string& document : faulty) {
        main.Serve("/lists/deep/server.txt", document);
        r.RefreshServerList();
        EXPECT_EQ(host.appliedServers.size(), applied) << document;
        ASSERT_EQ(info.ServerList.Count(), 2) << document;
        EXPECT_EQ(&info.ServerList.Items(0), shown) << document;
        EXPECT_EQ(info.ServerList.Items(0).DisplayName, "East One") << document;
    }
    // A good refresh rewrites the same protected-file list instead of leaving another behind.
    main.Serve("/lists/deep/server.txt", "s=West|West One|W|10.0.0.9|7000|0||\r\n");
    r.RefreshServerList();
    EXPECT_EQ(host.appliedServers.back(), std::vector<std::string>{"West One"});
    // The good refresh writes to the same security file path, and destroying the retrieval deletes
    // that file.
    EXPECT_EQ(host.securityFilePath, securityFile);
    retrieval.reset();
    EXPECT_FALSE(std::filesystem::exists(securityFile));
}

// While the callback returns true, a refresh sends no request; once it returns false, the refresh
// fetches the list again.
TEST_F(ServerListRetrieval, NoRefreshWhileTheStartUpCheckRuns) {
    main.Serve("/lists/deep/server.txt", kDocument);
    bool checking = true;
    retrieval = std::make_unique<TServerListRetrieval>(
        info, host,
        TServerListRetrieval::TOptions{[config = test::MakeConfig(MainUrl())] { return config; },
                                       dataDir, nullptr, [&checking] { return checking; }});
    ASSERT_TRUE(retrieval->CheckServerInfo());
    const std::size_t requests = main.RequestsOf("/lists/deep/server.txt").size();
    retrieval->RefreshServerList();
    EXPECT_EQ(main.RequestsOf("/lists/deep/server.txt").size(), requests);
    checking = false;
    retrieval->RefreshServerList();
    EXPECT_EQ(main.RequestsOf("/lists/deep/server.txt").size(), requests + 1);
}

// A 1 ms interval makes the timer fire while RunEventsUntil pumps events, until the new list has
// been applied.
TEST_F(ServerListRetrieval, TheRefreshTimerFetchesOnItsOwn) {
    main.Serve("/lists/deep/server.txt", kDocument);
    auto& r = Retrieval(test::MakeConfig(MainUrl()));
    ASSERT_TRUE(r.CheckServerInfo());
    main.Serve("/lists/deep/server.txt", "s=West|West One|W|10.0.0.9|7000|0||\r\n");
    r.ServerListTimer().setInterval(1);
    ASSERT_TRUE(test::RunEventsUntil(
        [&] { return host.appliedServers.back() == std::vector<std::string>{"West One"}; }));
    r.ServerListTimer().stop();
    std::filesystem::remove(host.securityFilePath);
}

// The check must survive 100,000 pseudo-random bytes; its result is not asserted.
TEST_F(ServerListRetrieval, SurvivesJunkAndRefusesHugeAnswers) {
    std::string junk;
    for (int i = 0; i < 100000; ++i) junk += static_cast<char>((i * 7919) % 256);
    main.Serve("/lists/deep/server.txt", junk);
    Retrieval(test::MakeConfig(MainUrl())).CheckServerInfo();
    std::filesystem::remove(host.securityFilePath);

    main.Serve("/big", std::string(4096, 'x'));
    try {
        // The fourth argument caps the body size, so a 4096-byte answer with a 1024-byte limit
        // throws EHttpError. A file: URL and a 404 answer throw too.
        HttpGet(main.Base() + "/big", hcBrowser, nullptr, 1024);
        FAIL() << "a body beyond the limit was accepted";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("exceeds 1024 bytes"), std::string::npos);
    }
    EXPECT_THROW(HttpGet("file:///etc/hostname", hcBrowser), EHttpError);
    try {
        HttpGet(main.Base() + "/missing", hcPlain);
        FAIL() << "a 404 answer was accepted";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("HTTP status 404"), std::string::npos);
    }
}

// An installation that spells its data folder "Data" gets the item files there.
TEST_F(ServerListRetrieval, ItemFilesGoToTheDataFolderAsTheInstallationSpellsIt) {
    // Only 'Data' exists here, and after the check no 'data' entry has appeared beside it, so no
    // second folder is created.
    std::filesystem::remove(dataDir);
    std::filesystem::create_directories(game.path() / "Data");
    main.Serve("/lists/deep/server.txt", kDocument);
    main.Serve("/Config/ItemDescList.txt", "items");
    main.Serve("/Config/lsDefaultItemFilter.txt", "filter");
    EXPECT_TRUE(Retrieval(test::MakeConfig(MainUrl(), BackupUrl())).CheckServerInfo());
    EXPECT_EQ(test::ReadFile(game.path() / "Data" / "ItemDescList.txt"), "items");
    EXPECT_EQ(test::ReadFile(game.path() / "Data" / "lsDefaultItemFilter.txt"), "filter");
    EXPECT_EQ(test::EntryNames(game.path()).count("data"), 0u);
}

// The player closes the launcher while the list is fetched from a host that never answers:
// the transfers are called off, so the check ends and the launcher is gone at once instead
// of after every transfer's own time-out.
TEST_F(ServerListRetrieval, ClosingCallsOffTransfersToAHostThatNeverAnswers) {
    // The check starts from a zero-delay single shot inside exec. The watch timer polls every 10
    // ms and, once the silent host has a connection, records the time and asks the loop to quit.
    SilentHost silent;
    TLauncherConfig config = test::MakeConfig(silent.Url("/list.txt"), silent.Url("/backup.txt"));
    auto& r = Retrieval(config);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        r.CheckServerInfo();
        checked = true;
    });
    QTimer watch;
    std::chrono::steady_clock::time_point closedAt;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (silent.Connections() == 0) return;
        watch.stop();
        closedAt = std::chrono::steady_clock::now();
        QCoreApplication::quit();
    });
    watch.start(10);
    QCoreApplication::exec();
    // Time from the quit request until exec returned with the check finished.
    const auto closing = std::chrono::steady_clock::now() - closedAt;
    EXPECT_TRUE(checked);
    // A hang detector only: each transfer alone would wait a minute for the silent host.
    EXPECT_LT(closing, std::chrono::seconds(20))
        << std::chrono::duration_cast<std::chrono::seconds>(closing).count() << " s";
}

// A game folder where the resource folder cannot be made (here: a file is in the way) does
// not turn a fetched list into a failed fetch, and the refresh timer still starts.
TEST_F(ServerListRetrieval, AResourceFolderThatCannotBeMadeDoesNotStopTheRefresh) {
    // A file named 'not a folder' sits where the game path needs a folder, so the resource folder
    // cannot be created. The test expects an error message first, the main list still counted as
    // fetched, no backup request, and the timer running.
    main.Serve("/lists/deep/server.txt", kDocument);
    test::WriteFile(game / "not a folder", "x");
    host.gameDir = game / "not a folder/game";
    auto& r = Retrieval(test::MakeConfig(MainUrl(), BackupUrl()));
    EXPECT_TRUE(r.CheckServerInfo());
    EXPECT_TRUE(r.ServerListTimer().isActive());
    EXPECT_TRUE(backup.RequestsOf("/other/list.txt").empty()) << "the main list counted as failed";
    EXPECT_EQ(host.printed.front().first, mtError);
    EXPECT_NE(host.printed.front().second.find("无法创建资源目录"), std::string::npos);
    r.ServerListTimer().stop();
    std::filesystem::remove(host.securityFilePath);
}

}  // namespace
}  // namespace torvane
