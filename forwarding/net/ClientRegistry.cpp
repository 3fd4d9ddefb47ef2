#include "forwarding/net/ClientRegistry.h"

#include <cstdint>

#include "forwarding/net/Channels.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Clock.h"

namespace morvex {

using namespace wire;

ClientRegistry::ClientRegistry(SocketEngine& engine, Sender toNode,
                               std::function<void()> onFirstClient)
    : engine_(engine), toNode_(std::move(toNode)), onFirstClient_(std::move(onFirstClient)) {}

void ClientRegistry::accept(int fd, int32_t ruleId, int32_t maxClients) {
    auto* link = new ClientLink(engine_, ruleId, toNode_);
    link->attachSocket(fd);
    link->onData = [link](SocketLink&, const uint8_t* bytes, int32_t size) {
        link->sendData(bytes, size);
    };
    link->onSent = [link](SocketLink&, int64_t) { link->onLocalSent(); };
    link->onClose = [this, link](SocketLink&, const CloseEvent& e) { onClose(*link, e); };
    link->messageNumber = 0;  // none taken yet
    const auto number = connectionNumbers().take();
    if (!number) {
        link->activeClose("连接号资源池中没有可用的连接号，主动关闭");
        return;
    }
    link->messageNumber = *number;
    const auto id = clientIds_.take();
    if (!id) {
        link->activeClose("连接号资源池中没有可用的连接号，主动关闭");
        return;
    }
    link->clientId = static_cast<uint16_t>(*id);
    if (static_cast<int32_t>(size()) > maxClients) {
        link->activeClose("连接数超过阀值，主动关闭");
        return;
    }
    add(link);
    if (!engine_.registerLink(link)) {  // the engine closed the socket already
        release(*link);
        return;
    }
    toNode_(openRequest(link->clientId, ruleId));
}

bool ClientRegistry::add(ClientLink* link) {
    bool first = false;
    {
        std::lock_guard lock(lock_);
        if (!links_.emplace(link->clientId, link).second) return false;
        first = links_.size() == 1;
        noClients_ = false;
    }
    if (first && onFirstClient_) onFirstClient_();
    return true;
}

void ClientRegistry::remove(ClientLink* link) {
    std::lock_guard lock(lock_);
    const auto it = links_.find(link->clientId);
    if (it != links_.end() && it->second == link) links_.erase(it);
    if (links_.empty()) noClients_ = true;
}

// Numbers go back to their pools and the link to the reclaimer; the node
// hears of the close.
void ClientRegistry::onClose(ClientLink& link, const CloseEvent& event) {
    engine_.unregisterLink(&link);
    if (!link.shutdownClose()) return;
    if (closeObserver) closeObserver(link, event);
    release(link);
}

void ClientRegistry::release(ClientLink& link) {
    if (link.released.exchange(true)) return;
    remove(&link);
    if (link.messageNumber != 0) connectionNumbers().give(link.messageNumber);
    if (link.clientId != 0) {
        clientIds_.give(link.clientId);
        toNode_(clientClose(link.clientId));
    }
    reclaimer().retire(std::unique_ptr<Retirable>(&link), "ClientLink");
}

void ClientRegistry::dispatch(const uint8_t* packet, size_t size) {
    const uint8_t type = typeOf(packet);
    const size_t needed = type == kData ? kDataPayloadAt : kClientCloseSize;
    if (size < needed) return;
    const uint16_t clientId = clientIdOf(packet);
    ClientLink* link = find(clientId);
    if (type == kData) {
        if (link)
            link->deliver(packet, size);
        else
            toNode_(clientClose(clientId));
        return;
    }
    dispatchControl(link, clientId, packet, size);
}

void ClientRegistry::dispatchControl(ClientLink* link, uint16_t clientId, const uint8_t* packet,
                                     size_t size) {
    const uint8_t subtype = subtypeOf(packet);
    if (subtype == client::kClose) {
        if (link) link->remoteClose();
        return;
    }
    if (subtype == client::kOpenResult) {
        if (size < kOpenResultSize) return;
        const bool succeeded = packet[kClientValueAt] != 0;
        if (link)
            link->openResult(succeeded);
        else if (succeeded)
            toNode_(clientClose(clientId));
        return;
    }
    if (size < kClientControlSize) return;
    if (!link) {
        toNode_(clientClose(clientId));
        return;
    }
    const int32_t value = int32At(packet, kClientValueAt);
    switch (subtype) {
        case client::kResend:
            if (value < INT32_MAX) link->resendFrom(value + 1);
            break;
        case client::kPosition:
            link->touch(value);
            break;
        case client::kRestart:
            link->restartNumbering();
            break;
        case client::kAck:
            link->acknowledged(value);
            break;
        default:
            break;
    }
}

ClientLink* ClientRegistry::find(uint16_t clientId) const {
    std::lock_guard lock(lock_);
    const auto it = links_.find(clientId);
    return it == links_.end() ? nullptr : it->second;
}

std::vector<ClientLink*> ClientRegistry::all() const {
    std::lock_guard lock(lock_);
    std::vector<ClientLink*> list;
    for (const auto& [id, link] : links_) list.push_back(link);
    return list;
}

size_t ClientRegistry::size() const {
    std::lock_guard lock(lock_);
    return links_.size();
}

void ClientRegistry::closeAll(const std::string& text) {
    for (ClientLink* link : all()) link->activeClose(text);
}

void ClientRegistry::resyncAll() {
    for (ClientLink* link : all()) link->resync();
}

void ClientRegistry::checkIdleAll(int64_t now, int32_t resyncMs, int32_t closeMs) {
    for (ClientLink* link : all()) link->checkIdle(now, resyncMs, closeMs);
}

ClientRegistry& clientRegistry() {
    static ClientRegistry* instance = new ClientRegistry(
        socketEngine(), [](const Bytes& message) { channels().sendOnMainLink(message); },
        [] { channels().touchMainLink(); });
    return *instance;
}

}  // namespace morvex
