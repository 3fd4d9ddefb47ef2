// Public. One launcher per title: the instance name "_Q7_LOGIN_<title>" names the instance
// lock (a lock file in the user's runtime folder, a mutex on Windows). A second start brings the
// running launcher's windows to the front: on Windows by showing its instance window (the class
// every launcher shares), elsewhere by a request on the local socket named after the instance.
// Main thread only; the raise request arrives through the Qt event loop.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {
class InstanceLock;
class InstanceWindow;
}  // namespace platform

namespace torvane {

std::string InstanceName(const std::string& title);
// The folder of the lock file and the socket: $XDG_RUNTIME_DIR, else the user's temporary folder.
std::filesystem::path InstanceFolder();

class TSingleInstance : public QObject {
public:
    explicit TSingleInstance(std::string title, std::filesystem::path folder = InstanceFolder());
    ~TSingleInstance() override;

    // Takes the lock. False when another holder has it, or when the lock cannot be opened or
    // taken at all: then Problem() says why.
    bool Acquire();
    // Why the last Acquire failed other than by another holder; empty otherwise.
    const std::string& Problem() const { return problem_; }
    // REQUIRES: Acquire succeeded. Listens for raise requests (instance window and socket) and
    // calls `raise` for each.
    bool Listen(std::function<void()> raise);
    // Asks the running launchers to raise their windows. False when none answers.
    bool ActivateRunningInstance() const;
    // Where the instance holding the lock listens.
    std::string SocketPath() const;

private:
    std::string name_;
    std::filesystem::path folder_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::string problem_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<platform::InstanceWindow> window_;
};

}  // namespace torvane
