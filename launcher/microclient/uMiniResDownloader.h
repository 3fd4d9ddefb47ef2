#pragma once
// Public. The micro-client resource service (unit uMiniResDownloader): it listens for the
// game clients, takes their image, file and sound requests, downloads parts and files from
// the resource site with a pool of workers, writes files, merges image parts into the
// libraries on a merge thread, and tells the clients what to reload.
//
// Threads: create, StartSocekt and destroy on the thread that runs the Qt event loop (the
// socket events run there). The settings are written before StartWork (the download
// address later through SetResSite). The package loads, BoardCastIdent, SetResSite and
// Stats are safe from any thread. Destruction joins every thread and merges every part
// still queued or parked.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/GList.h"
#include "common/ListEx.h"
#include "launcher/microclient/MiniResFrameReader.h"
#include "launcher/microclient/MiniResPartNames.h"
#include "launcher/microclient/MiniResProtocol.h"
#include "launcher/microclient/MiniVerPackage.h"
#include "launcher/microclient/TickCount.h"
#include "launcher/microclient/WakeSignal.h"

namespace torvane {

class TuServerSocket;
class TuSocketConnection;
class TDownLoader;

// One client request while the service handles it. Names are UTF-8, as the client wrote
// them (with "\" separators).
struct TDownloadRequest {
    TMiniResRequestType _Type = rtImage;
    bool Important = false;
    std::string FileName;
    std::int32_t Index = 0;
    std::uint16_t FailCount = 0;
    std::uint64_t Connection = 0;  // id of the connection it came from
    std::uint32_t RetryTime = 0;   // tick before which a failed download is not retried
};

// A connected client.
struct TClientSession {
    TMiniResFrameReader SocektData;
    std::int32_t ClientNumber = 0;  // one bit, or 0 when 32 clients are connected already
    std::uint64_t Connection = 0;
};

// The refresh lock of a freshly merged library.
struct TLockedFile {
    std::string FileName;
    std::int32_t RefreshedClients = 0;
    std::uint32_t LockTime = 0;
};

// A downloaded part waiting to be merged: in memory, or parked in a file named FileName
// while its library is locked.
struct TWaitMergeItem {
    std::optional<std::string> Data;
    std::string FileName;
};

// Counters for operators and tests. Any thread.
struct TDownLoaderStats {
    std::atomic<std::uint64_t> Received{0};      // requests decoded from clients
    std::atomic<std::uint64_t> Dropped{0};       // requests refused or not needed
    std::atomic<std::uint64_t> Queued{0};        // downloads queued (retries not counted)
    std::atomic<std::uint64_t> AnsweredAtOnce{0};  // file requests served by a recent download
    std::atomic<std::uint64_t> Downloads{0};     // successful downloads
    std::atomic<std::uint64_t> Failures{0};      // failed download attempts
    std::atomic<std::uint64_t> Merged{0};        // parts written into a library
    std::atomic<std::uint64_t> MergeRefused{0};  // parts present already, or not mergeable
    std::atomic<std::uint64_t> MergeFailed{0};   // parts whose merge failed (fetched again)
    std::atomic<std::uint64_t> FilesWritten{0};
    std::atomic<std::uint64_t> Parked{0};  // parts parked in a file during a lock
};

class TDownLoaderManager {
public:
    static constexpr std::uint32_t kRequestAgainAfterMs = 20000;
    static constexpr std::uint32_t kLockTimeoutMs = 10000;
    static constexpr std::uint32_t kRecentKeepMs = 30000;
    static constexpr std::uint32_t kRecentSweepMs = 10000;
    static constexpr std::uint32_t kUnlockWaitMs = 500;

    TDownLoaderManager();
    ~TDownLoaderManager();
    TDownLoaderManager(const TDownLoaderManager&) = delete;
    TDownLoaderManager& operator=(const TDownLoaderManager&) = delete;

    // Settings of the controller, before StartWork / StartSocekt (later: SetResSite).
    std::string m_sResSite;  // ends with "/"
    std::string m_Password;  // micro-client password of the package
    std::filesystem::path m_GameDir = std::filesystem::current_path();
    std::string m_sListenAddress = "127.0.0.128";
    std::uint16_t m_wListenPort = 10555;

    // The millisecond tick that the 10 s, 20 s and 30 s rules are measured with (tests give
    // their own). Before StartWork.
    void SetClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }

    void StartWork(int ThreadCount, int ImportantThreadCount);
    bool IsStartWork() const { return m_boWorking; }
    // Event-loop thread. Listens; a failure is logged and leaves no server socket.
    void StartSocekt();
    bool IsSocketWork() const { return m_boSocketWork; }
    // The listening port (the one chosen when listening on port 0).
    std::uint16_t GetPort() const;
    // Any thread. Sends one notice naming utf8FileName to every connected client.
    void BoardCastIdent(std::int32_t IDent, std::string_view utf8FileName = {});

    // Throws on a package that does not inflate or ends early.
    void LoadResVerPackFromStream(const std::vector<std::uint8_t>& Stream);
    void LoadResVerPackFromFile(const std::filesystem::path& FileName);
    bool IsResVerFileRead() const;

    const TDownLoaderStats& Stats() const { return stats_; }
    int ConnectedClients();
    // Event-loop thread: the numbers of the connected clients, in order of connection.
    std::vector<std::int32_t> ClientNumbers();

    // Worker threads: the end of one download attempt; body is empty after a failure.
    void DownLoadDone(std::unique_ptr<TDownloadRequest> request, std::optional<std::string> body);
    std::string ResSite() const;
    // Any thread: a new download address for the next downloads.
    void SetResSite(const std::string& site);
    // Worker threads: a worker has become idle.
    void WorkerIdle() { managerWake_.Notify(); }

private:
    // Manager thread.
    void Execute();
    void ProcessMsg();
    void Dispatch(std::unique_ptr<TDownloadRequest> request);
    void ProcessImageRequest(std::unique_ptr<TDownloadRequest> request);
    void ProcessFileRequest(std::unique_ptr<TDownloadRequest> request);
    void ProcessSoundRequest(std::unique_ptr<TDownloadRequest> request);
    void QueueFileDownload(std::unique_ptr<TDownloadRequest> request);
    bool IsWrittenFile(const std::string& key);
    void ForgetWrittenFiles(const std::function<bool(const std::string&)>& forget);
    void QueueDownload(std::unique_ptr<TDownloadRequest> request);
    void ProcessRefreshed(const TDownloadRequest& request);
    void ProcessDownloadList();
    void ProcessRetries();
    TDownLoader* FindIdleWorker(bool Important);
    void ProcessUnlockList();
    void ProcessRecentList();

    // Worker threads.
    void WriteDownloadedFile(const TDownloadRequest& request, std::string body);
    void QueuePartForMerge(const TDownloadRequest& request, std::string body);

    // Merge thread.
    void MergeThreadExecute();
    void ProcessWaitMergeList(bool shuttingDown);
    // REQUIRES: the lock list's lock held. True when the item is done with.
    bool ProcessWaitMergeItem(TWaitMergeItem& item, bool ignoreLocks);
    std::string TakeParkedPart(const TPartName& part, const std::filesystem::path& path);
    void MergeFile(const std::string& library, const std::string& part, int partIndex);
    // Present: the library holds the part already. Refused: the part cannot go into the
    // library (no table, a range outside the library, a name outside the game folder).
    enum class TMergeOutcome { Merged, Present, Refused };
    TMergeOutcome MergePart(const std::string& library, const std::string& part, int partIndex);
    void SetPartState(const std::string& library, int partIndex, TPartState state);
    bool IsFileLocked(const std::vector<TLockedFile>& locks, const std::string& library) const;

    // Event-loop thread.
    void ClientConnect(TuSocketConnection& connection);
    void ClientDisconnect(TuSocketConnection& connection);
    void ClientRead(TuSocketConnection& connection, std::string_view bytes);
    void ClientError(TuSocketConnection& connection, int errorCode);
    void QueueReceivedMessage(const TMiniResRequest& record, std::uint64_t connection);
    // Any thread: one notice to every client, or to one connection only.
    void SendNotice(std::int32_t ident, std::string_view utf8FileName,
                    std::optional<std::uint64_t> onlyConnection);

    bool WaitingWork();
    std::uint32_t Now() const { return clock_(); }

    std::vector<std::unique_ptr<TDownLoader>> m_WorkerList;
    std::unordered_map<std::string, std::uint32_t> m_RecentDownloing;  // by GameNameKey
    TDoubleList<std::unique_ptr<TDownloadRequest>> m_WaitingForDownLoad;
    TGList<TLockedFile> m_LockFileList;
    TDoubleList<std::unique_ptr<TWaitMergeItem>> m_WaitMergerFileList;
    TDoubleList<std::unique_ptr<TDownloadRequest>> m_RecvMsgList;
    std::unique_ptr<TuServerSocket> m_LocalServer;
    TMiniResFilePackage m_ResVerPack;
    std::atomic<std::int32_t> m_ClientFlag{0};
    std::atomic<bool> m_boWorking{false};
    bool m_boSocketWork = false;
    std::uint32_t m_LastProcessRecentTime = 0;
    std::thread m_ManagerThread;
    std::thread m_MergeFileThread;
    TGList<std::unique_ptr<TClientSession>> m_ClientList;
    std::uint32_t m_LastProcessUnLockTime = 0;
    std::mutex m_SocketSendLock;

    std::mutex retryMutex_;  // guards retries_
    std::vector<std::unique_ptr<TDownloadRequest>> retries_;
    std::mutex writtenMutex_;  // guards writtenFiles_
    // Keys of recent downloads that have been written; kept as long as their recent entry.
    std::unordered_set<std::string> writtenFiles_;
    std::function<std::uint32_t()> clock_ = TickCount;
    mutable std::mutex settingsMutex_;
    mutable std::mutex packMutex_;  // guards m_ResVerPack, its part tables and their states
    std::atomic<bool> terminated_{false};
    std::atomic<bool> mergeTerminated_{false};
    TWakeSignal managerWake_;
    TWakeSignal mergeWake_;
    TDownLoaderStats stats_;
};

}  // namespace torvane
