// Public. The plain GETs of the server-list retrieval over libcurl. Blocking; safe from any
// thread (each call has its own handle).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "common/http/BrowserUserAgent.h"
#include "common/http/HttpError.h"

namespace torvane {

enum THttpClientKind {
    hcBrowser,  // the browser agent text and no-cache, as the document requests send
    hcPlain,    // the HTTP client's defaults (PAK password list, item files)
};

inline constexpr const char* kPlainUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Documents and packages beyond this size are refused rather than held in memory.
inline constexpr std::size_t kMaxHttpBodySize = 64u << 20;

// GETs url (http or https only; redirects followed within those) and returns the body of
// a 2xx answer. Throws EHttpError for any other outcome, a body beyond maxBodySize, or
// when *cancel becomes true.
std::string HttpGet(const std::string& url, THttpClientKind kind,
                    const std::atomic<bool>* cancel = nullptr,
                    std::size_t maxBodySize = kMaxHttpBodySize);

}  // namespace torvane
