// Public. The server-list check at start-up, the loading of a server information document,
// its side files (forwarding text, PAK password list, item files) and the refresh timer.
// GUI thread only: every download runs on a thread of its own while this thread keeps
// handling its events.
#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace torvane {

class IServerListHost;
class TServerInfo;
// Declared only, for headers that also meet the account records.
struct TLauncherConfig;

class TServerListRetrieval {
public:
    // Seconds between refreshes when the document names none.
    static constexpr int kDefaultRefreshSeconds = 300;
    static constexpr int kPakListAttempts = 3;
    static constexpr int kPakListRetryDelayMs = 500;

    struct TOptions {
        // Reads the configuration record (ReadLauncherConfig unless replaced).
        std::function<TLauncherConfig()> readConfig;
        // Folder of the item files: "data" beside the executable unless replaced.
        std::filesystem::path dataDir;
        // The controller's refresh timer (FServerListTimer), whose handler calls
        // RefreshServerList. None: a timer of its own, connected to RefreshServerList.
        QTimer* serverListTimer = nullptr;
        // True while the start-up check runs: its update flow reads the server information
        // from its own thread, so a refresh waits for the next tick. None: never.
        std::function<bool()> atCheckVer;
    };

    // serverInfo and host must outlive this object.
    TServerListRetrieval(TServerInfo& serverInfo, IServerListHost& host, TOptions options);
    TServerListRetrieval(TServerInfo& serverInfo, IServerListHost& host)
        : TServerListRetrieval(serverInfo, host, TOptions{}) {}
    // Removes the protected-file list.
    ~TServerListRetrieval();

    // True when servers are available afterwards.
    bool CheckServerInfo();
    bool FetchShieldInfo(std::string_view label, const std::string& url);
    bool FetchServerList(std::string_view label, const std::string& url);
    // body: the document as received (ANSI bytes). Throws what the document reader throws;
    // the server information is then as it was.
    void LoadServerInfo(std::string_view body);
    void LoadPakList(const std::string& url);
    void FetchItemFile(const std::string& listUrl, const std::string& fileName);
    bool CheckServerCount();
    // Handler of the refresh timer.
    void RefreshServerList();

    // Disabled until a remote list was fetched.
    QTimer& ServerListTimer() { return FServerListTimer; }

private:
    bool RunCheck();
    void UseBuiltInList();
    bool FetchRemoteList(const TLauncherConfig& config);
    void TakeListAddresses(const std::string& listUrl, const TLauncherConfig& config);
    void LogFetchFailure(std::string_view label, const std::string& reason);
    void MakeResourceFolder();

    TServerInfo& FServerInfo;
    IServerListHost& host_;
    TOptions options_;
    std::unique_ptr<QTimer> ownTimer_;
    QTimer& FServerListTimer;
    bool busy_ = false;  // a check or a refresh is downloading
    // The protected-file list handed to clients: one file, rewritten by every load.
    std::filesystem::path securityFile_;
};

}  // namespace torvane
