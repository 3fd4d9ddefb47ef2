// Public. Everything the running launcher assembles around its controller: the micro-client
// service, the server list with the login connection and account dialogs, the game launch
// and settings dialog, and the start-up check's update flow. Main thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "launcher/core/LauncherConfig.h"
#include "launcher/app/UpdateFlowHost.h"
#include "launcher/core/launch/MiniResService.h"
#include "launcher/app/wiring/launch/GameLaunchWiring.h"
#include "launcher/microclient/uMiniResDownloader.h"
#include "launcher/app/wiring/serverlist/ServerListServices.h"
#include "launcher/update/FileDownManager.h"

namespace torvane {

class TuClientApp;
struct TMainFormBindings;

// The micro-client manager as the server selection sees it.
class TMiniClientPackage final : public IMiniClientPackage {
public:
    explicit TMiniClientPackage(TDownLoaderManager& manager) : manager_(manager) {}
    void SetPassword(const std::string& password) override { manager_.m_Password = password; }
    void SetResSite(const std::string& resSite) override { manager_.SetResSite(resSite); }
    void LoadResVerPackFromStream(const std::vector<std::uint8_t>& stream) override {
        manager_.LoadResVerPackFromStream(stream);
    }

private:
    TDownLoaderManager& manager_;
};

class TLauncherServices {
public:
    struct TOptions {
        // The launcher whose configuration record and embedded files are used; empty: the
        // running program (whose record must be readable, or the launcher ends).
        std::filesystem::path launcherPath;
        IAccountPrompts* prompts = nullptr;  // the real message boxes when none
    };

    // Binds the controller's hooks. controller must outlive this object.
    TLauncherServices(TuClientApp& controller, TOptions options);
    explicit TLauncherServices(TuClientApp& controller)
        : TLauncherServices(controller, TOptions{}) {}
    // Tells connected game clients that the launcher closes, stops the update flow (a running
    // download ends at once), then the rest in reverse order.
    ~TLauncherServices();

    // Sets the tree's and combo box's handlers; call before the skin is loaded.
    void Bind(TMainFormBindings& bindings);

    TServerListServices& ServerList() { return serverList_; }

    TDownLoaderManager resManager;

private:
    TServerListServices::TOptions ServerListOptions();
    TLauncherConfig ReadConfig() const;
    std::filesystem::path LauncherPath() const;
    void StartUpdateFlow();

    TuClientApp& controller_;
    TOptions options_;
    TMiniClientPackage package_;
    TMiniResServiceOf<TDownLoaderManager> service_;
    TGameLaunchWiring launch_;  // before the server list, whose check reads the settings
    TServerListServices serverList_;
    TFileDownManager fileDownManager_;
    TAppUpdateFlowHost updateHost_;
    std::unique_ptr<TUpdateFlow> updateFlow_;
};

}  // namespace torvane
