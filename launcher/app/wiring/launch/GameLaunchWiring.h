// Public. Binds the game launch and the settings dialog to the application controller: the
// start button's StartGame and the settings button's ShowSettings. Main thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "launcher/core/launch/GameLauncher.h"

namespace torvane {

class TuClientApp;

// The controller's side of a launch: its status output, the refusal box and its main window,
// which steps aside while clients run (the client watch brings it back).
class TControllerLaunchHost final : public ILaunchHost {
public:
    explicit TControllerLaunchHost(TuClientApp& controller);
    void Print(TMessageType type, const std::string& message) override;
    void ShowTooManyClients(const std::string& caption, const std::string& text) override;
    void ClientStarted(bool limitReached) override;

    // Shows the refusal; by default an error message box.
    std::function<void(const QString& caption, const QString& text)> errorBox;

private:
    TuClientApp& controller_;
};

class TGameLaunchWiring {
public:
    // Sets the controller's startGame and showSettings hooks; `service` may be null. The
    // wiring must outlive the controller's use of those hooks.
    TGameLaunchWiring(TuClientApp& controller, TLauncherState& state, IMiniResService* service,
                      std::filesystem::path settingsFile);

    TControllerLaunchHost& Host() { return host_; }
    // The modes the dialog offers and the settings file is checked against.
    std::function<std::vector<std::string>()> displayModes;
    // Runs the dialog; by default modally. Returns true for OK.
    std::function<bool(QDialog& dialog)> runDialog;

    // Runs after the client settings were saved from the dialog, e.g. to show them on the
    // main window too.
    std::function<void()> onSettingsSaved;

    // The settings button: the dialog centred over the main window, the settings file saved
    // on OK.
    void ShowSettings();
    // Writes the launcher state's client settings to the settings file: the one record of
    // them that the dialog, the main window and the launch all go by. A failure is logged
    // and printed; returns whether the file was written.
    bool SaveClientSettings();
    // The server-list check's reading of the settings file.
    void LoadClientSettings();

private:
    TuClientApp& controller_;
    TLauncherState& state_;
    TControllerLaunchHost host_;
    TGameLauncher launcher_;
    std::filesystem::path settingsFile_;
};

}  // namespace torvane
