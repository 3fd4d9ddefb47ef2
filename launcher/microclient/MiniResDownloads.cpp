// TDownLoaderManager: what happens to a finished download (worker threads).

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/WilRecords.h"
#include "launcher/log/Log.h"
#include "launcher/microclient/MiniVerFormat.h"
#include "launcher/microclient/ReplaceFile.h"
#include "launcher/microclient/RetryDelay.h"
#include "launcher/microclient/TickCount.h"
#include "launcher/microclient/ZlibInflate.h"
#include "launcher/microclient/uMiniResDownloader.h"

namespace torvane {

namespace {

// Caps an inflated file at 512 << 20 = 536870912 bytes, so a small compressed body cannot expand
// without bound.
constexpr std::size_t kMaxInflatedFileSize = 512u << 20;

// Reads the first four bytes in native byte order; a shorter body has no signature.
bool HasPartSignature(const std::string& body) {
    std::uint32_t signature = 0;
    if (body.size() < sizeof signature) return false;
    std::memcpy(&signature, body.data(), sizeof signature);
    return signature == kPartSignature;
}

}  // namespace

void TDownLoaderManager::DownLoadDone(std::unique_ptr<TDownloadRequest> request,
                                      std::optional<std::string> body) {
    // An image part without the signature counts as a failed download, so it is retried rather
    // than merged.
    if (body && request->_Type == rtImage && !HasPartSignature(*body)) body.reset();
    if (!body) {
        // Retried without end, but later each time, so a failing site is not hammered.
        ++stats_.Failures;
        // The count stops at UINT16_MAX instead of wrapping to 0, which would shorten the delay
        // again.
        if (request->FailCount < UINT16_MAX) ++request->FailCount;
        request->RetryTime = Now() + RetryDelayMs(request->FailCount);
        {
            std::lock_guard lock(retryMutex_);
            retries_.push_back(std::move(request));
        }
        managerWake_.Notify();
        return;
    }
    ++stats_.Downloads;
    if (request->_Type == rtImage)
        QueuePartForMerge(*request, std::move(*body));
    else
        WriteDownloadedFile(*request, std::move(*body));
}

void TDownLoaderManager::WriteDownloadedFile(const TDownloadRequest& request, std::string body) {
    // Drops the last two characters; e.g. a request for "Data\Map.ini.z" is written as
    // "Data\Map.ini".
    const std::string target = request.FileName.substr(0, request.FileName.size() - 2);  // no ".z"
    try {
        const auto path = GameFilePath(m_GameDir, target);
        // A name GameFilePath refuses is dropped without a log entry or a count.
        if (!path) return;
        if (body.size() < kPackedFileHeadSize) throw std::runtime_error("download too short");
        // The first kPackedFileHeadSize bytes are a header; only the rest is zlib data.
        const std::string content =
            InflateZlib(std::string_view(body).substr(kPackedFileHeadSize), kMaxInflatedFileSize);
        WriteFileReplacing(*path, content);
    } catch (const std::exception& error) {
        // Lost: the name can be asked for again once it leaves the recent list.
        TLogger::AddLog("micro-client file " + target + " not written: " + error.what(), llError);
        return;
    }
    ++stats_.FilesWritten;
    {
        std::lock_guard lock(writtenMutex_);
        writtenFiles_.insert(GameNameKey(target));
    }
    BoardCastIdent(MINI_FILE_READY, target);
}

// Marks the part as waiting for a merge under packMutex_, the lock SetPartState also takes, before
// queueing its body. A library the version package does not know drops the body.
void TDownLoaderManager::QueuePartForMerge(const TDownloadRequest& request, std::string body) {
    {
        std::lock_guard lock(packMutex_);
        TImageFilePartInfo* info = nullptr;
        if (!m_ResVerPack.TryGetImagePartInfo(request.FileName, info)) return;
        info->SetPartStat(info->GetIndexPart(request.Index), PsMerge);
    }
    m_WaitMergerFileList.Append(
        std::make_unique<TWaitMergeItem>(TWaitMergeItem{std::move(body), request.FileName}));
    mergeWake_.Notify();
}

}  // namespace torvane
