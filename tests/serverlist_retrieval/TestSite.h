// Test support: an HTTP site on loopback with settable answers per path, which records every
// request with the header fields the retrieval must send. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace torvane::test {

struct TSiteRequest {
    std::string path;
    std::string userAgent;
    std::string cacheControl;
    std::string pragma;
};

class TestSite {
public:
    TestSite();
    ~TestSite();

    // "http://127.0.0.1:port"
    std::string Base() const;
    // Answers path with body (200), or with status and no body.
    void Serve(const std::string& path, std::string body);
    void Fail(const std::string& path, int status = 500);
    // The first `count` requests of path answer 500.
    void FailFirst(const std::string& path, int count);
    // Requests of path wait until Open(path).
    void Gate(const std::string& path);
    void Open(const std::string& path);

    std::vector<TSiteRequest> Requests() const;
    std::vector<TSiteRequest> RequestsOf(const std::string& path) const;

private:
    struct TAnswer {
        int status = 404;
        std::string body;
        int failFirst = 0;
        bool gated = false;
    };
    TAnswer Answer(const TSiteRequest& request);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable gateOpened_;
    std::map<std::string, TAnswer> answers_;
    std::vector<TSiteRequest> requests_;
};

}  // namespace torvane::test
