// Public. The FTP kind: it transfers nothing and reports failure, so an FTP item always ends
// as a failed update. One tool per item, used on one thread.
#pragma once

#include "launcher/update/UpdateTool.h"

namespace torvane {

class TFtpUpdateTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    std::int64_t GetTotalSize() const override { return 0; }
    bool DoDownload() override { return false; }
};

}  // namespace torvane
