// Public. The start button's work (StartGame): micro-client service on first use, the client
// and its support files released into the game folder, the launch block enciphered onto the
// client's command line, the client started and remembered by process id, at most MaxClients
// at once. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/LaunchBlock.h"
#include "launcher/core/launch/MiniResService.h"
#include "launcher/ui/CliTypes.h"

namespace torvane {

// What the launch needs of the controller and its windows.
class ILaunchHost {
public:
    virtual ~ILaunchHost() = default;
    virtual void Print(TMessageType type, const std::string& message) = 0;
    // The refusal when MaxClients clients run already (an error message box).
    virtual void ShowTooManyClients(const std::string& caption, const std::string& text) = 0;
    // A client has started: the launcher gets out of the way; with `limitReached` its main
    // window is hidden until a client ends.
    virtual void ClientStarted(bool limitReached) = 0;
};

inline constexpr std::string_view kChannelFailed = "无法建立与客户端通信的信道！启动失败。";
inline constexpr int kDownloadWorkers = 12;
inline constexpr int kImportantDownloadWorkers = 4;

// The launch block for the launcher state; `miniMode` and the service's `listenPort` as the
// launch settles them.
TLaunchBlockFields LaunchBlockFieldsFor(const TLauncherState& state, bool miniMode,
                                        std::uint16_t listenPort);

class TGameLauncher {
public:
    // `service` may be null (no micro-client service: never micro-client mode). A client the
    // system cannot start itself runs through the player's runner, read from `settingsFile` at
    // every start, else the operator's (state.ClientRunner), else "wine".
    TGameLauncher(TLauncherState& state, ILaunchHost& host, IMiniResService* service,
                  std::filesystem::path settingsFile);

    // Returns true when a client was started; every failure is reported through the host and
    // leaves no process and no entry behind.
    bool StartGame();

private:
    void PrepareService();
    bool ReleaseClient(const std::string& clientFileName);
    // Micro-client mode for the selected server; when it is offered but its version package
    // cannot be used, says why in the status line and the log.
    bool MiniMode();
    void ReportMiniModeOff(const std::filesystem::path& package);
    bool StartClient(const std::string& clientFileName);

    TLauncherState& state_;
    ILaunchHost& host_;
    IMiniResService* service_;
    std::filesystem::path settingsFile_;
};

}  // namespace torvane
