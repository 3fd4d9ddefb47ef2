/*
 * Runs each GET on its own libcurl easy handle and passes one TTransfer as user data to the
 * header, body and progress callbacks. The body goes either to an open FILE, optionally fed to a
 * digest, or into a capped string. The THttpEvents begin, data and end hooks are raised from
 * inside those callbacks. One process-wide flag, set by AbortDownloads, is read by the progress
 * callback and before each request; nothing here clears it again.
 */
#include "launcher/update/HttpClient.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "common/http/CurlEasy.h"
#include "launcher/update/BackgroundMD5.h"
#include "launcher/update/PageText.h"

namespace torvane {
namespace {

std::atomic<bool> gAborted{false};

// At most 5 redirects, 30 seconds to connect, and a transfer that stalls for 60 seconds fails.
constexpr TCurlLimits kLimits{.MaxRedirects = 5, .ConnectTimeoutSeconds = 30, .StallSeconds = 60};
// Text pages are small; a larger one is not a page the tools know.
constexpr std::size_t kTextLimit = 16u << 20;

// The file is closed on every exit, including when Perform throws.
struct TFileDeleter {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The callers set exactly one of File and Text; OnBody writes to File when set and otherwise to
// *Text.
struct TTransfer {
    CURL* Handle;
    const THttpEvents* Events;
    std::FILE* File = nullptr;
    // Digests what was written to File, so the file needs no second read.
    TBackgroundMD5* FileDigest = nullptr;
    std::string* Text = nullptr;
    bool Begun = false;
    // Tells Perform that the disk refused the data, which libcurl would report only as a generic
    // write error.
    bool WriteFailed = false;
};

// Raises OnDocBegin once, from whichever comes first: the end of a 2xx header block, the first
// body block, or the end of Perform. libcurl gives -1 when no length was announced.
void BeginOnce(TTransfer& transfer) {
    if (transfer.Begun) return;
    transfer.Begun = true;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (transfer.Events && transfer.Events->OnDocBegin) transfer.Events->OnDocBegin(length);
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    std::string_view line(data, size * count);
    long status = 0;
    curl_easy_getinfo(transfer.Handle, CURLINFO_RESPONSE_CODE, &status);
    // The blank line ends a header block; a redirect's block is not the document's.
    if ((line == "\r\n" || line == "\n") && status >= 200 && status < 300) BeginOnce(transfer);
    // Returning the full size accepts the header; any other value makes libcurl abort the
    // transfer.
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    std::size_t length = size * count;
    BeginOnce(transfer);
    if (transfer.File) {
        // A short write returns 0, which makes libcurl stop the transfer.
        if (std::fwrite(data, 1, length, transfer.File) != length) {
            transfer.WriteFailed = true;
            return 0;
        }
        // The digest is fed only after the bytes reached the file, so it matches what was written.
        if (transfer.FileDigest)
            transfer.FileDigest->Update({reinterpret_cast<const std::uint8_t*>(data), length});
    } else {
        // The cap is 16,777,216 bytes; returning 0 aborts, and HttpGetText then yields none.
        if (transfer.Text->size() + length > kTextLimit) return 0;
        transfer.Text->append(data, length);
    }
    if (transfer.Events && transfer.Events->OnDocData) transfer.Events->OnDocData(length);
    return length;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Returning 1 once the flag is set makes libcurl abort the running transfer.
    return gAborted.load(std::memory_order_relaxed) ? 1 : 0;
}

TCurlHandle NewRequest(const std::string& url, TTransfer& transfer) {
    TCurlHandle handle = NewCurlHandle();
    if (!handle) throw EHttpError("cannot start an HTTP request for " + url);
    // The callbacks query this raw handle, so it is valid only while Perform holds the returned
    // handle.
    transfer.Handle = handle.get();
    ConfigureGet(handle.get(), url,
                 {kUpdateUserAgent, nullptr, kLimits, {OnBody, OnProgress, &transfer}});
    // A status of 400 or more becomes a libcurl error, so an error page's body is never delivered
    // to the file or text.
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &transfer);
    return handle;
}

// Runs the request and returns its status; throws EHttpError naming the address and the reason.
long Perform(const std::string& url, TTransfer& transfer) {
    if (gAborted.load()) throw EHttpError(url + ": downloads were stopped");
    TCurlHandle handle = NewRequest(url, transfer);
    CURLcode result = curl_easy_perform(handle.get());
    // Checked before result, because a refused write also ends curl_easy_perform with an error.
    if (transfer.WriteFailed) throw EHttpError(url + ": cannot write the received data");
    if (result != CURLE_OK) throw EHttpError(url + ": " + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Catches statuses that FAILONERROR lets through, such as a 3xx without a redirect target.
    if (status < 200 || status >= 300)
        throw EHttpError(url + ": HTTP status " + std::to_string(status));
    // Makes sure OnDocBegin precedes OnDocEnd even when no callback raised it.
    BeginOnce(transfer);
    if (transfer.Events && transfer.Events->OnDocEnd) transfer.Events->OnDocEnd();
    return status;
}

}  // namespace

void HttpGetToFile(const std::string& url, const std::filesystem::path& file,
                   const THttpEvents& events, TBackgroundMD5* digest) {
    // "wb" truncates an existing file; a failed transfer leaves whatever part arrived.
    std::unique_ptr<std::FILE, TFileDeleter> out(std::fopen(file.c_str(), "wb"));
    if (!out) throw EHttpError("cannot create " + file.string());
    TTransfer transfer{nullptr, &events};
    transfer.File = out.get();
    transfer.FileDigest = digest;
    Perform(url, transfer);
    // Only the flush is checked; the deleter's fclose result is ignored.
    if (std::fflush(out.get()) != 0) throw EHttpError("cannot write " + file.string());
}

std::optional<std::string> HttpGetText(const std::string& url) {
    std::string body;
    TTransfer transfer{nullptr, nullptr};
    transfer.Text = &body;
    try {
        // Only 200 counts here, so a 204 gives none even though Perform accepts it.
        if (Perform(url, transfer) != 200) return std::nullopt;
        return DecodePageText(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AbortDownloads() {
    gAborted.store(true);
}

}  // namespace torvane
