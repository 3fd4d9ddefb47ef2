// Public. The controller and the launcher-wide state seen as the server list's and the
// login connection's host. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launcher/account/connection/LoginConnection.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"

namespace torvane {

class TServerItem;
class TuClientApp;
struct TLauncherState;

class TAppServerListHost : public IServerListHost, public ILoginStatus {
public:
    // What other parts of the launcher provide; an empty one does nothing.
    struct THooks {
        std::function<void()> readClientSettings;  // the client settings file
        std::function<void(const std::vector<std::string>&, const std::string&)>
            loadPakPasswordList;  // the image libraries' PAK passwords
    };

    // app and state must outlive the host.
    TAppServerListHost(TuClientApp& app, TLauncherState& state, THooks hooks = {});

    void Print(TMessageType type, const std::string& message) override;
    void EnableAccountButtons(bool enabled) override;
    std::filesystem::path GameDir() const override;
    std::string ResourceDir() const override;
    void SetResourceDir(const std::string& resourceDir) override;
    void SetRecordDefaults(const TRecordDefaults& defaults) override;
    std::string ServerListUrl() const override;
    void SetListAddresses(const TListAddresses& addresses) override;
    void SetShieldInfo(const std::string& shieldInfo) override;
    void SetSecurityFilePath(const std::filesystem::path& path) override;
    void SetSelectedServer(const TSelectedServer& selection) override;
    void ProbeShield() override;
    void StartShield() override;
    void ReadClientSettings() override;
    void ApplyServerInfo() override;
    void LoadPakPasswordList(const std::vector<std::string>& lines,
                             const std::string& resourceDir) override;

    // The server the player just picked in the tree or the server box (nullptr: none); it
    // becomes the chosen server once the selection stores it in the launcher state.
    void NoteChoice(const TServerItem* server);
    // The window shows the chosen server: the one the launcher state holds and a launch
    // starts. A list reload keeps it while it is listed and clears it (state, connection and
    // window) when it is gone.
    void ShowChoice();

private:
    void ForgetChoice();

    TuClientApp& app_;
    TLauncherState& state_;
    THooks hooks_;
    std::string picked_;  // identity of the server last picked
    std::string chosen_;  // identity of the server in the launcher state; empty: none
    // The client settings have been read, or the operator's default resolution applied:
    // reloads of the list leave the resolution alone from then on.
    bool resolutionSettled_ = false;
};

}  // namespace torvane
