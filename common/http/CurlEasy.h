// Internal. The libcurl easy-handle set-up the launcher's HTTP clients share: a GET over
// http and https only (redirects kept within those), no signals, a connect timeout, a stall
// limit, and the caller's body and progress callbacks. Safe from any thread; a handle
// belongs to one thread at a time.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace torvane {

struct TCurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlHandleDeleter>;

struct TCurlHeadersDeleter {
    void operator()(curl_slist* headers) const { curl_slist_free_all(headers); }
};
using TCurlHeaders = std::unique_ptr<curl_slist, TCurlHeadersDeleter>;

// A new easy handle, libcurl initialised once per process first; null when either fails.
TCurlHandle NewCurlHandle();

// "Cache-Control: no-cache" and "Pragma: no-cache", as a browser sends on a reload.
TCurlHeaders NoCacheHeaders();

struct TCurlLimits {
    long MaxRedirects;
    long ConnectTimeoutSeconds;
    // A transfer slower than 1 byte/s for this long fails, so a stalled site ends the request.
    long StallSeconds;
};

struct TCurlCallbacks {
    curl_write_callback OnBody;
    curl_xferinfo_callback OnProgress;  // a non-zero answer aborts the transfer
    void* Data;                         // given to both
};

struct TCurlGet {
    const char* UserAgent;
    curl_slist* Headers;  // null: libcurl's own header fields only
    TCurlLimits Limits;
    TCurlCallbacks Callbacks;
};

// Sets `handle` up for a GET of `url` as `get` says.
// REQUIRES: url, the headers and the callback data outlive the transfer.
void ConfigureGet(CURL* handle, const std::string& url, const TCurlGet& get);

}  // namespace torvane
