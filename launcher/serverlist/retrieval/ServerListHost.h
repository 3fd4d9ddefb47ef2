// Public. What the server-list retrieval and the server selection need of the controller
// and of the launcher-wide state; the controller implements it. GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/ui/CliTypes.h"

namespace torvane {

// The launcher-wide values a remote list starts from, copied from the configuration record.
struct TRecordDefaults {
    std::string ClientFileName;
    std::string ResourceDir;
    std::uint8_t ClientOption = 0;
    bool Accel3D = true;
    bool WindowFlag = false;
    bool VSync = true;
    std::uint8_t MaxClients = 3;
    std::string HomePageUrl, PayPageUrl, ContactPageUrl, NewsPageUrl;
    std::uint8_t ResolutionIndex = 1;
};

// The addresses a successful remote list sets.
struct TListAddresses {
    std::string ServerListUrl, ClientConfigUrl, PakListUrl;
};

// The chosen server, as the game launch reads it.
struct TSelectedServer {
    std::string SelServerName;
    std::string SelServerKey;  // ANSI
    std::string SelServerIP;
    std::int32_t SelServerPort = 0;
    bool SelMiniFlag = false;
    std::string SelMiniUrl;
    std::string SelMiniPwd;
};

class IServerListHost {
public:
    virtual ~IServerListHost() = default;

    // TuClientApp.Print and EnableAccountButtons.
    virtual void Print(TMessageType type, const std::string& message) = 0;
    virtual void EnableAccountButtons(bool enabled) = 0;

    // Launcher-wide state (texts UTF-8).
    virtual std::filesystem::path GameDir() const = 0;
    virtual std::string ResourceDir() const = 0;
    virtual void SetResourceDir(const std::string& resourceDir) = 0;
    virtual void SetRecordDefaults(const TRecordDefaults& defaults) = 0;
    virtual std::string ServerListUrl() const = 0;
    virtual void SetListAddresses(const TListAddresses& addresses) = 0;
    virtual void SetShieldInfo(const std::string& shieldInfo) = 0;
    virtual void SetSecurityFilePath(const std::filesystem::path& path) = 0;
    virtual void SetSelectedServer(const TSelectedServer& selection) = 0;

    // The forwarding library: write it out when a probe load fails; start it.
    virtual void ProbeShield() = 0;
    virtual void StartShield() = 0;
    // Reads the client settings file into the launcher-wide state.
    virtual void ReadClientSettings() = 0;
    // Writes the server list and the launcher-wide state into the window's controls
    // (BuildServerTree gives the tree's grouping).
    virtual void ApplyServerInfo() = 0;
    // Hands the PAK password list to the image libraries.
    virtual void LoadPakPasswordList(const std::vector<std::string>& lines,
                                     const std::string& resourceDir) = 0;
};

}  // namespace torvane
