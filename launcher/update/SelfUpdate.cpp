// The launcher's self-update step of the update flow.
#include "common/GameFolderNames.h"
#include "common/MD5.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "launcher/update/UpdateFlow.h"
#include "launcher/update/UpdateTexts.h"
#include "launcher/update/UpdateTool.h"

namespace torvane {
namespace {

// The new launcher's files and where the script moves them.
void CollectFiles(TUpdateTool& tool, const std::string& home, TSelfUpdateScript& script) {
    // The script pairs Sources and Targets by index, so each target below lines up with the source
    // in the same position.
    tool.ExtractFiles(script.Sources);
    if (!tool.UpdateItem().Zip) {
        script.Targets.push_back(tool.GetTargetFile());
        return;
    }
    for (const std::string& source : script.Sources)
        script.Targets.push_back(NativePathText(home + source.substr(tool.ExtractPath().size())));
}

}  // namespace

bool TUpdateFlow::UpdateMySelf() {
    const TServerInfo& info = *FState.ServerInfo;
    // With no address there is nothing to update.
    if (info.LoginVerURL.empty()) return false;
    FHost.Print(mtNormal, DecodeProtectedText(protected_text::kSelfUpdateChecking));
    // Without a digest the new launcher could be neither recognised as current nor checked.
    if (info.LoginVerMD5.empty()) {
        TLogger::AddLog("self-update skipped: the server information gives no MD5", llWarning);
        return false;
    }
    TUpdateItem item;
    item.Url = info.LoginVerURL;
    item.Zip = info.LoginVerZip;
    item.DownKind = info.LoginVerKind;
    item.Path = "\\";
    item.FileName = info.LoginVerFile;
    item.Code = info.LoginVerMD5;
    std::unique_ptr<TUpdateTool> tool;
    try {
        tool = TUpdateTool::CreateTool(item);
    } catch (const std::exception& error) {
        TLogger::AddLog(DecodeProtectedText(protected_text::kSelfUpdateFailedLog) + error.what());
    }
    if (!tool) return false;
    const std::string home = NativeFolderText(FState.GameDir);
    tool->HomePath = home;
    tool->OnProgress = [this](TUpdateItem&, std::int64_t allSize, std::int64_t position) {
        FHost.SetCurrentBars(allSize, position);
    };
    tool->OnPrint = [this](TUpdateItem&, const std::string& value) {
        FHost.Print(mtNormal, value);
    };
    tool->CheckUpdateEvent = [this](TUpdateItem& updateItem, bool& need) {
        // Compares the server's MD5 with the running launcher's file, ignoring letter case; equal
        // digests mean no update.
        need = !SameText(updateItem.Code, FileMD5Text(FState.LauncherPath));
    };
    // Keeps the download for the script; every path below that does not hand it to the script sets
    // this back to true.
    tool->DeleteTempFile = false;
    try {
        if (!tool->CheckNeedUpdate()) {
            tool->DeleteTempFile = true;
            return false;
        }
        FHost.Print(mtNormal, DecodeProtectedText(protected_text::kSelfUpdateDownloading));
        tool->Prepare();
        if (!tool->DoDownload()) {
            tool->DeleteTempFile = true;
            return false;
        }
        // Checked before any script exists, so a download that does not match never replaces the
        // launcher.
        if (!tool->DownloadMatchesCode()) {
            tool->DeleteTempFile = true;
            throw std::runtime_error("the new launcher does not match its MD5 " + item.Code);
        }
        TSelfUpdateScript script;
        CollectFiles(*tool, home, script);
        FHost.Print(mtNormal, DecodeProtectedText(protected_text::kSelfUpdateReady));
        script.OldExe = FState.LauncherPath.string();
        script.OldCopy = home + FState.LauncherPath.filename().string();
        script.NewExe = home + info.LoginVerFile;
        script.ExtractFolder = tool->ExtractPath();
        // The script does the replacing after the launcher has exited.
        FState.RunScript(script);
        return true;
    } catch (const std::exception& error) {
        // Also covers the mismatch thrown above and any failure of RunScript.
        tool->DeleteTempFile = true;
        TLogger::AddLog(DecodeProtectedText(protected_text::kSelfUpdateFailedLog) + error.what());
        return false;
    }
}

}  // namespace torvane
