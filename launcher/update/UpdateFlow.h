// Public. The update flow at start-up: server information, self-update, embedded files,
// on-demand register, system files, then background files. It runs on a thread of its own
// so the window stays responsive; it reaches the controller and the window only through
// IUpdateFlowHost, whose calls all come from that thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "launcher/serverlist/ServerInfo.h"
#include "launcher/ui/CliTypes.h"
#include "launcher/update/FileDownManager.h"
#include "launcher/update/SelfUpdateScript.h"

namespace torvane {

// What the flow asks of the application controller and its main window. Called from the
// flow's thread: the controller hands window work over to its GUI thread.
class IUpdateFlowHost {
public:
    virtual ~IUpdateFlowHost() = default;
    // Fetches and loads the server information; false when that failed.
    virtual bool CheckServerInfo() = 0;
    // The status output (TuClientApp.Print).
    virtual void Print(TMessageType type, const std::string& message) = 0;
    // Every overall bar: minimum 0, maximum `maximum`, position 0.
    virtual void ResetOverallBars(std::int64_t maximum) = 0;
    // Every overall bar one step on.
    virtual void StepOverallBars() = 0;
    // Every current bar: minimum 0, maximum `maximum`, and position `position` unless -1.
    virtual void SetCurrentBars(std::int64_t maximum, std::int64_t position) = 0;
    // Every current bar to its maximum.
    virtual void FillCurrentBars() = 0;
    // The self-update script runs: end the application.
    virtual void Terminate() = 0;
    // A desktop shortcut to `launcher`, named with the application title.
    virtual void CreateDesktopShortcut(const std::filesystem::path& launcher) = 0;
    // The speed monitor to its working state.
    virtual void StartSpeedMonitor() = 0;
    // The version check has ended (FAtCheckVer false).
    virtual void CheckVerEnded() = 0;
};

struct TUpdateFlowState {
    // Not owned. The controller leaves them alone while the flow runs.
    TServerInfo* ServerInfo = nullptr;
    TFileDownManager* FileDownManager = nullptr;
    std::string GameDir;                 // the game folder
    std::string ResourceDir;             // the client's resource folder, relative to GameDir
    std::filesystem::path LauncherPath;  // the running launcher's executable
    // The resource folder once the server information is loaded (which may change it);
    // ResourceDir stays as given when empty.
    std::function<std::string()> CurrentResourceDir;
    // Writes and starts the self-update script.
    std::function<void(const TSelfUpdateScript&)> RunScript = [](const TSelfUpdateScript& s) {
        WriteSelfUpdateScript(s);
    };
};

class TUpdateFlow {
public:
    TUpdateFlow(IUpdateFlowHost& host, TUpdateFlowState state);
    // Waits for the run to end; AbortDownloads() first makes a running download end at once.
    ~TUpdateFlow();
    TUpdateFlow(const TUpdateFlow&) = delete;
    TUpdateFlow& operator=(const TUpdateFlow&) = delete;

    // Runs CheckVerTimer on the flow's thread. REQUIRES: called once.
    void Start();
    // Waits until the run started by Start has ended.
    void Wait();

    // The steps, each run on the calling thread.
    void CheckVerTimer();
    // True when a new launcher was downloaded, checked against LoginVerMD5, and the
    // self-update script was started; the caller then ends the application.
    bool UpdateMySelf();
    void ReleaseLauncherEmbeddedFiles();
    void UpdateSysFiles();
    void UpdateBgFiles();

private:
    void UpdateFiles(TutDownType type, std::int64_t count);
    void RegisterOnDemandFiles();

    IUpdateFlowHost& FHost;
    TUpdateFlowState FState;
    std::thread FThread;
};

}  // namespace torvane
