/*
 * Builds the libcurl pieces shared by the HTTP clients: a handle factory that sets up libcurl once
 * per process, a two-field no-cache header list, and the options for a GET. ConfigureGet only
 * hands pointers to libcurl, so the URL, header list and callback data it is given must still
 * exist when the transfer runs.
 */
#include "common/http/CurlEasy.h"

namespace torvane {

TCurlHandle NewCurlHandle() {
    // A function-local static runs curl_global_init once, even under concurrent first calls. A
    // failed init is remembered, so every later call returns null.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return TCurlHandle(initialised ? curl_easy_init() : nullptr);
}

TCurlHeaders NoCacheHeaders() {
    TCurlHeaders headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    // release passes the one-entry list to curl_slist_append, and headers owns the head it
    // returns.
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    return headers;
}

void ConfigureGet(CURL* handle, const std::string& url, const TCurlGet& get) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, get.UserAgent);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, get.Headers);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, get.Limits.MaxRedirects);
    // Without this, libcurl may use signals for its timeouts, which is unsafe in a multi-threaded
    // process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, get.Limits.ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, get.Limits.StallSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, get.Callbacks.OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, get.Callbacks.Data);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, get.Callbacks.OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, get.Callbacks.Data);
    // libcurl starts with progress calls switched off; without clearing this, OnProgress would
    // never run and could never abort a transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace torvane
