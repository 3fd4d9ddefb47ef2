#include "launcher/app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <cstdlib>

#include "common/MD5.h"
#include "platform/Paths.h"
#include "platform/chores/InstanceLock.h"

namespace torvane {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 3000;

}  // namespace

std::string InstanceName(const std::string& title) {
    return "_Q7_LOGIN_" + title;
}

std::filesystem::path InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime)) {
        return runtime;
    }
    return platform::UserTempDir();
}

TSingleInstance::TSingleInstance(std::string title, std::filesystem::path folder)
    : name_(InstanceName(title)),
      folder_(std::move(folder)),
      lock_(std::make_unique<platform::InstanceLock>(name_, folder_)) {}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
}

// A socket path has room for only 107 bytes, and a title of 100 ANSI characters takes up to
// 200 in UTF-8: the socket is named by a digest of the instance name. Windows names a pipe
// after the path, where forward slashes are allowed and backslashes are not.
std::string TSingleInstance::SocketPath() const {
    const std::string digest =
        MD5Text({reinterpret_cast<const std::uint8_t*>(name_.data()), name_.size()});
    return (folder_ / ("torvane-" + digest + ".sock")).generic_string();
}

bool TSingleInstance::Acquire() {
    problem_.clear();
    const auto outcome = lock_->Acquire();
    if (outcome == platform::InstanceLock::Outcome::Failed) problem_ = lock_->Problem();
    return outcome == platform::InstanceLock::Outcome::Acquired;
}

bool TSingleInstance::Listen(std::function<void()> raise) {
    server_ = std::make_unique<QLocalServer>();
    // Holding the lock, any socket file left is a dead instance's.
    QLocalServer::removeServer(QString::fromStdString(SocketPath()));
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this, raise] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, raise] {
                if (peer->canReadLine() && peer->readLine() == kRaiseRequest) raise();
                peer->disconnectFromServer();
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return server_->listen(QString::fromStdString(SocketPath()));
}

bool TSingleInstance::ActivateRunningInstance() const {
    platform::AllowOtherProcessToTakeForeground();
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath()));
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kRaiseRequest);
    bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace torvane
