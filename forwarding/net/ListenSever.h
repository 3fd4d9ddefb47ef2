// Internal. ListenSever: the listening socket of one forwarding rule. Its
// accept events arrive from the socket engine on the engine thread; close and
// activeClose are safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "forwarding/net/Reclaimer.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/net/SocketEvents.h"
#include "forwarding/util/Result.h"

namespace morvex {

class ListenSever : public ListenerTarget, public Retirable {
public:
    ListenSever(SocketEngine& engine, int32_t ruleId, std::string ip, uint16_t port);
    ~ListenSever() override;

    std::function<void(ListenSever&, platform::SocketHandle connection)> onAccept;
    std::function<void(ListenSever&, const CloseEvent&)> onError;  // the owner closes

    const int32_t ruleId;
    const std::string listenIp;
    const uint16_t listenPort;
    uint8_t noDelay = 1;
    int32_t keepAliveTime = 3000;
    int32_t keepAliveInterval = 100;

    // Socket, options, bind, listen (backlog 3) and registration. Failure
    // reasons "create socket error:", "setKeepAlive WSAIoctl error:",
    // "bind error:", "listen error:" with the error code in `code`.
    Result startListening();
    bool close();
    void activeClose(const std::string& text);
    platform::SocketHandle socket() const { return socket_; }

    // Accepts every waiting connection. An accept that fails for want of
    // descriptors or memory backs off and listens on; other failures go to onError.
    void onListenerEvent(int32_t ev, int32_t error) override;
    int32_t backOffs() const { return backOffs_; }

private:
    void backOff();
    Result fail(const std::string& what, int error);

    SocketEngine& engine_;
    std::mutex closeLock_;
    std::atomic<bool> closed_{false};
    std::atomic<platform::SocketHandle> socket_{platform::kNoSocket};
    std::atomic<int32_t> backOffs_{0};
};

}  // namespace morvex
