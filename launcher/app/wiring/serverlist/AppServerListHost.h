// Public. The controller and the launcher-wide state seen as the server list's and the
// login connection's host. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launcher/account/connection/LoginConnection.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"

namespace torvane {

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

private:
    TuClientApp& app_;
    TLauncherState& state_;
    THooks hooks_;
};

}  // namespace torvane
