/*
 * Runs the start button's work in a fixed order: prepare the micro-client service, release the
 * graphics library beside the launcher, settle and release the client file, check the client
 * count, then start the client. StartClient settles micro-client mode through MiniMode, builds the
 * launch block from the shared launcher state, picks a runner for a client the system cannot run
 * itself, and starts the process in the game folder. StartGame catches any std::exception thrown
 * by these steps, logs it and prints it, and returns false. The launcher state is changed in two
 * places only: a defaulted ClientFileName and the appended process id.
 */
#include "launcher/core/launch/GameLauncher.h"

#include <cstring>
#include <exception>

#include "common/GameFolderNames.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/launch/ClientCommand.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/SupportFiles.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "platform/Paths.h"
#include "platform/process/ChildProcess.h"

namespace torvane {
namespace {

// Used when the server list gave no client name; StartGame writes it back into the state, so later
// starts see it too.
constexpr char kDefaultClientFileName[] = "Client.dat";
// Port put into the launch block when there is no micro-client service.
constexpr std::uint16_t kDefaultListenPort = 10555;

// The client file name comes from the server list; it must name a file inside the game
// folder, never a path leading out of it.
bool IsPlainFileName(const std::string& name) {
    // Rejects empty names, "." and "..", any slash or backslash, and an embedded NUL, so
    // "../x.dat" or "sub/Client.dat" fail and ReleaseClient reports the file as missing.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

// Replaces only the first "%s"; a pattern without one comes back unchanged, e.g. "a %s b" with "x"
// gives "a x b".
std::string FillPattern(std::string pattern, const std::string& value) {
    const std::size_t at = pattern.find("%s");
    if (at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

}  // namespace

TLaunchBlockFields LaunchBlockFieldsFor(const TLauncherState& state, bool miniMode,
                                        std::uint16_t listenPort) {
    TLaunchBlockFields fields;
    fields.ServerName = state.SelServerName;
    fields.ServerIP = state.SelServerIP;
    fields.ServerKey = state.SelServerKey;
    // The layout expects the resource folder to end in a delimiter.
    fields.ResourceDir = WithFolderDelimiter(state.ResourceDir);
    fields.ServerPort = state.SelServerPort;
    fields.WindowFlag = state.WindowFlag;
    fields.VSync = state.VSync;
    fields.Accel3D = state.Accel3D;
    fields.MiniMode = miniMode;
    fields.ScreenWidth = state.ScreenWidth;
    fields.ScreenHeight = state.ScreenHeight;
    fields.ListenPort = listenPort;
    fields.SecurityFilePath = state.SecurityFilePath;
    fields.ClientOption = state.ClientOption;
    fields.ClientConfigUrl = state.ClientConfigUrl;
    fields.PakListUrl = state.PakListUrl;
    return fields;
}

TGameLauncher::TGameLauncher(TLauncherState& state, ILaunchHost& host, IMiniResService* service,
                             std::filesystem::path settingsFile)
    : state_(state), host_(host), service_(service), settingsFile_(std::move(settingsFile)) {}

bool TGameLauncher::StartGame() {
    try {
        PrepareService();
        ReleaseD3DX9Library(platform::ExecutableDir());
        if (state_.ClientFileName.empty()) state_.ClientFileName = kDefaultClientFileName;
        // A copy, so that every later step uses the one name settled here.
        const std::string clientFileName = state_.ClientFileName;
        if (!ReleaseClient(clientFileName)) return false;
        // ClientProcesses holds one id text per started client; with MaxClients 2 and two entries,
        // the start is refused.
        if (state_.ClientProcesses.size() >= state_.MaxClients) {
            host_.ShowTooManyClients(DecodeProtectedText(protected_text::kTooManyClientsCaption),
                                     DecodeProtectedText(protected_text::kTooManyClientsText));
            return false;
        }
        return StartClient(clientFileName);
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("game launch: ") + error.what(), llError);
        host_.Print(mtError,
                    DecodeProtectedText(protected_text::kClientStartFailed) + " " + error.what());
        return false;
    }
}

void TGameLauncher::PrepareService() {
    // Without a service there is nothing to start; StartClient then uses the default port and
    // MiniMode returns false.
    if (service_ == nullptr) return;
    // Workers start only when the selected server offers micro-client mode and they are not
    // already running.
    if (state_.SelMiniFlag && !service_->IsStartWork()) {
        service_->StartWork(kDownloadWorkers, kImportantDownloadWorkers);
    }
    // The second IsSocketWork tells whether the start worked; a failure is only reported, and the
    // launch goes on.
    if (!service_->IsSocketWork()) service_->StartSocekt();
    if (!service_->IsSocketWork()) host_.Print(mtError, std::string(kChannelFailed));
}

bool TGameLauncher::ReleaseClient(const std::string& clientFileName) {
    // Built up front because both failure paths below print it.
    const std::string missing =
        FillPattern(DecodeProtectedText(protected_text::kClientFileMissing), clientFileName);
    // Fails before anything is written to disk.
    if (state_.GameDir.empty() || !IsPlainFileName(clientFileName)) {
        host_.Print(mtError, missing);
        return false;
    }
    std::string clientFailure;
    // Each release failure is logged; only the client's own reason is kept for the message, and
    // failures of other files do not stop the launch.
    for (const TReleaseFailure& failure : ReleaseSupportFiles(state_.GameDir, clientFileName)) {
        TLogger::AddLog("cannot write " + failure.resource + ": " + failure.reason, llWarning);
        if (failure.resource == kClientResource) clientFailure = failure.reason;
    }
    std::error_code error;
    const auto client = GameFilePath(state_.GameDir, clientFileName);
    // A client file already present lets the launch go on even when its own release failed; the
    // error_code form makes a stat failure count as missing instead of throwing.
    if (!client || !std::filesystem::is_regular_file(*client, error)) {
        host_.Print(mtError, clientFailure.empty() ? missing : missing + " " + clientFailure);
        return false;
    }
    return true;
}

bool TGameLauncher::MiniMode() {
    // No report in these cases: micro-client mode was never offered.
    if (!state_.SelMiniFlag || service_ == nullptr) return false;
    const std::filesystem::path package =
        ResourceFolder(state_.GameDir, state_.ResourceDir) / "MiniVer.dat";
    // The package is loaded once; later starts reuse it. A throw is only logged, and the check
    // below then reports the mode as off.
    if (!service_->IsResVerFileRead()) {
        try {
            service_->LoadResVerPackFromFile(package);
        } catch (const std::exception& error) {
            TLogger::AddLog(std::string("micro-client version package: ") + error.what(),
                            llWarning);
        }
    }
    if (service_->IsResVerFileRead()) return true;
    ReportMiniModeOff(package);
    return false;
}

void TGameLauncher::ReportMiniModeOff(const std::filesystem::path& package) {
    namespace pt = protected_text;
    std::error_code error;
    // A package on disk that does not load was written under another micro-client password.
    const bool present = std::filesystem::is_regular_file(package, error);
    const std::string message = FillPattern(
        DecodeProtectedText(pt::kMiniModeOffPattern),
        DecodeProtectedText(present ? pt::kMiniPackageRefused : pt::kMiniPackageMissing));
    host_.Print(mtWaringin, message);
    TLogger::AddLog(message + " (" + package.string() + ")", llWarning);
}

bool TGameLauncher::StartClient(const std::string& clientFileName) {
    // The bound port the service reports, else 10555.
    const std::uint16_t port = service_ != nullptr ? service_->ListenPort() : kDefaultListenPort;
    // MiniMode runs here, so its warning appears during the start; the block is then enciphered
    // into command-line text by LaunchBlockText.
    const TLaunchBlockBytes block =
        BuildLaunchBlock(LaunchBlockFieldsFor(state_, MiniMode(), port));
    // The same delimited folder serves as the program's prefix and as the working directory.
    const std::string gameDir = WithFolderDelimiter(state_.GameDir);
    const std::string program = gameDir + clientFileName;
    // Empty for a native executable; otherwise the runner is read from the settings file anew at
    // each start and chosen against the operator's.
    const std::string runner =
        platform::IsNativeExecutable(program)
            ? std::string()
            : ChooseClientRunner(ReadClientRunner(settingsFile_), state_.ClientRunner);
    const auto started = platform::StartProcess(
        ClientCommand(gameDir, clientFileName, LaunchBlockText(block), runner), gameDir);
    // A negative pid means the start failed; started.error is an errno value, explained through
    // strerror, and the runner is named when one was used.
    if (started.pid < 0) {
        const std::string reason = std::to_string(started.error) + " (" +
                                   std::strerror(started.error) +
                                   (runner.empty() ? ")" : ", runner " + runner + ")");
        TLogger::AddLog("cannot start the game client " + program + ": " + reason, llError);
        host_.Print(mtError,
                    DecodeProtectedText(protected_text::kClientStartFailed) + "Error:" + reason);
        return false;
    }
    state_.ClientProcesses.push_back(std::to_string(started.pid));
    // True when this client fills the last slot, e.g. the third client with MaxClients 3.
    host_.ClientStarted(state_.ClientProcesses.size() >= state_.MaxClients);
    return true;
}

}  // namespace torvane
