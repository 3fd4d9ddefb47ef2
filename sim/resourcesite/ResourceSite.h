#pragma once
// Public (simulators and tests). An HTTP server on loopback that serves the files of one
// folder, as an operator's resource site does (a folder's address serves its index.html,
// and .html files go out as text/html), and can be told to misbehave.
// Thread-safe: every member may be called from any thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace torvane::sim {

struct TResourceSiteFaults {
    int FailFirst = 0;                   // the first FailFirst requests of every path fail ...
    int FailStatus = 500;                // ... with this status (404 or 500)
    std::chrono::milliseconds Delay{0};  // before every answer
    bool Truncate = false;  // announce the full length but send half the body, then hang up
    bool Garbage = false;   // send bytes of the right length that are not the file
};

class ResourceSite {
public:
    explicit ResourceSite(std::filesystem::path root, TResourceSiteFaults faults = {});
    ~ResourceSite();
    ResourceSite(const ResourceSite&) = delete;
    ResourceSite& operator=(const ResourceSite&) = delete;

    // Listens on a loopback address (port 0: a free one) and serves on a thread of its own.
    // Throws std::runtime_error when it cannot listen or the address is not loopback.
    void Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    void SetFaults(const TResourceSiteFaults& faults);

    std::uint16_t Port() const { return port_; }
    // "http://host:port/"
    std::string BaseUrl() const;
    // Requests received for a URL path such as "/Data/X/X.wzl3".
    int RequestCount(const std::string& urlPath) const;
    int TotalRequests() const;
    // A header field of the last request received ("" when it had none).
    std::string LastHeader(const std::string& name) const;

private:
    struct Answer;
    Answer Serve(const std::string& urlPath, std::multimap<std::string, std::string> headers);

    const std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string host_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    TResourceSiteFaults faults_;
    std::map<std::string, int> requests_;
    std::multimap<std::string, std::string> lastHeaders_;
};

}  // namespace torvane::sim
