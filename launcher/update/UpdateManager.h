// Public. Runs the download tools for all enabled update items of one kind of update, in
// list order, reporting through events. One manager per run; its events run on the thread
// that calls DownloadBy.
#pragma once

#include <functional>
#include <string>

#include "launcher/serverlist/ServerInfo.h"
#include "launcher/update/UpdateTool.h"

namespace torvane {

class TUpdateManager {
public:
    // `serverInfo` must outlive the manager and stay unchanged while it runs.
    explicit TUpdateManager(TServerInfo& serverInfo) : FServerInfo(serverInfo) {}

    // Every enabled item of `ADownType`, in list order: file begin, check, download,
    // install, file end. An error inside one item is logged and the next item runs.
    void DownloadBy(TutDownType ADownType);

    TUpdateTool* ActiveItem() const { return FActiveItem; }

    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TUpdateItemEvent OnBeginUpdateItem;  // raised by multi-part tools only (the album)
    TUpdateItemEvent OnEndUpdateItem;
    std::function<void(TUpdateManager& Sender)> OnFileBegin;  // every enabled item of the type
    std::function<void(TUpdateManager& Sender)> OnFileEnd;
    std::string HomePath;      // the game folder
    std::string ResourcePath;  // the client's resource folder, relative to HomePath

private:
    void Configure(TUpdateTool& tool) const;

    TServerInfo& FServerInfo;
    TUpdateTool* FActiveItem = nullptr;
};

}  // namespace torvane
