/*
 * Creates the download tool for each update item and runs it, wiring the tool's events back into
 * the manager's own. DownloadBy walks the server's items in list order and raises OnFileBegin. It
 * then builds and configures a tool by DownKind and records it as the active item while it
 * downloads. Last it raises OnFileEnd. The active item pointer lets progress events name the item
 * being fetched.
 */
#include "launcher/update/UpdateManager.h"

#include "common/GameFolderNames.h"
#include "launcher/log/Log.h"
#include "launcher/update/AlbumUpdateTool.h"
#include "launcher/update/FtpUpdateTool.h"
#include "launcher/update/HttpUpdateTool.h"

namespace torvane {

std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(TUpdateItem& item) {
    switch (item.DownKind) {
        case dkHttp:
            return std::make_unique<THttpUpdateTool>(item);
        case dkBAIDUNetDisk:
            return std::make_unique<TBAIDUStoreUpdateTool>(item);
        case dt360NetDisk:
            return std::make_unique<T360StoreUpdateTool>(item);
        case dkFtp:
            return std::make_unique<TFtpUpdateTool>(item);
        case dkAlbum:
            return std::make_unique<TAlbumUpdateTool>(item);
    }
    // An unknown kind yields no tool; DownloadBy then skips the download but still raises both
    // file events.
    return nullptr;
}

void TUpdateManager::Configure(TUpdateTool& tool) const {
    tool.HomePath = WithTrailingDelimiter(HomePath);
    tool.ResourcePath = WithTrailingDelimiter(ResourcePath);
    // The lambdas capture the tool by reference, so they are valid only while DownloadBy keeps
    // that tool alive.
    tool.OnBegin = [this, &tool](TUpdateItem& item) {
        if (OnBeginUpdateItem) OnBeginUpdateItem(item, tool.GetTotalSize());
    };
    tool.OnEnd = [this, &tool](TUpdateItem& item) {
        if (OnEndUpdateItem) OnEndUpdateItem(item, tool.GetTotalSize());
    };
    tool.OnProgress = [this](TUpdateItem&, std::int64_t allSize, std::int64_t position) {
        // Progress is reported for the active tool's item and dropped when no tool is active.
        if (OnProgress && FActiveItem) OnProgress(FActiveItem->UpdateItem(), allSize, position);
    };
    tool.OnPrint = [this](TUpdateItem& item, const std::string& value) {
        if (OnPrint) OnPrint(item, value);
    };
}

void TUpdateManager::DownloadBy(TutDownType ADownType) {
    for (int i = 0; i < FServerInfo.UpdateItems.Count(); ++i) {
        TUpdateItem& item = FServerInfo.UpdateItems.Items(i);
        if (!item.Enable() || item.DownType != ADownType) continue;
        if (OnFileBegin) OnFileBegin(*this);
        try {
            std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item);
            if (tool) {
                Configure(*tool);
                FActiveItem = tool.get();
                tool->Download();
            }
        } catch (const std::exception& error) {
            // An error in one item, such as an unsafe target path, is logged and the loop moves
            // on. A false return from Download is not examined.
            TLogger::AddLog("update of " + item.FileName + " failed: " + error.what(), llError);
        }
        // Cleared on both paths before OnFileEnd, since the tool was already destroyed at the end
        // of the try block.
        FActiveItem = nullptr;
        if (OnFileEnd) OnFileEnd(*this);
    }
}

}  // namespace torvane
