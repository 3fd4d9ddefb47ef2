// Public. The download tools that fetch over HTTP: plain addresses and the shares of the
// two network disks. One tool per item, used on one thread.
#pragma once

#include <string>
#include <string_view>

#include "launcher/update/UpdateTool.h"

namespace torvane {

class THttpUpdateTool : public TUpdateTool {
public:
    // The item's Url is the address.
    explicit THttpUpdateTool(TUpdateItem& item);
    std::int64_t GetTotalSize() const override { return FAllSize; }
    // GETs the address into the temporary file, raising the progress event per block.
    bool DoDownload() override;

protected:
    std::string FUrl;  // the address the client fetches
    std::int64_t FAllSize = 0;
    std::int64_t FPosition = 0;
    bool FDocEnded = false;
};

// A share of a network disk: Prepare resolves the direct address from the share page.
class TStoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    // Downloads only once the direct address was resolved.
    bool DoDownload() override;

protected:
    bool FURLChecked = false;
};

class TBAIDUStoreUpdateTool : public TStoreUpdateTool {
public:
    using TStoreUpdateTool::TStoreUpdateTool;
    // The direct address replaces the item's Url too.
    void Prepare() override;
};

class T360StoreUpdateTool : public TStoreUpdateTool {
public:
    using TStoreUpdateTool::TStoreUpdateTool;
    // Asks the disk's download service (UpdateSites().Disk360) for the direct address.
    void Prepare() override;
};

// The text between the first `first` and the next `second` after it; empty when either
// is missing.
std::string ExtractBetween(std::string_view text, std::string_view first, std::string_view second);
// The direct address of a Baidu share page; empty when the page lacks it.
std::string BaiduDirectLink(std::string_view page);
// The direct address in the 360 download service's answer; empty when it lacks it.
std::string Disk360DirectLink(std::string_view answer);
// `text` without any '\'.
std::string WithoutBackslashes(std::string_view text);

}  // namespace torvane
