#pragma once
// Public. Non-blocking TCP sockets (unit uSocket) for the login connection and the
// micro-client listener.
//
// Threads: a socket belongs to the thread that opens it, which must run a Qt event loop;
// every event (connect, read, disconnect, error) is delivered on that thread.
// Thread-safe: TuSocketConnection::SendText, Connected, Id; TuServerSocket::GetClientCount,
// ForEachClient. Everything else is for the owning thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QSocketNotifier;

namespace torvane {

class TuSocketConnection;

// No socket: the value both systems' invalid socket handles take as a signed number.
inline constexpr std::intptr_t kNoSocket = -1;

// Handlers of one socket, or of every connection of a server socket.
struct TSocketEvents {
    std::function<void(TuSocketConnection&)> OnConnect;
    std::function<void(TuSocketConnection&)> OnDisconnect;
    std::function<void(TuSocketConnection&, std::string_view bytes)> OnRead;
    // errorCode is the system's code (errno, or a Windows Sockets code). The connection is closed
    // when the handler returns and OnDisconnect follows if it had been connected.
    std::function<void(TuSocketConnection&, int errorCode)> OnError;
};

// One TCP connection: the common part of TuClientSocket and TuServerClientSocket.
class TuSocketConnection {
public:
    // Unsent bytes a connection may hold for a peer that does not read; beyond this the
    // connection fails with "no buffer space" instead of growing without bound.
    static constexpr std::size_t kMaxPendingBytes = 8u << 20;

    TuSocketConnection(const TuSocketConnection&) = delete;
    TuSocketConnection& operator=(const TuSocketConnection&) = delete;
    virtual ~TuSocketConnection();

    // Any thread. Sends at once what the kernel takes and queues the rest for the owning
    // thread. Returns false when the connection is not connected or its queue overflowed.
    bool SendText(std::string_view bytes);
    // Any thread.
    bool Connected() const;
    // Any thread. A number no other connection of this process ever has.
    std::uint64_t Id() const { return id_; }
    // Closes the connection; OnDisconnect runs if it was connected.
    void Close();

    // The owner's record for this connection; not owned, owning thread only.
    void* Data = nullptr;

protected:
    TuSocketConnection();
    // fd is a platform::SocketHandle.
    void Attach(std::intptr_t fd, bool connecting, const TSocketEvents* events);
    bool IsOpen() const { return fd_ != kNoSocket; }
    void PostToOwner(std::function<void()> call);
    // Runs after the connection has closed and its events have run.
    virtual void Closed() {}

private:
    void HandleReadable();
    void HandleWritable();
    void FinishConnect();
    void Fail(int errorCode);
    void ReleaseSocket(bool deferNotifiers);
    // REQUIRES: mutex_ held. Returns 0 or the error of a failed send.
    int FlushPendingLocked();

    const std::uint64_t id_;
    const TSocketEvents* events_ = nullptr;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    mutable std::mutex mutex_;      // guards fd_ writes, connected_, pending_, overflowed_
    std::intptr_t fd_ = kNoSocket;  // a platform::SocketHandle, kept out of this header
    bool connecting_ = false;
    bool connected_ = false;
    bool overflowed_ = false;
    std::string pending_;
};

class TuServerSocket;

// A connection accepted by a TuServerSocket; its events are the server's.
class TuServerClientSocket : public TuSocketConnection {
public:
    TuServerClientSocket(TuServerSocket& server, std::intptr_t fd);

private:
    void Closed() override;
    TuServerSocket& server_;
};

// A listening socket whose accepted connections are TuServerClientSocket objects.
class TuServerSocket {
public:
    TSocketEvents Events;  // set before Open

    TuServerSocket();
    TuServerSocket(const TuServerSocket&) = delete;
    TuServerSocket& operator=(const TuServerSocket&) = delete;
    ~TuServerSocket();  // closes without running events

    // Listens on an IPv4 address; port 0 takes a free port. Throws std::system_error.
    void Open(const std::string& address, std::uint16_t port);
    // Stops listening and closes every connection (their OnDisconnect runs).
    void Close();
    bool Active() const { return listenFd_ != kNoSocket; }
    // The port actually listened on.
    std::uint16_t Port() const { return port_; }

    // Any thread: the number of active connections.
    int GetClientCount() const;
    // The connection at Index in the order of acceptance, or nullptr.
    TuServerClientSocket* GetClient(int Index) const;
    // Any thread. Calls fn for every active connection in the order of acceptance while the
    // connection list is locked, so no connection goes away meanwhile. fn may only SendText.
    void ForEachClient(const std::function<void(TuSocketConnection&)>& fn) const;

private:
    friend class TuServerClientSocket;
    void HandleAccept();
    void Remove(TuServerClientSocket* client);

    std::unique_ptr<QObject> context_;
    std::unique_ptr<QSocketNotifier> acceptNotifier_;
    std::intptr_t listenFd_ = kNoSocket;
    std::uint16_t port_ = 0;
    mutable std::mutex clientsMutex_;
    std::vector<std::unique_ptr<TuServerClientSocket>> clients_;
    std::vector<std::unique_ptr<TuServerClientSocket>> closed_;  // freed on the next loop turn
};

// An outgoing connection (the login connection).
class TuClientSocket : public TuSocketConnection {
public:
    TSocketEvents Events;
    std::string Address;  // IPv4 address text
    std::uint16_t Port = 0;

    // Starts a non-blocking connect to Address:Port, closing an earlier connection first.
    // The outcome arrives as OnConnect or OnError. Throws std::invalid_argument for an
    // address that is not an IPv4 address.
    void Open();
    // Open or connecting.
    bool Active() const { return IsOpen(); }
};

}  // namespace torvane
