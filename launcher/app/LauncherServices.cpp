/*
 * Builds the launcher's services around the controller and connects them through the controller's
 * hooks. The constructor points the resource manager at the game folder and lets the server list
 * bind its hooks. It also makes the start-up check start the update flow and sends speed-monitor
 * reports to the game clients as KERNEL_MONITOR_SPEED_ABNORMAL notices. The destructor undoes this
 * in turn: it announces the close, closes the update host, aborts downloads, drops the flow and
 * clears the hooks.
 */
#include "launcher/app/LauncherServices.h"

#include "launcher/app/ClientApp.h"
#include "launcher/app/KernelMonitor.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "launcher/update/HttpClient.h"
#include "platform/Paths.h"

namespace torvane {

// Members are built in declaration order. resManager is declared in the public part, ahead of the
// private members, so package_ and service_ can take it; options_ precedes launch_, whose settings
// file name comes through ReadConfig().
TLauncherServices::TLauncherServices(TuClientApp& controller, TOptions options)
    : controller_(controller),
      options_(std::move(options)),
      package_(resManager),
      service_(resManager),
      launch_(controller, LauncherState(), &service_,
              PlayerSettingsFile(ReadConfig().Title.Utf8())),
      serverList_(controller, LauncherState(), package_, ServerListOptions()),
      updateHost_(controller, [this] { return serverList_.retrieval.CheckServerInfo(); }) {
    // The manager takes the value GameDir has at this moment; a later change of GameDir does not
    // reach it here.
    resManager.m_GameDir = LauncherState().GameDir;
    LauncherState().ClientRunner = ReadConfig().ClientRunner.Utf8();
    serverList_.BindHooks();
    // Each run of the check builds a new flow in StartUpdateFlow and replaces any earlier one.
    controller_.hooks.startupCheck = [this] { StartUpdateFlow(); };
    controller_.hooks.relayToClients = [this](const std::string& report) {
        resManager.BoardCastIdent(KERNEL_MONITOR_SPEED_ABNORMAL, report);
    };
}

TLauncherServices::~TLauncherServices() {
    // The close notice goes first, before the update host and downloads are stopped.
    resManager.BoardCastIdent(MINI_LAUNCHER_CLOSE);
    updateHost_.Close();
    AbortDownloads();
    updateFlow_.reset();
    // The hooks capture this, so they are cleared here, before the members they call are
    // destroyed.
    controller_.hooks = {};
}

// With no launcher path, the running program's record is read and the launcher ends when it cannot
// be read; with a path, the record comes from that file.
TLauncherConfig TLauncherServices::ReadConfig() const {
    return options_.launcherPath.empty() ? ReadLauncherConfigOrTerminate()
                                         : ReadLauncherConfigFrom(options_.launcherPath);
}

std::filesystem::path TLauncherServices::LauncherPath() const {
    return options_.launcherPath.empty() ? platform::ExecutablePath() : options_.launcherPath;
}

TServerListServices::TOptions TLauncherServices::ServerListOptions() {
    TServerListServices::TOptions options;
    options.prompts = options_.prompts;
    if (!options_.launcherPath.empty()) {
        // Only a given launcher path sets its own config reader and a data folder beside that
        // file; otherwise these retrieval options stay as constructed.
        options.retrieval.readConfig = [this] { return ReadConfig(); };
        options.retrieval.dataDir = options_.launcherPath.parent_path() / "data";
    }
    options.hooks.readClientSettings = [this] { launch_.LoadClientSettings(); };
    options.hooks.loadPakPasswordList = [](const std::vector<std::string>& lines,
                                           const std::string& resourceDir) {
        LoadPakPasswordList(lines, resourceDir);
    };
    return options;
}

void TLauncherServices::Bind(TMainFormBindings& bindings) {
    serverList_.Bind(bindings);
    // The int argument is ignored: every TuFplCombobox on the main form passes its current text to
    // FPLOnChange, and nothing happens when there is no form.
    bindings.fplOnChange = [this](int) {
        if (TMainForm* form = controller_.MainForm()) {
            for (TuFplCombobox* box : form->findChildren<TuFplCombobox*>())
                FPLOnChange(LauncherState(), box->currentText().toStdString());
        }
    };
    bindings.winCheckboxOnClick = [](bool checked) {
        WinCheckboxOnClick(LauncherState(), checked);
    };
}

void TLauncherServices::StartUpdateFlow() {
    // The state holds pointers to the controller's server information and to this object's
    // download manager, so the flow must not outlive either; the destructor resets it first.
    TUpdateFlowState state;
    state.ServerInfo = &controller_.ServerInfo();
    state.FileDownManager = &fileDownManager_;
    state.GameDir = LauncherState().GameDir;
    state.ResourceDir = LauncherState().ResourceDir;
    state.LauncherPath = LauncherPath();
    // Asked on each call, so the flow sees the host's resource folder as it is then, not as it was
    // at start.
    state.CurrentResourceDir = [this] { return updateHost_.ResourceDir(); };
    updateFlow_ = std::make_unique<TUpdateFlow>(updateHost_, std::move(state));
    updateFlow_->Start();
}

}  // namespace torvane
