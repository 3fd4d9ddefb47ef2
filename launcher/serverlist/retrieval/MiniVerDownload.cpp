/*
 * Downloads the micro-client version package once per selection, each on a thread of its own. Each
 * call bumps generation_ and deletes the old file inside one locked section. It then starts a
 * thread that fetches the package and, under the same mutex, loads and saves it only if its
 * generation is still the newest. Finished threads are joined at the next call by ReapFinished.
 * The destructor raises cancel_ so running fetches throw, then joins every thread.
 */
#include "launcher/serverlist/retrieval/MiniVerDownload.h"

#include "common/GameFolderNames.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/retrieval/HttpGet.h"
#include "platform/process/AtomicFile.h"

namespace torvane {

// Raising cancel_ first makes pending HttpGet calls throw, so the joins do not wait for a slow
// host.
TMiniVerDownloader::~TMiniVerDownloader() {
    cancel_ = true;
    WaitForDownloads();
}

void TMiniVerDownloader::SetServiceSite(const std::string& password, const std::string& resSite) {
    std::lock_guard lock(mutex_);
    service_.SetPassword(password);
    service_.SetResSite(resSite);
}

void TMiniVerDownloader::DownLoadMiniClientVerFile(const std::string& url,
                                                   const std::filesystem::path& resourceFolder,
                                                   const std::string& miniPassword) {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
        // Because the bump and the deletion share one lock, an older download either wrote before
        // this deletion or later sees a newer generation and writes nothing.
        std::filesystem::remove(resourceFolder / kMiniVerFileName);
    }
    // Runs before the push so downloads_ does not keep growing with finished threads.
    ReapFinished();
    auto download = std::make_unique<TDownload>();
    // The reference stays valid after push_back because the TDownload lives on the heap; growing
    // the vector moves only the pointer.
    TDownload& started = *download;
    downloads_.push_back(std::move(download));
    started.thread = std::thread([this, &started, generation, url, resourceFolder, miniPassword] {
        Download(generation, url, resourceFolder, miniPassword);
        // Download catches everything, so done is always reached and ReapFinished can join the
        // thread.
        started.done = true;
    });
}

void TMiniVerDownloader::Download(std::uint64_t generation, std::string url,
                                  std::filesystem::path folder, std::string password) {
    // An empty url loads nothing and leaves the file deleted.
    if (url.empty()) return;
    try {
        const std::string body = HttpGet(url + kMiniVerFileName, hcBrowser, &cancel_);
        // The copy is made before locking, so the lock is not held for it.
        const std::vector<std::uint8_t> block(body.begin(), body.end());
        std::lock_guard lock(mutex_);
        // A newer selection has deleted the file and owns the package now.
        if (generation != generation_) return;
        std::filesystem::create_directories(folder);
        service_.SetPassword(password);
        // Loading comes before writing: a package the service rejects throws, so it is never
        // saved, and the failure is logged.
        service_.LoadResVerPackFromStream(block);
        platform::WriteFileAtomically(folder / kMiniVerFileName, body);
    } catch (const std::exception& e) {
        TLogger::AddLog(std::string("下载微端版本描述文件失败") + ", 原因:" + e.what(), llMessage);
    } catch (...) {
        TLogger::AddLog("下载微端版本描述文件失败, 原因:unknown error", llMessage);
    }
}

void TMiniVerDownloader::ReapFinished() {
    std::erase_if(downloads_, [](const std::unique_ptr<TDownload>& d) {
        if (!d->done) return false;
        d->thread.join();
        return true;
    });
}

// Called directly, without cancel_ raised, this waits for each running fetch to end on its own.
void TMiniVerDownloader::WaitForDownloads() {
    for (auto& download : downloads_) {
        if (download->thread.joinable()) download->thread.join();
    }
    downloads_.clear();
}

}  // namespace torvane
