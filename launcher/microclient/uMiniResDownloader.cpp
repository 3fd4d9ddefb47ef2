// TDownLoaderManager: life cycle, the manager loop and the handling of client requests.

#include "launcher/microclient/uMiniResDownloader.h"

#include <algorithm>

#include "common/GameFolderNames.h"
#include "launcher/account/socket/uSocket.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/log/Log.h"
#include "launcher/microclient/DownLoader.h"
#include "launcher/microclient/PickIdleWorker.h"
#include "launcher/microclient/TickCount.h"

namespace torvane {

namespace {

// With nothing pending the loop sleeps up to a second; a Notify on managerWake_, as WorkerIdle and
// the destructor send, ends the wait sooner.
constexpr std::chrono::milliseconds kIdleWait{1000};
// While refresh locks or retries are pending the loop looks at them this often.
constexpr std::chrono::milliseconds kBusyWait{10};

}  // namespace

TDownLoaderManager::TDownLoaderManager() = default;

// The manager thread is joined first, so no further request is handed to a worker while the
// workers are stopped; the server socket is moved out under m_SocketSendLock and destroyed only
// when this destructor returns, after the password table is freed.
TDownLoaderManager::~TDownLoaderManager() {
    terminated_ = true;
    managerWake_.Notify();
    if (m_ManagerThread.joinable()) m_ManagerThread.join();
    // Workers stop before the merge thread, so every part they finish still gets merged.
    for (auto& worker : m_WorkerList) worker->Terminate();
    m_WorkerList.clear();
    mergeTerminated_ = true;
    mergeWake_.Notify();
    if (m_MergeFileThread.joinable()) m_MergeFileThread.join();
    std::unique_ptr<TuServerSocket> server;
    {
        std::lock_guard lock(m_SocketSendLock);
        server = std::move(m_LocalServer);
    }
    FreePakPasswordTable();
}

// A second call does nothing. Workers whose index is ThreadCount or more are the important ones:
// StartWork(12, 4) makes workers 0 to 11 normal and 12 to 15 important.
void TDownLoaderManager::StartWork(int ThreadCount, int ImportantThreadCount) {
    if (m_boWorking) return;
    for (int i = 0; i < ThreadCount + ImportantThreadCount; ++i)
        m_WorkerList.push_back(std::make_unique<TDownLoader>(*this, i >= ThreadCount));
    m_MergeFileThread = std::thread([this] { MergeThreadExecute(); });
    m_ManagerThread = std::thread([this] { Execute(); });
    m_boWorking = true;
}

std::string TDownLoaderManager::ResSite() const {
    std::lock_guard lock(settingsMutex_);
    return m_sResSite;
}

void TDownLoaderManager::SetResSite(const std::string& site) {
    std::lock_guard lock(settingsMutex_);
    m_sResSite = site;
}

// Loading takes packMutex_, so it waits for any manager step that is reading the part tables.
void TDownLoaderManager::LoadResVerPackFromStream(const std::vector<std::uint8_t>& Stream) {
    std::lock_guard lock(packMutex_);
    m_ResVerPack.LoadPackageFromBytes(Stream, m_Password);
}

void TDownLoaderManager::LoadResVerPackFromFile(const std::filesystem::path& FileName) {
    std::lock_guard lock(packMutex_);
    m_ResVerPack.LoadPackageFromFile(FileName.string(), m_Password);
}

bool TDownLoaderManager::IsResVerFileRead() const {
    std::lock_guard lock(packMutex_);
    return m_ResVerPack.Inited();
}

// ---------------------------------------------------------------------------------------------
// Manager thread

void TDownLoaderManager::Execute() {
    // Each cycle handles new client messages, then due retries and queued downloads, then the
    // refresh locks, then the recent-download sweep; an exception is logged and the next cycle
    // runs normally.
    while (!terminated_) {
        try {
            ProcessMsg();
            ProcessDownloadList();
            ProcessUnlockList();
            ProcessRecentList();
        } catch (const std::exception& error) {
            TLogger::AddLog(std::string("micro-client manager cycle failed: ") + error.what(),
                            llError);
        }
        // A pending retry or refresh lock needs a timed check, so the loop wakes every 10 ms
        // instead of every second.
        managerWake_.WaitFor(WaitingWork() ? kBusyWait : kIdleWait);
    }
}

bool TDownLoaderManager::WaitingWork() {
    {
        std::lock_guard lock(retryMutex_);
        if (!retries_.empty()) return true;
    }
    std::lock_guard lock(m_LockFileList.CriticalSection);
    return !m_LockFileList.empty();
}

void TDownLoaderManager::ProcessMsg() {
    m_RecvMsgList.Flush();
    auto& queue = m_RecvMsgList.Items();
    while (!queue.empty()) {
        std::unique_ptr<TDownloadRequest> request = std::move(queue.front());
        queue.pop_front();
        Dispatch(std::move(request));
    }
}

// A request of an unknown type is counted as Dropped and freed here.
void TDownLoaderManager::Dispatch(std::unique_ptr<TDownloadRequest> request) {
    switch (request->_Type) {
        case rtImage:
            return ProcessImageRequest(std::move(request));
        case rtFile:
            return ProcessFileRequest(std::move(request));
        case rtSound:
            return ProcessSoundRequest(std::move(request));
        case rtRefreshed:
            return ProcessRefreshed(*request);
        default:
            ++stats_.Dropped;
    }
}

// Part states drive the result: an empty part, or one requested over 20 s ago, is marked
// downloading and queued under the library name followed by the part number (part 3 appends "3");
// a merged part answers only the asker; anything else is dropped.
void TDownLoaderManager::ProcessImageRequest(std::unique_ptr<TDownloadRequest> request) {
    std::string library;
    {
        std::lock_guard lock(packMutex_);
        TImageFilePartInfo* info = nullptr;
        if (!m_ResVerPack.TryGetImagePartInfo(request->FileName, info))
            return void(++stats_.Dropped);
        const int part = info->GetIndexPart(request->Index);
        switch (info->GetPartState(part)) {
            case psDowing:
                // A part requested at tick 5000 and asked for again at 26000 (21 s later) counts
                // as stalled and falls through to be requested again; at 20000 it is dropped.
                if (TicksSince(info->GetPartRequestTime(static_cast<std::uint16_t>(part)), Now()) <=
                    kRequestAgainAfterMs)
                    return void(++stats_.Dropped);
                [[fallthrough]];
            case psEmpty: {
                // The request's extension, upper-cased, must match the library's format in the
                // package: a ".wzl" request for a library the package lists as PAK is dropped.
                static constexpr std::pair<TWZLDATAFormat, std::string_view> kExtensions[] = {
                    {wPak, ".PAK"}, {wWZL, ".WZL"}, {wDATA, ".DATA"}};
                const std::string extension = UpperCaseAscii(ExtractFileExt(request->FileName));
                const bool kindFits = std::any_of(
                    std::begin(kExtensions), std::end(kExtensions),
                    [&](auto& k) { return k.first == info->Format() && k.second == extension; });
                // The library is named as the package lists it, so every client's request
                // of one library writes the same file whatever letter case it used.
                if (!kindFits || !StaysInGameFolder(info->FileName()))
                    return void(++stats_.Dropped);
                request->FileName = info->FileName() + std::to_string(part);
                info->SetPartStat(part, psDowing);
                info->SetPartRequestTime(static_cast<std::uint16_t>(part), Now());
                break;
            }
            // The notice uses the name as this client spelled it.
            case PsOk:
                library = request->FileName;
                break;
            default:  // PsMerge: the merge will announce it; psError: empty table
                return void(++stats_.Dropped);
        }
    }
    // The notice and the queueing happen after packMutex_ is released.
    if (!library.empty()) {
        // Merged already: only the asking client needs to reload; the others were told
        // when the part was merged.
        ++stats_.Dropped;
        SendNotice(MINI_LIB_REFRESH, library, request->Connection);
        return;
    }
    QueueDownload(std::move(request));
}

// Only files listed in the package are downloaded.
void TDownLoaderManager::ProcessFileRequest(std::unique_ptr<TDownloadRequest> request) {
    bool listed;
    {
        std::lock_guard lock(packMutex_);
        listed = m_ResVerPack.IncludeFile(request->FileName);
    }
    if (!listed) return void(++stats_.Dropped);
    QueueFileDownload(std::move(request));
}

// The package decides the extension: a name listed as mp3 gets ".mp3" in place of whatever the
// client asked for; a name not listed as any of the three formats is dropped.
void TDownLoaderManager::ProcessSoundRequest(std::unique_ptr<TDownloadRequest> request) {
    TSoundFormat format;
    {
        std::lock_guard lock(packMutex_);
        format = m_ResVerPack.IncludeSoundFile(request->FileName);
    }
    static constexpr std::pair<TSoundFormat, std::string_view> kForms[] = {
        {sfWav, ".wav"}, {sfMp3, ".mp3"}, {sfOgg, ".ogg"}};
    for (const auto& [form, extension] : kForms) {
        if (form != format) continue;
        request->FileName = ChangeFileExt(request->FileName, extension);
        return QueueFileDownload(std::move(request));
    }
    ++stats_.Dropped;
}

// Example with the 30 s keep time: a file downloaded at tick 10000 and asked for at 35000 is
// answered at once if written, or dropped while still running; asked for at 41000 it is downloaded
// again even if the sweep has not removed the entry.
void TDownLoaderManager::QueueFileDownload(std::unique_ptr<TDownloadRequest> request) {
    if (!StaysInGameFolder(request->FileName)) return void(++stats_.Dropped);
    const std::string key = GameNameKey(request->FileName);
    const std::uint32_t now = Now();
    // An entry older than the keep time counts as gone even before the next sweep.
    auto recent = m_RecentDownloing.find(key);
    if (recent != m_RecentDownloing.end() && TicksSince(recent->second, now) <= kRecentKeepMs) {
        // One download serves every client: one that asks while it runs hears its notice,
        // one that asks after it was written is answered at once.
        if (!IsWrittenFile(key)) return void(++stats_.Dropped);
        ++stats_.AnsweredAtOnce;
        return SendNotice(MINI_FILE_READY, request->FileName, request->Connection);
    }
    // The written mark is cleared, so until the new copy is written a repeat request waits for its
    // notice instead of being answered from the old copy.
    m_RecentDownloing[key] = now;
    ForgetWrittenFiles([&](const std::string& written) { return written == key; });
    request->FileName += ".z";
    QueueDownload(std::move(request));
}

bool TDownLoaderManager::IsWrittenFile(const std::string& key) {
    std::lock_guard lock(writtenMutex_);
    return writtenFiles_.contains(key);
}

void TDownLoaderManager::ForgetWrittenFiles(const std::function<bool(const std::string&)>& forget) {
    std::lock_guard lock(writtenMutex_);
    std::erase_if(writtenFiles_, forget);
}

// Only new downloads are counted; important ones jump to the front of the queue.
void TDownLoaderManager::QueueDownload(std::unique_ptr<TDownloadRequest> request) {
    ++stats_.Queued;
    m_WaitingForDownLoad.Flush();
    auto& queue = m_WaitingForDownLoad.Items();
    if (request->Important)
        queue.push_front(std::move(request));
    else
        queue.push_back(std::move(request));
}

void TDownLoaderManager::ProcessDownloadList() {
    ProcessRetries();
    m_WaitingForDownLoad.Flush();
    auto& queue = m_WaitingForDownLoad.Items();
    // Strict order: a request that finds no worker holds back the ones behind it.
    while (!queue.empty()) {
        TDownLoader* worker = FindIdleWorker(queue.front()->Important);
        if (!worker) break;
        worker->Assign(std::move(queue.front()));
        queue.pop_front();
    }
}

// The due test uses the signed difference, so it survives tick wrap-around: RetryTime 0xFFFFFF00
// and now 0x00000010 differ by 272, which is due.
void TDownLoaderManager::ProcessRetries() {
    std::lock_guard lock(retryMutex_);
    const std::uint32_t now = Now();
    auto due = [now](const std::unique_ptr<TDownloadRequest>& r) {
        return static_cast<std::int32_t>(now - r->RetryTime) >= 0;
    };
    // Retries not yet due stay at the front in their order; due ones are moved to the download
    // queue and erased.
    auto keep = std::stable_partition(retries_.begin(), retries_.end(),
                                      [&](const auto& r) { return !due(r); });
    for (auto it = keep; it != retries_.end(); ++it) m_WaitingForDownLoad.Append(std::move(*it));
    retries_.erase(keep, retries_.end());
}

TDownLoader* TDownLoaderManager::FindIdleWorker(bool Important) {
    return PickIdleWorker(m_WorkerList, Important);
}

// Runs at most every 10 s; entries older than 30 s go, then every written mark whose recent entry
// went, which keeps writtenFiles_ within m_RecentDownloing.
void TDownLoaderManager::ProcessRecentList() {
    const std::uint32_t now = Now();
    if (TicksSince(m_LastProcessRecentTime, now) < kRecentSweepMs) return;
    m_LastProcessRecentTime = now;
    std::erase_if(m_RecentDownloing, [now](const auto& entry) {
        return TicksSince(entry.second, now) > kRecentKeepMs;
    });
    ForgetWrittenFiles(
        [this](const std::string& written) { return !m_RecentDownloing.contains(written); });
}

}  // namespace torvane
