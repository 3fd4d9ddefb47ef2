// Public: the process-wide registry of image libraries.
//
// The dictionaries, the callbacks and the micro-client fields are meant for one thread (the
// one that drives the libraries); the list of all libraries is guarded and may be changed
// from any thread, as library objects are created and destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/microclient/MiniVerPackage.h"

namespace torvane {

class TWMImages;

// The part table of a library filled on demand.
struct TImageFilePartInfoLite {
    std::vector<std::uint16_t> FPartIndex;
    std::vector<std::uint32_t> FPartRequestTick;
};

class TWMImageLibManager {
public:
    using TAddDownloadImage =
        std::function<void(const std::string& FileName, std::int32_t ImageIndex, bool Important)>;

    // The one manager of the process; created before any library object.
    static TWMImageLibManager& Instance();

    // Points FLibs[Key], FFullNameLibs[full upper-cased name] and FMiniUseLibs[Key without
    // extension] at `library`, replacing earlier entries.
    void Register(const std::string& Key, TWMImages* library);
    void AddLibrary(TWMImages* library);
    // Drops `library` from the list and from every dictionary that points at it.
    void RemoveLibrary(TWMImages* library);
    std::vector<TWMImages*> Libraries() const;

    void AddDownloadImage(const std::string& FileName, std::int32_t ImageIndex, bool Important);
    void SetMiniOpend(bool Value) { FMiniOpend = Value; }
    // The FPassWordList entry of the upper-cased file name; empty when absent.
    std::string PassWordFor(const std::string& fileName) const;
    // Hands `message` to the file-error hook when one is set.
    void ReportFileError(const std::string& message) const;

    std::map<std::string, TWMImages*> FLibs;
    std::map<std::string, TWMImages*> FMiniUseLibs;
    std::map<std::string, TWMImages*> FFullNameLibs;
    bool FMiniOpend = false;
    TMiniResFilePackage m_ResVer;
    TAddDownloadImage FAddDownloadImage;
    std::function<void()> FReloadFinished;
    std::map<std::string, std::string> FMiniImageFile;
    std::map<std::string, TImageFilePartInfoLite*> FPartInfo;
    std::map<std::string, std::string> FPassWordList;
    std::function<void(const std::string&)> FileErrorHook;

private:
    TWMImageLibManager() = default;
    mutable std::mutex m_ListLock;
    std::vector<TWMImages*> m_AllLibraries;
};

}  // namespace torvane
