/*
 * Implements the shared cycle of a download tool. It decides whether the item's target is stale
 * and lets the subclass fetch into a private temporary file. The result is checked against the
 * item's MD5 code and installed into the game folder. Download calls CheckNeedUpdate, Prepare,
 * DoDownload, DownloadMatchesCode and Setup in that order, and Setup acts only once the subclass
 * has set FFileISOk. Archives are unpacked at most once per tool into a GUID-named folder that the
 * check, Setup and ExtractFiles share.
 */
#include "launcher/update/UpdateTool.h"

#include "common/GameFolderNames.h"
#include "common/Guid.h"
#include "common/MD5.h"
#include "launcher/log/Log.h"
#include "launcher/update/ArchiveExtract.h"
#include "launcher/update/UpdateTexts.h"
#include "platform/Paths.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

// The download is a private temporary file; installed, it takes the mode of the file it
// replaces, or the usual mode of a game file.
void GiveInstalledMode(const fs::path& source, const fs::path& target) {
    std::error_code missing;
    const fs::file_status old = fs::status(target, missing);
    // A missing target gives an error status here rather than a throw, so it falls back to owner
    // read-write with read for group and others.
    const fs::perms mode = fs::is_regular_file(old)
                               ? old.permissions()
                               : fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read;
    fs::permissions(source, mode);
}

// Moves `source` over `target` in one step; across file systems it copies `source` beside
// `target` first. Either way a failure leaves the old file as it was. Throws
// std::filesystem::filesystem_error.
void ReplaceFile(const fs::path& source, const fs::path& target) {
    GiveInstalledMode(source, target);
    std::error_code moveError;
    fs::rename(source, target, moveError);
    if (!moveError) return;
    // Any error other than a move across file systems is thrown before anything is touched.
    if (moveError != std::errc::cross_device_link)
        throw fs::filesystem_error("cannot install", source, target, moveError);
    // The copy goes to the sibling "<target>.partial" so the final rename stays within one file
    // system and replaces the target in one step.
    fs::path partial = target;
    partial += ".partial";
    try {
        fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, target);
        fs::remove(source);
    } catch (const fs::filesystem_error&) {
        std::error_code ignored;
        // Removing the partial copy does nothing if it was already renamed onto the target.
        fs::remove(partial, ignored);
        throw;
    }
}

}  // namespace

TUpdateTool::TUpdateTool(TUpdateItem& item)
    : FUpdateItem(item), FTempFileName(platform::UniqueTempFileName("tmp")) {}

TUpdateTool::~TUpdateTool() {
    // With DeleteTempFile false, both the temporary file and any unpacking folder stay on disk.
    if (!DeleteTempFile) return;
    std::error_code ignored;
    fs::remove(FTempFileName, ignored);
    // Setup clears FUnpackOpened after removing the folder, so the folder is removed here only
    // when Setup did not get that far.
    if (FUnpackOpened) fs::remove_all(FExtractPath, ignored);
}

bool TUpdateTool::CheckNeedUpdate() {
    // A handler replaces the whole check, the status line included.
    if (CheckUpdateEvent) {
        bool need = false;
        CheckUpdateEvent(FUpdateItem, need);
        return need;
    }
    Print(std::string(kCheckingText) + FUpdateItem.FileName);
    const fs::path target = GetTargetFile();
    if (!fs::exists(target)) return true;
    // An existing target with no code counts as current and is not fetched again.
    if (FUpdateItem.Code.empty()) return false;
    // The digest comparison ignores letter case, so upper- and lower-case hex digits match.
    return !SameText(FileMD5Text(target), FUpdateItem.Code);
}

bool TUpdateTool::Download() {
    // A current target counts as success without any download.
    if (!CheckNeedUpdate()) return true;
    const std::string& name = FUpdateItem.FileName;
    Print(std::string(kUpdatingText) + name);
    Prepare();
    bool downloaded = DoDownload();
    // A download that does not match its code is never installed, because Setup runs only on the
    // success path.
    if (downloaded && !DownloadMatchesCode()) {
        TLogger::AddLog("download of " + name + " does not match its MD5 " + FUpdateItem.Code +
                            "; not installed",
                        llError);
        downloaded = false;
    }
    if (!downloaded) {
        Print(std::string(kUpdateFailedText) + name);
        return false;
    }
    Print(std::string(kUpdateDoneText) + name);
    Setup();
    return true;
}

bool TUpdateTool::DownloadMatchesCode() {
    const std::string& code = FUpdateItem.Code;
    if (code.empty()) return true;
    // A digest taken while downloading is used before reading the temporary file back.
    if (SameText(FDownloadMD5 ? *FDownloadMD5 : FileMD5Text(FTempFileName), code)) return true;
    // An archive matches when it carries the named file with that digest.
    if (!FUpdateItem.Zip || !Unpack()) return false;
    // The first entry whose full name or last name part equals FileName decides. For FileName
    // "Hum.wzl" the entry "Data/Hum.wzl" matches by its name part.
    for (const std::string& entry : FFileList) {
        if (SameText(entry, FUpdateItem.FileName) ||
            SameText(FileNamePart(entry), FUpdateItem.FileName))
            return SameText(FileMD5Text(FExtractPath + entry), code);
    }
    return false;
}

bool TUpdateTool::Unpack() {
    if (FUnpacked) return FUnpackOpened;
    // Set before extracting, so an unpack that failed or threw is not retried and later calls
    // return false.
    FUnpacked = true;
    std::string folder = NativeFolderText((platform::UserTempDir() / NewGuidText()).string());
    try {
        std::optional<std::vector<std::string>> files = ExtractArchive(FTempFileName, folder);
        if (!files) return false;
        FFileList = std::move(*files);
    } catch (...) {
        std::error_code ignored;
        // On an exception the half-filled folder is removed and the error passes on; FExtractPath
        // is set only on success.
        fs::remove_all(folder, ignored);
        throw;
    }
    FExtractPath = folder;
    FUnpackOpened = true;
    return true;
}

void TUpdateTool::Setup() {
    // FFileISOk is set by the subclass. Without it, or without the temporary file, nothing is
    // installed.
    if (!FFileISOk || !fs::exists(FTempFileName)) return;
    const fs::path targetPath = GetTargetPath();
    fs::create_directories(targetPath);
    if (!FUpdateItem.Zip) {
        const fs::path target = GetTargetFile();
        // The file name may carry folders of its own, and they must exist before the move.
        fs::create_directories(target.parent_path());
        ReplaceFile(FTempFileName, target);
        return;
    }
    if (!Unpack()) return;
    for (const std::string& name : FFileList) {
        // Entry names passed SafeRelativeName when the archive was listed.
        const fs::path target = GameFilePath(targetPath, name).value();
        fs::create_directories(target.parent_path());
        ReplaceFile(FExtractPath + name, target);
    }
    // Clearing FUnpackOpened after removing the folder keeps the destructor from removing it
    // again.
    fs::remove_all(FExtractPath);
    FUnpackOpened = false;
}

void TUpdateTool::ExtractFiles(std::vector<std::string>& list) {
    if (FUpdateItem.Zip) {
        // An archive that does not open adds nothing to list.
        if (!Unpack()) return;
        for (const std::string& name : FFileList)
            list.push_back(NativePathText(FExtractPath + name));
        return;
    }
    // A plain file is offered where it was downloaded, so ExtractPath names the temporary file's
    // folder.
    FExtractPath = NativeFolderText(FTempFileName.parent_path().string());
    list.push_back(FTempFileName.string());
}

void TUpdateTool::DeleteFile() {
    std::error_code ignored;
    fs::remove(FTempFileName, ignored);
}

std::string TUpdateTool::GetTargetPath() const {
    return ResolveGameFolder(HomePath, ResourcePath, FUpdateItem.Path);
}

std::string TUpdateTool::GetTargetFile() const {
    const std::string& name = FUpdateItem.FileName;
    // A name may carry folders of its own ("Data\Hum.wzl"), inside the target folder.
    if (!IsSafeRelativeName(name))
        throw EUnsafePath("file name \"" + name + "\" leaves the target folder");
    return GameFilePath(GetTargetPath(), name)->string();
}

void TUpdateTool::Print(const std::string& text) {
    if (OnPrint) OnPrint(FUpdateItem, text);
}

void TUpdateTool::Progress(std::int64_t allSize, std::int64_t position) {
    if (OnProgress) OnProgress(FUpdateItem, allSize, position);
}

}  // namespace torvane
