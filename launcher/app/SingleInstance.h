// Public. One launcher per title: the instance name "_Q7_LOGIN_<title>" names the instance
// lock (a lock file in the user's runtime folder, a mutex on Windows); the running instance
// listens on a local socket named after it (a named pipe on Windows), and a second start asks it
// over that socket to bring its windows to the front. Main thread only;
// the raise request arrives through the Qt event loop.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {
class InstanceLock;
}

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
    // REQUIRES: Acquire succeeded. Listens for raise requests and calls `raise` for each.
    bool Listen(std::function<void()> raise);
    // Asks the instance holding the lock to raise its windows. False when none answers.
    bool ActivateRunningInstance() const;
    // Where the instance holding the lock listens.
    std::string SocketPath() const;

private:
    std::string name_;
    std::filesystem::path folder_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::string problem_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace torvane
