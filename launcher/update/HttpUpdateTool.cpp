/*
 * Implements the HTTP download tools. THttpUpdateTool fetches FUrl into the temporary file and
 * tracks progress through the HttpClient events. The store tools first run Prepare, which GETs a
 * share page, digs out the direct address and sets FURLChecked; their DoDownload refuses to fetch
 * until that flag is set. The string helpers at the end do the digging on decoded page text, each
 * returning empty when a marker is missing, which Prepare treats as failure.
 */
#include "launcher/update/HttpUpdateTool.h"

#include <algorithm>

#include "launcher/log/Log.h"
#include "launcher/update/BackgroundMD5.h"
#include "launcher/update/HttpClient.h"
#include "launcher/update/UpdateSites.h"
#include "launcher/update/UpdateTexts.h"

namespace torvane {

// A function-local static, so it is built on the first call and shared afterwards.
TUpdateSites& UpdateSites() {
    static TUpdateSites sites;
    return sites;
}

THttpUpdateTool::THttpUpdateTool(TUpdateItem& item) : TUpdateTool(item), FUrl(item.Url) {}

bool THttpUpdateTool::DoDownload() {
    // The reset lets a repeated DoDownload count progress from zero and keep no stale digest.
    FPosition = 0;
    FDownloadMD5.reset();
    THttpEvents events;
    // An unknown length counts as 0.
    events.OnDocBegin = [this](std::int64_t length) {
        // A length of -1 becomes 0, so Progress may then see a position above the total.
        FAllSize = std::max<std::int64_t>(length, 0);
    };
    events.OnDocData = [this](std::size_t length) {
        FPosition += static_cast<std::int64_t>(length);
        Progress(FAllSize, FPosition);
    };
    events.OnDocEnd = [this] { FDocEnded = true; };
    try {
        // Only a download that is checked against Code needs its digest.
        if (FUpdateItem.Code.empty()) {
            HttpGetToFile(FUrl, FTempFileName, events);
        } else {
            // The digest hashes during the transfer. If HttpGetToFile throws, FDownloadMD5 stays
            // reset.
            TBackgroundMD5 digest;
            HttpGetToFile(FUrl, FTempFileName, events, &digest);
            FDownloadMD5 = digest.FinalText();
        }
        // A 2xx with an empty body still fails; file_size may throw, which the catch below handles
        // too.
        FFileISOk = std::filesystem::file_size(FTempFileName) > 0;
    } catch (const std::exception& error) {
        // The error is logged, not rethrown; the caller sees only false.
        TLogger::AddLog("download of " + FUpdateItem.FileName + " failed: " + error.what(),
                        llError);
        FFileISOk = false;
    }
    return FFileISOk;
}

bool TStoreUpdateTool::DoDownload() {
    if (FURLChecked) return THttpUpdateTool::DoDownload();
    Print(FUpdateItem.FileName + std::string(kDownloadFailedText));
    return false;
}

void TBAIDUStoreUpdateTool::Prepare() {
    std::optional<std::string> page = HttpGetText(FUpdateItem.Url);
    // Any failure here leaves FURLChecked false, so DoDownload then refuses.
    if (!page) return;
    std::string link = BaiduDirectLink(*page);
    if (link.empty()) return;
    // Unlike the 360 tool, this one also overwrites the item's Url.
    FUpdateItem.Url = link;
    FUrl = link;
    FURLChecked = true;
}

void T360StoreUpdateTool::Prepare() {
    std::optional<std::string> page = HttpGetText(FUpdateItem.Url);
    if (!page) return;
    // A page holding "surl : 'abc'," gives "abc".
    std::string surl = ExtractBetween(*page, "surl : '", "',");
    std::string nid = ExtractBetween(*page, "nid : '", "',");
    if (surl.empty() || nid.empty()) return;
    std::optional<std::string> answer =
        HttpGetText(UpdateSites().Disk360 + "/share/downloadfile?nid=" + nid + "&shorturl=" + surl);
    if (!answer) return;
    std::string link = Disk360DirectLink(*answer);
    if (link.empty()) return;
    FUrl = link;
    FURLChecked = true;
}

std::string ExtractBetween(std::string_view text, std::string_view first, std::string_view second) {
    std::size_t start = text.find(first);
    if (start == std::string_view::npos) return {};
    start += first.size();
    // The search for `second` starts after `first`, so with "[" and "]" the text "x=[a]" gives
    // "a".
    std::size_t end = text.find(second, start);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(start, end - start));
}

std::string BaiduDirectLink(std::string_view page) {
    constexpr std::string_view kMarker = R"(\"dlink\":\")";
    std::size_t start = page.find(kMarker);
    if (start == std::string_view::npos) return {};
    start += kMarker.size();
    // The page's last character is never part of the address.
    std::size_t end = page.find('"', start);
    if (end == std::string_view::npos) end = page.empty() ? 0 : page.size() - 1;
    std::string_view collected = page.substr(start, end > start ? end - start : 0);
    std::string link;
    for (std::size_t i = 0; i < collected.size(); ++i) {
        // A doubled backslash is dropped entirely, while a single one is kept: "a\\/b" gives "a/b"
        // and "a\/b" stays as it is.
        if (collected[i] == '\\' && i + 1 < collected.size() && collected[i + 1] == '\\') {
            ++i;
            continue;
        }
        link += collected[i];
    }
    return link;
}

std::string Disk360DirectLink(std::string_view answer) {
    return WithoutBackslashes(ExtractBetween(answer, R"(downloadurl":")", "\""));
}

std::string WithoutBackslashes(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != '\\') result += c;
    return result;
}

}  // namespace torvane
