// Public. The download tool of one update item (unit uUpdateTools): freshness check,
// download into a temporary file, and installation into the game folder. One tool serves
// one item on one thread; its events run on that thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/serverlist/ServerItems.h"

namespace torvane {

// Begin and end of a multi-part download.
using TUpdateEvent = std::function<void(TUpdateItem& UpdateItem)>;
// A status line.
using TPrintEvent = std::function<void(TUpdateItem& UpdateItem, const std::string& Value)>;
// Progress inside one item.
using TProgressEvent =
    std::function<void(TUpdateItem& UpdateItem, std::int64_t AllSize, std::int64_t APosition)>;
// Begin or end of one item, with its total size.
using TUpdateItemEvent = std::function<void(TUpdateItem& UpdateItem, std::int64_t AllSize)>;
// Replaces the built-in freshness check; `Need` starts false.
using TCheckNeedUpdateEvent = std::function<void(TUpdateItem& UpdateItem, bool& Need)>;

class TUpdateTool {
public:
    // Takes a fresh temporary file ("tmp" prefix, user's temporary folder). `item` must
    // outlive the tool.
    explicit TUpdateTool(TUpdateItem& item);
    // Deletes the temporary file and a left-over unpacking folder when DeleteTempFile.
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool&) = delete;
    TUpdateTool& operator=(const TUpdateTool&) = delete;

    // The tool for the item's DownKind; none for an unknown kind.
    static std::unique_ptr<TUpdateTool> CreateTool(TUpdateItem& item);

    // What the progress events count towards.
    virtual std::int64_t GetTotalSize() const = 0;
    // Resolves the real address where the source is a sharing service.
    virtual void Prepare() {}
    // Fetches into the temporary file; true when a non-empty file arrived.
    virtual bool DoDownload() = 0;

    // True when the target file must be fetched.
    bool CheckNeedUpdate();
    // The whole cycle: check, download, verify against Code, install. Returns false when
    // the item was due and is not installed; errors of the installation propagate.
    bool Download();
    // Installs the downloaded file (a plain copy, or the unpacked archive's files).
    void Setup();
    // Makes the download available without installing it: adds the full names of the
    // resulting files to `list`.
    void ExtractFiles(std::vector<std::string>& list);
    // Deletes the temporary file if it exists.
    void DeleteFile();
    // True when the item's Code is empty or the download carries the file it names: the
    // downloaded file itself, or for an archive also its entry named FileName.
    bool DownloadMatchesCode();

    // The item's target folder, ending in '/'. Throws EUnsafePath for a folder that leaves
    // the game folder.
    std::string GetTargetPath() const;
    // The target folder followed by the item's FileName. Throws EUnsafePath for a file
    // name that is not a plain name.
    std::string GetTargetFile() const;

    TUpdateItem& UpdateItem() const { return FUpdateItem; }
    const std::filesystem::path& TempFileName() const { return FTempFileName; }
    // The unpacking folder, or the folder of the temporary file, ending in '/'.
    const std::string& ExtractPath() const { return FExtractPath; }
    const std::vector<std::string>& FileList() const { return FFileList; }
    bool FileISOk() const { return FFileISOk; }
    // The MD5 of the temporary file taken while DoDownload wrote it; none when the item has
    // no Code or this tool does not digest as it writes (the check then reads the file).
    const std::optional<std::string>& DownloadMD5() const { return FDownloadMD5; }

    TUpdateEvent OnBegin;
    TUpdateEvent OnEnd;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TCheckNeedUpdateEvent CheckUpdateEvent;
    std::string HomePath;      // the game folder; target folders are relative to it
    std::string ResourcePath;  // the client's resource folder, relative to HomePath
    bool DeleteTempFile = true;

protected:
    void Print(const std::string& text);
    void Progress(std::int64_t allSize, std::int64_t position);

    TUpdateItem& FUpdateItem;
    std::filesystem::path FTempFileName;
    bool FFileISOk = false;
    std::optional<std::string> FDownloadMD5;

private:
    // Unpacks the archive once into a GUID-named folder; false when it does not open.
    bool Unpack();
    std::string FExtractPath;
    std::vector<std::string> FFileList;
    bool FUnpacked = false;
    bool FUnpackOpened = false;
};

}  // namespace torvane
