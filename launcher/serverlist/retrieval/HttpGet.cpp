/*
 * Fetches a URL's body with a curl easy handle. The write callback gathers the body into a
 * transfer record up to a size limit, and the progress callback polls an optional cancel flag. The
 * browser kind adds no-cache headers and the browser user agent. After the transfer the result is
 * checked in order: body too large, curl failure, then a status outside 2xx, each throwing
 * EHttpError that names the URL.
 */
#include "launcher/serverlist/retrieval/HttpGet.h"

#include "common/http/CurlEasy.h"

namespace torvane {
namespace {

struct TTransfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    std::size_t maxBodySize = kMaxHttpBodySize;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    const std::size_t bytes = size * count;
    // Returning 0 instead of the byte count makes curl abort the transfer with a write error.
    if (transfer->body.size() + bytes > transfer->maxBodySize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<TTransfer*>(user);
    // A non-zero return aborts the transfer; a null flag never cancels.
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

// A site that stops sending ends the request instead of holding it for ever.
constexpr TCurlLimits kLimits{.MaxRedirects = 10, .ConnectTimeoutSeconds = 30, .StallSeconds = 60};

}  // namespace

std::string HttpGet(const std::string& url, THttpClientKind kind, const std::atomic<bool>* cancel,
                    std::size_t maxBodySize) {
    const TCurlHandle curl = NewCurlHandle();
    if (!curl) throw EHttpError("cannot create an HTTP client");
    const TCurlHeaders headers = kind == hcBrowser ? NoCacheHeaders() : nullptr;
    TTransfer transfer;
    transfer.cancel = cancel;
    transfer.maxBodySize = maxBodySize;
    ConfigureGet(curl.get(), url,
                 {kind == hcBrowser ? kBrowserUserAgent : kPlainUserAgent,
                  headers.get(),
                  kLimits,
                  {WriteBody, Progress, &transfer}});
    const CURLcode result = curl_easy_perform(curl.get());
    // Checked before the curl result, so an oversized answer reports its size rather than curl's
    // write error.
    if (transfer.tooLarge) {
        throw EHttpError(url + ": the answer exceeds " + std::to_string(maxBodySize) + " bytes");
    }
    if (result != CURLE_OK) throw EHttpError(url + ": " + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Any status outside 200 to 299 throws, and so does a status left at 0.
    if (status < 200 || status > 299) {
        throw EHttpError(url + ": HTTP status " + std::to_string(status));
    }
    return std::move(transfer.body);
}

}  // namespace torvane
