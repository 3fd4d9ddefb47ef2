/*
 * Performs HTTP GETs into a string for one download worker, reusing one curl easy handle across
 * requests. Get resets the handle and points the write and progress callbacks at a Transfer that
 * holds the caller's body and the shared cancel flag. It then runs the transfer and turns a curl
 * failure or a non-200 status into an error text. A Cancel from another thread is seen before a
 * request starts and, during one, by the progress callback.
 */
#include "launcher/microclient/HttpFetcher.h"

#include <stdexcept>

#include "common/http/BrowserUserAgent.h"

namespace torvane {

namespace {

// The user pointer of both callbacks; it lives on Get's stack, so it is valid only while
// curl_easy_perform runs.
struct Transfer {
    std::string* body;
    const std::atomic<bool>* cancelled;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so the body never exceeds kMaxBodySize (512 << 20 = 536870912
    // bytes); returning a count other than bytes makes curl fail the transfer with a write error.
    if (transfer->body->size() + bytes > THttpFetcher::kMaxBodySize) return 0;  // aborts
    transfer->body->append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return from the progress callback makes curl abort, so a Cancel during a download
    // stops it at the next progress call.
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

// A site that stalls fails after 30 s below 1 byte/s, and the request is retried.
constexpr TCurlLimits kLimits{.MaxRedirects = 5, .ConnectTimeoutSeconds = 15, .StallSeconds = 30};

}  // namespace

THttpFetcher::THttpFetcher() : curl_(NewCurlHandle()) {
    if (!curl_) throw std::runtime_error("cannot create an HTTP client");
}

bool THttpFetcher::Get(const std::string& url, std::string& body, std::string& error) {
    body.clear();
    if (cancelled_) {
        error = "cancelled";
        return false;
    }
    CURL* curl = curl_.get();
    curl_easy_reset(curl);  // keeps the connection cache
    Transfer transfer{&body, &cancelled_};
    const TCurlHeaders headers = NoCacheHeaders();
    ConfigureGet(curl, url,
                 {kBrowserUserAgent, headers.get(), kLimits, {WriteBody, Progress, &transfer}});
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
        error = curl_easy_strerror(result);
        return false;
    }
    // Any status but 200 is a failure; body keeps whatever bytes were received.
    if (status != 200) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace torvane
