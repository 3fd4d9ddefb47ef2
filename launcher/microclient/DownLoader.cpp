/*
 * Runs one download worker. Assign hands a request to a lazily started thread. Execute waits for
 * it on a condition variable and fetches it over HTTP. It reports the body, or nothing on failure,
 * to the manager, then marks itself idle and tells the manager.
 */
#include "launcher/microclient/DownLoader.h"

#include "launcher/log/Log.h"
#include "launcher/microclient/MiniResPartNames.h"
#include "launcher/microclient/uMiniResDownloader.h"

namespace torvane {

TDownLoader::TDownLoader(TDownLoaderManager& owner, bool important)
    : m_boImportant(important), m_Owner(owner) {}

TDownLoader::~TDownLoader() {
    Terminate();
    if (thread_.joinable()) thread_.join();
}

void TDownLoader::Assign(std::unique_ptr<TDownloadRequest> request) {
    // busy_ is set before the request is stored, so IsIdle turns false at once.
    busy_ = true;
    {
        std::lock_guard lock(mutex_);
        m_DownLoadInfo = std::move(request);
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
    else
        assigned_.notify_one();
}

void TDownLoader::Terminate() {
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    // Cancel cuts a running Get short, so the thread reaches its wait and sees terminated_.
    m_HttpCli.Cancel();
    assigned_.notify_one();
}

void TDownLoader::Execute() {
    for (;;) {
        std::unique_ptr<TDownloadRequest> request;
        {
            std::unique_lock lock(mutex_);
            assigned_.wait(lock, [this] { return terminated_ || m_DownLoadInfo != nullptr; });
            // Termination wins over a waiting request, which is then freed with the worker.
            if (terminated_) return;
            request = std::move(m_DownLoadInfo);
        }
        ProcessDownLoad(std::move(request));
        // Idle is marked before WorkerIdle, so IsIdle already holds when the manager hears of it.
        busy_ = false;
        m_Owner.WorkerIdle();
    }
}

void TDownLoader::ProcessDownLoad(std::unique_ptr<TDownloadRequest> request) {
    try {
        const std::string url =
            m_Owner.ResSite() + DownloadSitePath(request->FileName, request->_Type == rtImage);
        std::string body, error;
        if (m_HttpCli.Get(url, body, error))
            m_Owner.DownLoadDone(std::move(request), std::move(body));
        else
            m_Owner.DownLoadDone(std::move(request), std::nullopt);
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("micro-client download failed: ") + error.what(), llError);
    }
}

}  // namespace torvane
