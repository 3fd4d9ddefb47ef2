// Public. The download of a selected server's micro-client version package ("MiniVer.dat"):
// one thread per selection, loading the package into the micro-client service and saving
// it into the resource folder.
//
// Guarantees: one writer of the file and of the service's package at a time; a download
// that a newer selection has overtaken is dropped, so the last selection's package wins.
// Threads: DownLoadMiniClientVerFile, SetServiceSite and the destructor on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvane {

// What the download needs of the micro-client service (TDownLoaderManager).
class IMiniClientPackage {
public:
    virtual ~IMiniClientPackage() = default;
    virtual void SetPassword(const std::string& password) = 0;  // m_Password
    virtual void SetResSite(const std::string& resSite) = 0;    // m_sResSite
    // Replaces the package as a whole: a reader sees the old package or the new one, never
    // a part of it. Throws on a package that does not read.
    virtual void LoadResVerPackFromStream(const std::vector<std::uint8_t>& stream) = 0;
};

inline constexpr const char* kMiniVerFileName = "MiniVer.dat";

class TMiniVerDownloader {
public:
    // service must outlive this object.
    explicit TMiniVerDownloader(IMiniClientPackage& service) : service_(service) {}
    // Stops running downloads and waits for their threads.
    ~TMiniVerDownloader();
    TMiniVerDownloader(const TMiniVerDownloader&) = delete;
    TMiniVerDownloader& operator=(const TMiniVerDownloader&) = delete;

    // The selection's password and resource site, set in the service under the same guard
    // as a package load.
    void SetServiceSite(const std::string& password, const std::string& resSite);

    // Deletes resourceFolder/MiniVer.dat now (throws std::filesystem::filesystem_error when
    // that fails), then downloads url + "MiniVer.dat" on a thread of its own, loads it into
    // the service with miniPassword and saves it there. Failures are logged.
    void DownLoadMiniClientVerFile(const std::string& url,
                                   const std::filesystem::path& resourceFolder,
                                   const std::string& miniPassword);

    // Waits until every started download has ended.
    void WaitForDownloads();

private:
    struct TDownload {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Download(std::uint64_t generation, std::string url, std::filesystem::path folder,
                  std::string password);
    void ReapFinished();

    IMiniClientPackage& service_;
    std::mutex mutex_;  // guards generation_, the service's package and the file
    std::uint64_t generation_ = 0;
    std::atomic<bool> cancel_{false};
    std::vector<std::unique_ptr<TDownload>> downloads_;  // GUI thread only
};

}  // namespace torvane
