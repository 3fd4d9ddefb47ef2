// Public. One launcher per title: the instance name "_Q7_LOGIN_<title>" names a lock file in
// the user's runtime folder; the running instance listens on a local socket beside it, and a
// second start asks it over that socket to bring its windows to the front. Main thread only;
// the raise request arrives through the Qt event loop.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace torvane {

std::string InstanceName(const std::string& title);
// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else the user's temporary folder.
std::filesystem::path InstanceFolder();

class TSingleInstance : public QObject {
public:
    explicit TSingleInstance(std::string title, std::filesystem::path folder = InstanceFolder());
    ~TSingleInstance() override;

    // Takes the lock. False when another process holds it, or when the lock file cannot be
    // opened or locked at all: then Problem() says why.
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
    std::filesystem::path LockFile() const;

    std::string name_;
    std::filesystem::path folder_;
    int lock_ = -1;
    std::string problem_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace torvane
