#pragma once
// Internal. A download worker of the micro-client service (TDownLoader): fetches one assigned
// request at a time from the resource site and hands the outcome to its manager.
// Assign and IsIdle belong to the manager thread; Terminate may come from any thread.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "launcher/microclient/HttpFetcher.h"

namespace torvane {

class TDownLoaderManager;
struct TDownloadRequest;

class TDownLoader {
public:
    TDownLoader(TDownLoaderManager& owner, bool important);
    // Terminates, waits for the thread and frees an assigned request.
    ~TDownLoader();
    TDownLoader(const TDownLoader&) = delete;
    TDownLoader& operator=(const TDownLoader&) = delete;

    bool IsIdle() const { return !busy_; }
    // REQUIRES: IsIdle(). The thread starts with the first assignment.
    void Assign(std::unique_ptr<TDownloadRequest> request);
    // Stops the thread soon, cutting a running download short.
    void Terminate();

    const bool m_boImportant;

private:
    void Execute();
    void ProcessDownLoad(std::unique_ptr<TDownloadRequest> request);

    THttpFetcher m_HttpCli;
    TDownLoaderManager& m_Owner;
    std::unique_ptr<TDownloadRequest> m_DownLoadInfo;  // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable assigned_;
    bool terminated_ = false;  // guarded by mutex_
    std::atomic<bool> busy_{false};
    std::thread thread_;
};

}  // namespace torvane
