// Public. The controller seen from the update flow's thread. Status and progress reach the
// main window by posting to the GUI thread; CheckServerInfo waits for the GUI thread's
// answer unless the launcher is closing. Every function is safe from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "launcher/update/UpdateFlow.h"

namespace torvane {

class TuClientApp;

class TAppUpdateFlowHost final : public IUpdateFlowHost {
public:
    // checkServerInfo runs on the GUI thread. app must outlive the host.
    TAppUpdateFlowHost(TuClientApp& app, std::function<bool()> checkServerInfo);

    // The launcher is closing: a waiting CheckServerInfo gives up and answers false.
    void Close() { closing_ = true; }
    // The resource folder as the last server-information check left it.
    std::string ResourceDir() const;

    bool CheckServerInfo() override;
    void Print(TMessageType type, const std::string& message) override;
    void ResetOverallBars(std::int64_t maximum) override;
    void StepOverallBars() override;
    void SetCurrentBars(std::int64_t maximum, std::int64_t position) override;
    void FillCurrentBars() override;
    void Terminate() override;
    void CreateDesktopShortcut(const std::filesystem::path& launcher) override;
    void StartSpeedMonitor() override;
    void CheckVerEnded() override;

private:
    void Post(std::function<void()> work);

    TuClientApp& app_;
    std::function<bool()> checkServerInfo_;
    std::atomic<bool> closing_{false};
    mutable std::mutex resourceDirLock_;
    std::string resourceDir_;
};

}  // namespace torvane
