// Public. The launcher-wide state of unit uLogin: one instance per process, read and written
// by the start-up, the server selection, the game launch and the settings. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {

struct TLauncherState {
    std::string GameDir;  // game folder, ending in "/"
    std::string ResourceDir;
    std::string ClientFileName = "Client.dat";
    bool Relocated = false;
    bool WindowFlag = false;
    bool VSync = true;
    bool Accel3D = true;
    bool HighQuality = false;
    int ScreenWidth = 1024;
    int ScreenHeight = 768;
    std::uint8_t ResolutionIndex = 1;
    std::uint8_t MaxClients = 3;
    std::uint8_t ClientOption = 0;
    // The operator's runner of a client this system cannot start itself (record ClientRunner).
    std::string ClientRunner;
    std::string HomePageUrl, PayPageUrl, ContactPageUrl, NewsPageUrl;
    std::string ServerListUrl;
    std::string ClientConfigUrl, PakListUrl;
    std::string SelServerName, SelServerIP;
    int SelServerPort = 0;
    std::string SelServerKey;  // ANSI
    bool SelMiniFlag = false;
    std::string SelMiniUrl, SelMiniPwd;
    std::string ShieldInfo;
    void* ShieldDllHandle = nullptr;
    std::string UnrarDllPath;
    std::string SecurityFilePath;
    // Process numbers of the running game clients, as decimal texts.
    std::vector<std::string> ClientProcesses;
};

TLauncherState& LauncherState();

}  // namespace torvane
