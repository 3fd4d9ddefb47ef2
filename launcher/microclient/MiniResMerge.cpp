// TDownLoaderManager: the merge thread, which writes downloaded parts into the libraries.

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/log/Log.h"
#include "launcher/microclient/MiniResPartNames.h"
#include "launcher/microclient/ReplaceFile.h"
#include "launcher/microclient/TickCount.h"
#include "launcher/microclient/uMiniResDownloader.h"

namespace torvane {

namespace {

constexpr std::chrono::milliseconds kMergeIdleWait{1000};

}  // namespace

void TDownLoaderManager::MergeThreadExecute() {
    while (!mergeTerminated_) {
        ProcessWaitMergeList(false);
        mergeWake_.WaitFor(kMergeIdleWait);
    }
    // The clients have been told to close: what is still queued or parked is merged now.
    ProcessWaitMergeList(true);
}

void TDownLoaderManager::ProcessWaitMergeList(bool shuttingDown) {
    m_WaitMergerFileList.Flush();
    auto& items = m_WaitMergerFileList.Items();
    for (std::size_t i = items.size(); i-- > 0;) {
        bool done = true;
        try {
            std::lock_guard lock(m_LockFileList.CriticalSection);
            done = ProcessWaitMergeItem(*items[i], shuttingDown);
        } catch (const std::exception& error) {
            ++stats_.MergeFailed;
            TLogger::AddLog(
                "micro-client part " + items[i]->FileName + " not merged: " + error.what(),
                llError);
        }
        if (done) items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool TDownLoaderManager::ProcessWaitMergeItem(TWaitMergeItem& item, bool ignoreLocks) {
    const auto part = ParsePartName(item.FileName);
    const auto partPath = GameFilePath(m_GameDir, item.FileName);
    if (!part || !partPath) return true;
    if (!ignoreLocks && IsFileLocked(m_LockFileList, part->Library)) {
        if (item.Data) {
            // Parked beside its library until the lock goes; kept in memory if that fails.
            try {
                WriteFileReplacing(*partPath, *item.Data);
                item.Data.reset();
                ++stats_.Parked;
            } catch (const std::exception& error) {
                TLogger::AddLog(
                    "micro-client part " + item.FileName + " kept in memory: " + error.what(),
                    llWarning);
            }
        }
        return false;
    }
    const std::string data = item.Data ? std::move(*item.Data) : TakeParkedPart(*part, *partPath);
    MergeFile(part->Library, data, part->Part);
    return true;
}

// The bytes of a parked part; the file is removed whatever happens. A part that cannot be
// had back goes back to empty, so its next request fetches it again.
std::string TDownLoaderManager::TakeParkedPart(const TPartName& part,
                                               const std::filesystem::path& path) {
    std::error_code ignored;
    try {
        std::string data = ReadWholeFile(path);
        std::filesystem::remove(path, ignored);
        return data;
    } catch (...) {
        std::filesystem::remove(path, ignored);
        if (part.Part >= 0) SetPartState(part.Library, part.Part, psEmpty);
        throw;
    }
}

// REQUIRES: the lock list's lock held.
void TDownLoaderManager::MergeFile(const std::string& library, const std::string& part,
                                   int partIndex) {
    if (partIndex < 0) return;
    // A part that cannot be merged (a damaged body, a write that failed) goes back to
    // empty, so the next request for one of its images fetches it again.
    TMergeOutcome outcome;
    try {
        outcome = MergePart(library, part, partIndex);
    } catch (...) {
        SetPartState(library, partIndex, psEmpty);
        throw;
    }
    if (outcome == TMergeOutcome::Refused) {
        // Fetching it again would give the same part: its images are not served this run.
        ++stats_.MergeRefused;
        SetPartState(library, partIndex, psError);
        TLogger::AddLog("micro-client part " + std::to_string(partIndex) + " of " + library +
                            " lies outside the library; not merged",
                        llWarning);
        return;
    }
    SetPartState(library, partIndex, PsOk);
    BoardCastIdent(MINI_LIB_REFRESH, library);
}

void TDownLoaderManager::SetPartState(const std::string& library, int partIndex,
                                      TPartState state) {
    std::lock_guard lock(packMutex_);
    TImageFilePartInfo* info = nullptr;
    if (m_ResVerPack.TryGetImagePartInfo(library, info)) info->SetPartStat(partIndex, state);
}

// REQUIRES: the lock list's lock held.
TDownLoaderManager::TMergeOutcome TDownLoaderManager::MergePart(const std::string& library,
                                                                const std::string& part,
                                                                int partIndex) {
    const auto libraryPath = GameFilePath(m_GameDir, library);
    if (!libraryPath) return TMergeOutcome::Refused;
    std::stringstream header;
    std::int32_t startIndex = 0, endIndex = 0, imageCount = 0;
    TWZLDATAFormat format;
    {
        std::lock_guard lock(packMutex_);
        TImageFilePartInfo* info = nullptr;
        if (!m_ResVerPack.TryGetImagePartInfo(library, info)) return TMergeOutcome::Refused;
        format = info->Format();
        imageCount = info->ImageCount();
        if (format == wDATA) info->writeDataHeader(header);
        if (format == wPak) info->writePakHeader(header);
        if (!info->GetPartIndex(partIndex, startIndex, endIndex)) return TMergeOutcome::Refused;
    }
    if (startIndex < 0 || startIndex > endIndex || endIndex >= imageCount)
        return TMergeOutcome::Refused;
    std::istringstream partStream(part);
    header.seekg(0);
    // The password table is keyed by the names clients use; the merge opens the full path.
    if (format == wPak) AddPakPassword(libraryPath->string(), PakPassword(library));
    if (!MergeImagePart(libraryPath->string(), startIndex, endIndex, &header, partStream, format,
                        imageCount)) {
        ++stats_.MergeRefused;  // merged before: the library holds the part already
        return TMergeOutcome::Present;
    }
    m_LockFileList.push_back({library, 0, Now()});
    ++stats_.Merged;
    return TMergeOutcome::Merged;
}

}  // namespace torvane
