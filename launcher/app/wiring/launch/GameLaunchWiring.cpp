/*
 * Connects the game launcher and the settings dialog to the controller. The constructor builds a
 * launch host over the controller, hands it to the launcher, and stores lambdas in the
 * controller's startGame and showSettings hooks that call back into this object. The settings
 * dialog works on the launcher state; the settings file is written only on OK, and onSettingsSaved
 * runs only when that write succeeds.
 */
#include "launcher/app/wiring/launch/GameLaunchWiring.h"

#include "launcher/app/ClientApp.h"
#include "launcher/app/GameFolder.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/settings/GameSetting.h"
#include "launcher/serverlist/settings/ScreenModes.h"
#include "launcher/ui/MessageBoxes.h"

namespace torvane {

TControllerLaunchHost::TControllerLaunchHost(TuClientApp& controller) : controller_(controller) {
    errorBox = [](const QString& caption, const QString& text) {
        ShowMessageBox(QMessageBox::Critical, caption, text);
    };
}

void TControllerLaunchHost::Print(TMessageType type, const std::string& message) {
    controller_.Print(type, message);
}

void TControllerLaunchHost::ShowTooManyClients(const std::string& caption,
                                               const std::string& text) {
    errorBox(QString::fromStdString(caption), QString::fromStdString(text));
}

void TControllerLaunchHost::ClientStarted(bool limitReached) {
    QWidget* window = controller_.MainForm();
    // Without a main window there is nothing to step aside.
    if (window == nullptr) return;
    // At the client limit the window is hidden entirely; otherwise it is only minimized.
    if (limitReached) {
        window->hide();
    } else {
        window->showMinimized();
    }
}

// Members are initialised in declaration order: host_ exists before launcher_ takes it, and
// launcher_ is built from the parameter because settingsFile is moved into settingsFile_ only
// afterwards.
TGameLaunchWiring::TGameLaunchWiring(TuClientApp& controller, TLauncherState& state,
                                     IMiniResService* service, std::filesystem::path settingsFile)
    : controller_(controller),
      state_(state),
      host_(controller),
      launcher_(state, host_, service, settingsFile),
      settingsFile_(std::move(settingsFile)) {
    displayModes = ScreenDisplayModeTexts;
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    // Both hooks capture this, so this object must not be destroyed while the controller can still
    // call them.
    controller.hooks.startGame = [this] { launcher_.StartGame(); };
    controller.hooks.showSettings = [this] { ShowSettings(); };
}

void TGameLaunchWiring::ShowSettings() {
    TFrmSetting dialog(state_, displayModes(), controller_.MainForm());
    dialog.onChangeGameFolder = [this] { ChangeGameFolder(&controller_); };
    dialog.LoadConfig();
    controller_.PlaceDialog(dialog);
    // On cancel nothing is written and onSettingsSaved does not run.
    if (!runDialog(dialog)) return;
    if (SaveClientSettings() && onSettingsSaved) onSettingsSaved();
}

bool TGameLaunchWiring::SaveClientSettings() {
    try {
        torvane::SaveClientSettings(state_, settingsFile_);
        return true;
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("client settings: ") + error.what(), llError);
        controller_.Print(mtError, error.what());
        return false;
    }
}

// A settings file that cannot be read is only logged as a warning; the caller carries on.
void TGameLaunchWiring::LoadClientSettings() {
    try {
        torvane::LoadClientSettings(state_, settingsFile_, displayModes());
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("client settings: ") + error.what(), llWarning);
    }
}

}  // namespace torvane
