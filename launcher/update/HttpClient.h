// Public. Blocking HTTP GETs of the update tools through libcurl. Each call is
// independent; safe from any thread.
//
// Only http and https are spoken (redirects included, at most 5). A transfer fails on a
// status other than 2xx, a body shorter than its announced length, a connection that
// stalls for a minute, or AbortDownloads().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/http/BrowserUserAgent.h"
#include "common/http/HttpError.h"

namespace torvane {

class TBackgroundMD5;

// Every request of the update tools announces itself as this browser.
inline constexpr const char* kUpdateUserAgent = kBrowserUserAgent;

struct THttpEvents {
    // Once the headers are in: the announced content length, -1 when none was given.
    std::function<void(std::int64_t contentLength)> OnDocBegin;
    // After each block of the body has been written.
    std::function<void(std::size_t blockLength)> OnDocData;
    // After the whole body arrived.
    std::function<void()> OnDocEnd;
};

// GETs `url` into `file` (created anew), streaming block by block. A given `digest` is fed
// every byte written, and hashes while the transfer goes on: the file needs no second read.
// Throws EHttpError naming the address and the reason; `file` may then hold a part.
void HttpGetToFile(const std::string& url, const std::filesystem::path& file,
                   const THttpEvents& events = {}, TBackgroundMD5* digest = nullptr);

// GETs `url` as text decoded from the ANSI code page (UTF-8 result; see DecodePageText);
// none when the status is not 200 or the transfer fails.
std::optional<std::string> HttpGetText(const std::string& url);

// Makes every running and later transfer fail at once; for a launcher that is closing.
void AbortDownloads();

}  // namespace torvane
