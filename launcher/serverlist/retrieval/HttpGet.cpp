#include "launcher/serverlist/retrieval/HttpGet.h"

#include <curl/curl.h>

#include <memory>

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
    if (transfer->body.size() + bytes > transfer->maxBodySize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<TTransfer*>(user);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void Configure(CURL* curl, const std::string& url, THttpClientKind kind, TTransfer& transfer,
               curl_slist* headers) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A site that stops sending ends the request instead of holding it for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     kind == hcBrowser ? kBrowserUserAgent : kPlainUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

std::string HttpGet(const std::string& url, THttpClientKind kind, const std::atomic<bool>* cancel,
                    std::size_t maxBodySize) {
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) throw EHttpError("cannot create an HTTP client");
    std::unique_ptr<curl_slist, TListDeleter> headers;
    if (kind == hcBrowser) {
        headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    }
    TTransfer transfer;
    transfer.cancel = cancel;
    transfer.maxBodySize = maxBodySize;
    Configure(curl.get(), url, kind, transfer, headers.get());
    const CURLcode result = curl_easy_perform(curl.get());
    if (transfer.tooLarge) {
        throw EHttpError(url + ": the answer exceeds " + std::to_string(maxBodySize) + " bytes");
    }
    if (result != CURLE_OK) throw EHttpError(url + ": " + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        throw EHttpError(url + ": HTTP status " + std::to_string(status));
    }
    return std::move(transfer.body);
}

}  // namespace torvane
