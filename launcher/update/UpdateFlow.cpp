/*
 * Drives the start-up update sequence on a worker thread and reports every visible effect through
 * IUpdateFlowHost. Start launches CheckVerTimer. That loads the server information and may hand
 * off to a self-update that ends the application. Otherwise it releases files embedded in the
 * launcher, may create a shortcut, registers on-demand items, then runs the system and background
 * updates. Each of those two updates builds a fresh TUpdateManager whose events are mapped onto
 * the host's current and overall progress bars.
 */
#include "launcher/update/UpdateFlow.h"

#include <fstream>

#include "common/GameFolderNames.h"
#include "launcher/core/LauncherConfig.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "launcher/update/EmbeddedFiles.h"
#include "launcher/update/UpdateManager.h"

namespace torvane {
namespace {

// Bytes of the enciphered configuration block at the end of the executable.
constexpr std::uint64_t kConfigBlockSize = 2564;

// Turns a protected text constant into readable form; every status and log text below passes
// through it.
std::string Text(std::string_view protectedText) {
    return DecodeProtectedText(protectedText);
}

}  // namespace

TUpdateFlow::TUpdateFlow(IUpdateFlowHost& host, TUpdateFlowState state)
    : FHost(host), FState(std::move(state)) {}

TUpdateFlow::~TUpdateFlow() {
    // Joining here keeps the thread from outliving FHost and FState, which the thread's lambda
    // reaches through this.
    Wait();
}

void TUpdateFlow::Start() {
    FThread = std::thread([this] {
        // Nothing may escape the thread; the check ends either way.
        try {
            CheckVerTimer();
        } catch (const std::exception& error) {
            // Without this catch a failed check would never raise CheckVerEnded and the host would
            // stay in its checking state.
            TLogger::AddLog(std::string("update check failed: ") + error.what(), llError);
            FHost.CheckVerEnded();
        }
    });
}

void TUpdateFlow::Wait() {
    if (FThread.joinable()) FThread.join();
}

void TUpdateFlow::CheckVerTimer() {
    // Without server information none of the later steps has data to work on, so the check ends
    // here.
    if (!FHost.CheckServerInfo()) {
        FHost.CheckVerEnded();
        return;
    }
    // Read only now because loading the server information may change the resource folder that
    // later steps install into.
    if (FState.CurrentResourceDir) FState.ResourceDir = FState.CurrentResourceDir();
    // Once the self-update script has started, the application is ended at once and CheckVerEnded
    // is not raised.
    if (UpdateMySelf()) {
        FHost.Terminate();
        return;
    }
    ReleaseLauncherEmbeddedFiles();
    const std::filesystem::path launcherFolder = FState.LauncherPath.parent_path();
    // Both sides get a trailing delimiter so "/game" and "/game/" compare equal. A shortcut is
    // made only when the launcher runs from outside the game folder and the server asks for one.
    if (WithTrailingDelimiter(launcherFolder.string()) != WithTrailingDelimiter(FState.GameDir) &&
        FState.ServerInfo->CreateShortCut)
        FHost.CreateDesktopShortcut(FState.LauncherPath);
    // Items marked to be fetched only when needed go to the download manager instead of being
    // downloaded now.
    RegisterOnDemandFiles();
    if (FState.ServerInfo->SysFileCount() > 0) UpdateSysFiles();
    if (FState.ServerInfo->BgFileCount() > 0) UpdateBgFiles();
    FHost.StartSpeedMonitor();
    FHost.CheckVerEnded();
}

void TUpdateFlow::RegisterOnDemandFiles() {
    TUpdateItems& items = FState.ServerInfo->UpdateItems;
    for (int i = 0; i < items.Count(); ++i) {
        const TUpdateItem& item = items.Items(i);
        if (item.Enable() && item.DownType == dtDownIfNeed)
            FState.FileDownManager->AddFile(item.FileName, item.Url, item.DownKind, item.Zip, false,
                                            item.Path);
    }
}

void TUpdateFlow::ReleaseLauncherEmbeddedFiles() {
    try {
        const TLauncherConfig config = ReadLauncherConfigFrom(FState.LauncherPath);
        std::ifstream launcher(FState.LauncherPath, std::ios::binary);
        const std::uint64_t size = std::filesystem::file_size(FState.LauncherPath);
        // The embedded files lie after the skin and before the configuration block at the file's
        // end. Example: size 10000, SkinOffset 1000 and SkinSize 2000 give a start of 3000 and an
        // end of 10000 - 2564 = 7436.
        const std::uint64_t blockStart = std::uint64_t(config.SkinOffset) + config.SkinSize;
        // The unsigned subtraction runs only once blockStart < size is known. Nothing is released
        // when only the configuration block, or less, follows the skin.
        if (!launcher || blockStart >= size || size - blockStart <= kConfigBlockSize) return;
        launcher.seekg(static_cast<std::streamoff>(blockStart));
        FHost.Print(mtNormal, Text(protected_text::kEmbeddedReleaseStart));
        // A failure while releasing still prints the done text; a failure before this point, such
        // as reading the configuration, skips both texts.
        try {
            ReleaseEmbeddedFiles(launcher, size - kConfigBlockSize,
                                 {FState.GameDir, FState.ResourceDir});
        } catch (const std::exception& error) {
            TLogger::AddLog(Text(protected_text::kEmbeddedReleaseFailedLog) + error.what());
        }
        FHost.Print(mtNormal, Text(protected_text::kEmbeddedReleaseDone));
    } catch (const std::exception& error) {
        TLogger::AddLog(Text(protected_text::kEmbeddedReleaseFailedLog) + error.what());
    }
}

void TUpdateFlow::UpdateSysFiles() {
    try {
        UpdateFiles(dtSystem, FState.ServerInfo->SysFileCount());
        FHost.Print(mtNormal, Text(protected_text::kSysFilesDone));
    } catch (const std::exception& error) {
        TLogger::AddLog(Text(protected_text::kSysFilesFailedLog) + error.what());
        FHost.Print(mtError, Text(protected_text::kSysFilesFailed));
    }
}

void TUpdateFlow::UpdateBgFiles() {
    try {
        UpdateFiles(dtBackground, FState.ServerInfo->BgFileCount());
        FHost.Print(mtNormal, Text(protected_text::kBgFilesDone));
    } catch (const std::exception&) {
        FHost.Print(mtError, Text(protected_text::kBgFilesFailed));
    }
}

void TUpdateFlow::UpdateFiles(TutDownType type, std::int64_t count) {
    TUpdateManager manager(*FState.ServerInfo);
    manager.HomePath = FState.GameDir;
    manager.ResourcePath = FState.ResourceDir;
    // Each enabled item of this type is one step of the overall bars.
    FHost.ResetOverallBars(count);
    // The current bars restart at 0 of 100 for every item, so a tool that reports no progress
    // still shows an empty, then full, bar.
    manager.OnFileBegin = [this](TUpdateManager&) { FHost.SetCurrentBars(100, 0); };
    manager.OnFileEnd = [this](TUpdateManager&) {
        FHost.FillCurrentBars();
        FHost.StepOverallBars();
    };
    manager.OnPrint = [this](TUpdateItem&, const std::string& value) {
        FHost.Print(mtNormal, value);
    };
    manager.OnProgress = [this](TUpdateItem&, std::int64_t allSize, std::int64_t position) {
        FHost.SetCurrentBars(allSize, position);
    };
    manager.OnBeginUpdateItem = [this](TUpdateItem&, std::int64_t allSize) {
        // Passing -1 changes the maximum to the part's total size and leaves the position where it
        // is.
        FHost.SetCurrentBars(allSize, -1);
    };
    manager.DownloadBy(type);
}

}  // namespace torvane
