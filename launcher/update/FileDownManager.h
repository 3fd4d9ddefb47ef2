// Public. The register of on-demand files: update items fetched only when missing. Safe from
// any thread (one lock guards the register).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "launcher/serverlist/ServerItems.h"

namespace torvane {

enum TFileState { ftNormal, ftDowning, ftDowned };

struct TFileItem {
    std::string FileName;  // upper-cased
    TFileState State = ftNormal;
    std::string Url;
    std::string Path;
    bool Zip = false;
    bool MiniServer = false;
    TupDownKind DownKind = dkHttp;
};

class TFileDownManager {
public:
    // Registers a file (state ftNormal); a later registration of the same name, in any
    // letter case, replaces the earlier one.
    void AddFile(const std::string& FileName, const std::string& Url, TupDownKind DownKind,
                 bool Zip, bool MiniServer, const std::string& Path);
    // A copy of the entry of `FileName`, in any letter case; none when not registered.
    std::optional<TFileItem> FindFile(const std::string& FileName) const;
    std::size_t Count() const;

private:
    mutable std::mutex FLock;
    std::map<std::string, TFileItem> FFiles;
};

}  // namespace torvane
