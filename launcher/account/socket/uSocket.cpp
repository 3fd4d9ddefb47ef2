/*
 * Implements non-blocking TCP connections driven by Qt socket notifiers. TuSocketConnection owns a
 * descriptor plus a read notifier and a write notifier, whose signals run HandleReadable and
 * HandleWritable on the thread of context_. SendText writes at once while nothing is queued, else
 * appends to pending_ under mutex_ and posts a request to enable the write notifier. A failure
 * runs OnError, then Close releases the socket, runs OnDisconnect if connected, and calls Closed.
 * For accepted connections, Closed hands the object to the server's closed_ list, which is emptied
 * on a later loop turn.
 */
#include "launcher/account/socket/uSocket.h"

#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <stdexcept>
#include <system_error>

#include "platform/Socket.h"

namespace torvane {

namespace {

using platform::SocketHandle;

// Starts at 1 and is advanced atomically, so connections built on different threads still get
// distinct ids.
std::atomic<std::uint64_t> g_nextConnectionId{1};

SocketHandle Handle(std::intptr_t fd) {
    return static_cast<SocketHandle>(fd);
}

constexpr std::size_t kReadChunk = 64 * 1024;
// One read event takes at most this much, so a flooding peer cannot starve the others.
constexpr std::size_t kMaxReadPerEvent = 1u << 20;

// inet_pton returns 1 only for numeric dotted IPv4 text, so a host name or an IPv6 address throws
// here.
sockaddr_in Ipv4Address(const std::string& address, std::uint16_t port) {
    platform::InitSockets();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);
    return sa;
}

void DeleteNotifier(std::unique_ptr<QSocketNotifier>& notifier, bool deferred) {
    if (!notifier) return;
    // Disabled first so no further activation arrives between here and the actual deletion.
    notifier->setEnabled(false);
    // A notifier may be released from inside its own signal; it must outlive that call.
    if (deferred)
        notifier.release()->deleteLater();
    else
        notifier.reset();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TuSocketConnection

TuSocketConnection::TuSocketConnection()
    : id_(g_nextConnectionId.fetch_add(1)), context_(std::make_unique<QObject>()) {}

TuSocketConnection::~TuSocketConnection() {
    ReleaseSocket(false);
}

// A connecting socket enables only the write notifier, because writability signals that the
// connect finished. A connected one enables only the read notifier; writing is enabled later, only
// while bytes are queued.
void TuSocketConnection::Attach(std::intptr_t fd, bool connecting, const TSocketEvents* events) {
    events_ = events;
    // Messages are small and answered at once: waiting to coalesce them (Nagle) would add
    // the peer's delayed-acknowledgement time to every second message.
    int on = 1;
    ::setsockopt(Handle(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                 sizeof on);
    {
        // fd_ and the flags are reset under the lock because SendText may read them from another
        // thread.
        std::lock_guard lock(mutex_);
        fd_ = fd;
        connecting_ = connecting;
        connected_ = !connecting;
        overflowed_ = false;
        pending_.clear();
    }
    readNotifier_ =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
    // The lambdas capture this and are delivered through context_, so they run on the thread that
    // owns the connection.
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, context_.get(),
                     [this] { HandleReadable(); });
    writeNotifier_ =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Write);
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, context_.get(),
                     [this] { HandleWritable(); });
    readNotifier_->setEnabled(!connecting);
    writeNotifier_->setEnabled(connecting);
}

void TuSocketConnection::PostToOwner(std::function<void()> call) {
    // A queued call runs on a later turn of the owner's event loop, which is how other threads
    // reach the notifiers that only the owning thread may touch.
    QMetaObject::invokeMethod(context_.get(), std::move(call), Qt::QueuedConnection);
}

bool TuSocketConnection::Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

bool TuSocketConnection::SendText(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (!connected_ || overflowed_) return false;
    // The direct send is tried only when nothing is queued; otherwise new bytes could overtake
    // bytes waiting in pending_.
    if (pending_.empty()) {
        while (!bytes.empty()) {
            const long sent = platform::SendSome(Handle(fd_), bytes.data(), bytes.size());
            if (sent > 0)
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            else if (sent < 0 && platform::IsInterrupted(platform::LastSocketError()))
                continue;
            else
                break;  // full or failed: the write event reports a failure
        }
        if (bytes.empty()) return true;
    }
    // The limit counts the unsent bytes. For example, 100 bytes short of the limit plus a 200-byte
    // send overflows, and every later SendText returns false.
    if (pending_.size() + bytes.size() > kMaxPendingBytes) {
        overflowed_ = true;
        // Fail is posted rather than called because mutex_ is held here. Fail reaches Close, which
        // locks mutex_ again through Connected.
        PostToOwner([this] { Fail(platform::kSocketNoBuffers); });
        return false;
    }
    pending_.append(bytes);
    PostToOwner([this] {
        if (writeNotifier_) writeNotifier_->setEnabled(true);
    });
    return true;
}

// Sends from the front and erases the sent prefix once at the end. A would-block result leaves
// error at 0, so the rest waits for the next write event.
int TuSocketConnection::FlushPendingLocked() {
    std::size_t done = 0;
    int error = 0;
    while (done < pending_.size()) {
        const long sent =
            platform::SendSome(Handle(fd_), pending_.data() + done, pending_.size() - done);
        // The error code is captured right after the call, before any other call can replace it.
        const int failure = sent < 0 ? platform::LastSocketError() : 0;
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
        } else if (sent < 0 && platform::IsInterrupted(failure)) {
            continue;
        } else {
            if (sent < 0 && !platform::IsWouldBlock(failure)) error = failure;
            break;
        }
    }
    pending_.erase(0, done);
    return error;
}

// Everything read in one event goes to one OnRead call. Data that arrived before the peer closed
// is delivered before Close or Fail runs.
void TuSocketConnection::HandleReadable() {
    std::string received;
    char buffer[kReadChunk];
    bool peerClosed = false;
    int error = 0;
    while (received.size() < kMaxReadPerEvent) {
        const long n = platform::ReceiveSome(Handle(fd_), buffer, sizeof buffer);
        const int failure = n < 0 ? platform::LastSocketError() : 0;
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            peerClosed = true;
            break;
        } else if (platform::IsInterrupted(failure)) {
            continue;
        } else {
            if (!platform::IsWouldBlock(failure)) error = failure;
            break;
        }
    }
    if (!received.empty() && events_->OnRead) events_->OnRead(*this, received);
    // OnRead may close the connection itself; touching fd_ or the notifiers after that would act
    // on a released socket.
    if (!IsOpen()) return;  // the handler closed it
    if (error != 0)
        Fail(error);
    else if (peerClosed)
        Close();
}

void TuSocketConnection::HandleWritable() {
    // While connecting_, the first write event is the outcome of the connect, not room to send.
    if (connecting_) {
        FinishConnect();
        return;
    }
    int error;
    bool drained;
    {
        std::lock_guard lock(mutex_);
        error = FlushPendingLocked();
        drained = pending_.empty();
    }
    if (error != 0)
        Fail(error);
    else if (drained && writeNotifier_)
        writeNotifier_->setEnabled(false);
}

void TuSocketConnection::FinishConnect() {
    // Reads the result of the non-blocking connect; 0 means it succeeded.
    const int error = platform::PendingSocketError(Handle(fd_));
    if (error != 0) {
        Fail(error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        connecting_ = false;
        connected_ = true;
        writeNotifier_->setEnabled(!pending_.empty());
    }
    readNotifier_->setEnabled(true);
    // Reading is enabled before OnConnect, so a reply to anything the handler sends can be
    // received.
    if (events_->OnConnect) events_->OnConnect(*this);
}

void TuSocketConnection::Fail(int errorCode) {
    // Only an open connection reports, so a second failure after Close runs no handler. OnError
    // runs while the connection is still open.
    if (!IsOpen()) return;
    if (events_->OnError) events_->OnError(*this, errorCode);
    Close();
}

void TuSocketConnection::Close() {
    if (!IsOpen()) return;
    // Read before ReleaseSocket clears connected_. This is why a connect that fails gets OnError
    // but no OnDisconnect.
    bool wasConnected = Connected();
    // Notifier deletion is deferred because Close can run inside a notifier's own signal.
    ReleaseSocket(true);
    if (wasConnected && events_->OnDisconnect) events_->OnDisconnect(*this);
    // Closed comes last; for an accepted connection it transfers the object's ownership, so
    // nothing here touches members after it.
    Closed();
}

// The notifiers are removed before the descriptor is closed, so none watches a closed or reused
// descriptor. The destructor passes false, since no signal is running then.
void TuSocketConnection::ReleaseSocket(bool deferNotifiers) {
    DeleteNotifier(readNotifier_, deferNotifiers);
    DeleteNotifier(writeNotifier_, deferNotifiers);
    std::lock_guard lock(mutex_);
    if (fd_ != kNoSocket) platform::CloseSocket(Handle(fd_));
    fd_ = kNoSocket;
    connecting_ = false;
    connected_ = false;
    pending_.clear();
}

// ---------------------------------------------------------------------------------------------
// TuServerClientSocket

TuServerClientSocket::TuServerClientSocket(TuServerSocket& server, std::intptr_t fd)
    : server_(server) {
    // Stores a pointer to the server's Events, so every accepted connection shares the one set of
    // handlers.
    Attach(fd, false, &server.Events);
}

void TuServerClientSocket::Closed() {
    server_.Remove(this);
}

// ---------------------------------------------------------------------------------------------
// TuServerSocket

TuServerSocket::TuServerSocket() : context_(std::make_unique<QObject>()) {}

// Clearing the lists destroys each connection, whose destructor releases its socket without
// running any event.
TuServerSocket::~TuServerSocket() {
    DeleteNotifier(acceptNotifier_, false);
    if (listenFd_ != kNoSocket) platform::CloseSocket(Handle(listenFd_));
    std::lock_guard lock(clientsMutex_);
    clients_.clear();
    closed_.clear();
}

void TuServerSocket::Open(const std::string& address, std::uint16_t port) {
    Close();
    sockaddr_in sa = Ipv4Address(address, port);
    const SocketHandle fd = platform::NewTcpSocket();
    if (fd == platform::kNoSocket)
        throw platform::SocketFailure(platform::LastSocketError(), "socket");
    platform::AllowAddressReuse(fd);
    const std::string where = address + ":" + std::to_string(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        const int error = platform::LastSocketError();
        platform::CloseSocket(fd);
        throw platform::SocketFailure(error, "listen on " + where);
    }
    // Reads back the bound address, so an Open with port 0 learns the port the system chose.
    socklen_t length = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
    port_ = ntohs(sa.sin_port);
    listenFd_ = static_cast<std::intptr_t>(fd);
    acceptNotifier_ =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(acceptNotifier_.get(), &QSocketNotifier::activated, context_.get(),
                     [this] { HandleAccept(); });
}

void TuServerSocket::Close() {
    if (listenFd_ != kNoSocket) {
        DeleteNotifier(acceptNotifier_, true);
        platform::CloseSocket(Handle(listenFd_));
        listenFd_ = kNoSocket;
    }
    while (TuServerClientSocket* client = GetClient(0)) client->Close();
}

// Accepts until no connection is waiting. Each client is listed before OnConnect runs, so the
// handler already sees it in GetClient and GetClientCount.
void TuServerSocket::HandleAccept() {
    for (;;) {
        const SocketHandle fd = platform::AcceptConnection(Handle(listenFd_));
        if (fd == platform::kNoSocket) {
            const int error = platform::LastSocketError();
            if (platform::IsInterrupted(error) || platform::IsConnectionAborted(error)) continue;
            return;  // none waiting, or out of descriptors: try again on the next event
        }
        auto client = std::make_unique<TuServerClientSocket>(*this, static_cast<std::intptr_t>(fd));
        TuServerClientSocket* raw = client.get();
        {
            std::lock_guard lock(clientsMutex_);
            clients_.push_back(std::move(client));
        }
        if (Events.OnConnect) Events.OnConnect(*raw);
    }
}

// The client is moved to closed_ rather than destroyed, because Remove runs inside that client's
// Close, possibly within its own notifier signal. The queued lambda frees it on a later loop turn.
void TuServerSocket::Remove(TuServerClientSocket* client) {
    std::lock_guard lock(clientsMutex_);
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->get() != client) continue;
        closed_.push_back(std::move(*it));
        clients_.erase(it);
        break;
    }
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            std::lock_guard lock(clientsMutex_);
            closed_.clear();
        },
        Qt::QueuedConnection);
}

int TuServerSocket::GetClientCount() const {
    std::lock_guard lock(clientsMutex_);
    return static_cast<int>(clients_.size());
}

TuServerClientSocket* TuServerSocket::GetClient(int Index) const {
    std::lock_guard lock(clientsMutex_);
    if (Index < 0 || static_cast<std::size_t>(Index) >= clients_.size()) return nullptr;
    return clients_[static_cast<std::size_t>(Index)].get();
}

void TuServerSocket::ForEachClient(const std::function<void(TuSocketConnection&)>& fn) const {
    std::lock_guard lock(clientsMutex_);
    // fn runs with clientsMutex_ held; a Close from fn would deadlock, because Remove locks the
    // same mutex.
    for (const auto& client : clients_) fn(*client);
}

// ---------------------------------------------------------------------------------------------
// TuClientSocket

void TuClientSocket::Open() {
    // Reopening first closes the previous connection, running its OnDisconnect if it was
    // connected.
    Close();
    sockaddr_in sa = Ipv4Address(Address, Port);
    const SocketHandle fd = platform::NewTcpSocket();
    if (fd == platform::kNoSocket)
        throw platform::SocketFailure(platform::LastSocketError(), "socket");
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ||
        platform::IsInProgress(platform::LastSocketError())) {
        // Completion, immediate or not, is reported by the first write event.
        Attach(static_cast<std::intptr_t>(fd), true, &Events);
        return;
    }
    // The error is read before CloseSocket can replace it. OnError is posted, so the caller learns
    // of a failure through the event loop, as it would of a later connect failure.
    const int error = platform::LastSocketError();
    platform::CloseSocket(fd);
    PostToOwner([this, error] {
        if (Events.OnError) Events.OnError(*this, error);
    });
}

}  // namespace torvane
