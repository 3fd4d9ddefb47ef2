#pragma once
// Internal. One HTTP client of a download worker: GET into memory with the request header
// fields the resource site expects. Owned by one thread; Cancel may come from any thread.

#include <atomic>
#include <cstddef>
#include <string>

#include "common/http/CurlEasy.h"

namespace torvane {

class THttpFetcher {
public:
    // Bodies beyond this are refused, so a broken site cannot exhaust memory.
    static constexpr std::size_t kMaxBodySize = 512u << 20;

    THttpFetcher();

    // GETs url. True with the body for a 200 answer; false with a reason otherwise.
    bool Get(const std::string& url, std::string& body, std::string& error);
    // Any thread: makes a running and every later Get fail at once.
    void Cancel() { cancelled_ = true; }

private:
    TCurlHandle curl_;  // kept between requests for its connection cache
    std::atomic<bool> cancelled_{false};
};

}  // namespace torvane
