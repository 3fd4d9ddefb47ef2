#include "launcher/app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/MD5.h"
#include "platform/Paths.h"

namespace torvane {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 3000;

// A title may hold any character; "/" and "%" are escaped so the name stays one file name.
std::string FileNameOf(const std::string& name) {
    std::string file;
    for (char c : name) {
        if (c == '/' || c == '%') {
            static const char kHex[] = "0123456789ABCDEF";
            file += '%';
            file += kHex[(c >> 4) & 0xF];
            file += kHex[c & 0xF];
        } else {
            file += c;
        }
    }
    return file;
}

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
    : name_(FileNameOf(InstanceName(title))), folder_(std::move(folder)) {}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
    if (lock_ >= 0) close(lock_);
}

std::filesystem::path TSingleInstance::LockFile() const {
    return folder_ / (name_ + ".lock");
}

// A socket path has room for only 107 bytes, and a title of 100 ANSI characters takes up to
// 200 in UTF-8: the socket is named by a digest of the instance name.
std::string TSingleInstance::SocketPath() const {
    const std::string digest =
        MD5Text({reinterpret_cast<const std::uint8_t*>(name_.data()), name_.size()});
    return (folder_ / ("torvane-" + digest + ".sock")).string();
}

bool TSingleInstance::Acquire() {
    problem_.clear();
    int fd = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = "cannot open " + LockFile().string() + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            problem_ = "cannot lock " + LockFile().string() + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    lock_ = fd;
    return true;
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
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath()));
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kRaiseRequest);
    bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace torvane
