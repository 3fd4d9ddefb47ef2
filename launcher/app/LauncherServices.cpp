#include "launcher/app/LauncherServices.h"

#include "launcher/app/ClientApp.h"
#include "launcher/app/KernelMonitor.h"
#include "launcher/app/wiring/serverlist/ServerListWindow.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/DisplayModeList.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/ui/MainForm.h"
#include "launcher/update/HttpClient.h"
#include "platform/Paths.h"

namespace torvane {

TLauncherServices::TLauncherServices(TuClientApp& controller, TOptions options)
    : controller_(controller),
      options_(std::move(options)),
      package_(resManager),
      service_(resManager),
      launch_(controller, LauncherState(), &service_,
              PlayerSettingsFile(ReadConfig().Title.Utf8())),
      serverList_(controller, LauncherState(), package_, ServerListOptions()),
      updateHost_(controller, [this] { return serverList_.retrieval.CheckServerInfo(); }) {
    resManager.m_GameDir = LauncherState().GameDir;
    LauncherState().ClientRunner = ReadConfig().ClientRunner.Utf8();
    serverList_.BindHooks();
    launch_.onSettingsSaved = [this] {
        if (TMainForm* form = controller_.MainForm()) ShowClientSettings(*form, LauncherState());
    };
    controller_.hooks.startupCheck = [this] { StartUpdateFlow(); };
    controller_.hooks.relayToClients = [this](const std::string& report) {
        resManager.BoardCastIdent(KERNEL_MONITOR_SPEED_ABNORMAL, report);
    };
}

TLauncherServices::~TLauncherServices() {
    resManager.BoardCastIdent(MINI_LAUNCHER_CLOSE);
    updateHost_.Close();
    AbortDownloads();
    updateFlow_.reset();
    controller_.hooks = {};
}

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
    // The main window's boxes change the saved client settings, as the dialog does.
    bindings.fplOnChange = controller_.Reporting([this](int index) {
        const auto table = ResolutionTable();
        if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return;
        FPLOnChange(LauncherState(), table[static_cast<std::size_t>(index)].text);
        launch_.SaveClientSettings();
    });
    bindings.winCheckboxOnClick = controller_.Reporting([this](bool checked) {
        WinCheckboxOnClick(LauncherState(), checked);
        launch_.SaveClientSettings();
    });
}

void TLauncherServices::StartUpdateFlow() {
    TUpdateFlowState state;
    state.ServerInfo = &controller_.ServerInfo();
    state.FileDownManager = &fileDownManager_;
    state.GameDir = LauncherState().GameDir;
    state.ResourceDir = LauncherState().ResourceDir;
    state.LauncherPath = LauncherPath();
    state.CurrentResourceDir = [this] { return updateHost_.ResourceDir(); };
    updateFlow_ = std::make_unique<TUpdateFlow>(updateHost_, std::move(state));
    updateFlow_->Start();
}

}  // namespace torvane
