/*
 * Keeps the client links by client id and routes the node's per-connection messages to them.
 * accept takes a connection number and a client id, refuses when either runs out or the limit is
 * passed, and otherwise wires the link's callbacks, registers it and asks the node to open. A
 * close runs onClose and then release, which acts once: it unregisters the link, returns its
 * numbers, tells the node and hands the link to the reclaimer. Messages for an unknown id are
 * answered with a close, so the node drops its side. The lock guards only the map, and callouts
 * happen outside it.
 */
#include "forwarding/net/ClientRegistry.h"

#include <cstdint>

#include "forwarding/net/Channels.h"
#include "forwarding/net/SocketEngine.h"
#include "forwarding/util/Clock.h"

namespace morvex {

using namespace wire;

namespace {
constexpr int64_t kRemoteCloseDelayMs = 30;
}

ClientRegistry::ClientRegistry(SocketEngine& engine, Sender toNode,
                               std::function<void()> onFirstClient)
    : engine_(engine), toNode_(std::move(toNode)), onFirstClient_(std::move(onFirstClient)) {}

void ClientRegistry::accept(platform::SocketHandle connection, int32_t ruleId, int32_t maxClients) {
    auto link = std::make_unique<ClientLink>(engine_, ruleId, toNode_);
    link->attachSocket(connection);
    // Zero marks no number taken, so a refusal before the take gives nothing back.
    link->messageNumber = 0;  // none taken yet
    const auto number = connectionNumbers().take();
    if (!number) return refuse(std::move(link), "连接号资源池中没有可用的连接号，主动关闭");
    link->messageNumber = *number;
    const auto id = clientIds_.take();
    if (!id) return refuse(std::move(link), "连接号资源池中没有可用的连接号，主动关闭");
    link->clientId = static_cast<uint16_t>(*id);
    // size() counts the links already registered, without this one.
    if (static_cast<int32_t>(size()) > maxClients)
        return refuse(std::move(link), "连接数超过阀值，主动关闭");
    // From here the registry, and later the reclaimer, own the link; the callbacks capture the raw
    // pointer.
    ClientLink* published = link.release();
    published->onData = [published](SocketLink&, const uint8_t* bytes, int32_t size) {
        published->sendData(bytes, size);
    };
    published->onSent = [published](SocketLink&, int64_t) { published->onLocalSent(); };
    published->onClose = [this, published](SocketLink&, const CloseEvent& e) {
        onClose(*published, e);
    };
    published->published = true;
    add(published);
    // release undoes the registration: the link leaves the map, its numbers return and it is
    // retired.
    if (!engine_.registerLink(published)) {  // the engine closed the socket already
        release(*published);
        return;
    }
    // The open request goes out only after the link is registered, so the node's open result can
    // find it.
    toNode_(openRequest(published->clientId, ruleId));
}

// A refused connection was never seen by another thread: it goes at once,
// with its numbers, instead of waiting for the reclaimer.
void ClientRegistry::refuse(std::unique_ptr<ClientLink> link, const std::string& text) {
    link->shutdownClose();
    // The unique_ptr deletes the link when refuse returns, after its numbers are given back.
    if (closeObserver) closeObserver(*link, {CloseKind::kActive, 0, false, text});
    giveBackNumbers(*link);
}

void ClientRegistry::giveBackNumbers(ClientLink& link) {
    if (link.messageNumber != 0) connectionNumbers().give(link.messageNumber);
    // The node hears of a close only for a link that got a client id.
    if (link.clientId != 0) {
        clientIds_.give(link.clientId);
        toNode_(clientClose(link.clientId));
    }
}

bool ClientRegistry::add(ClientLink* link) {
    bool first = false;
    {
        std::lock_guard lock(lock_);
        // A duplicate id is rejected. onFirstClient_ runs for the first link only, outside the
        // lock.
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
    // Erased only when the entry is this link, so a later link holding the same id stays
    // registered.
    if (it != links_.end() && it->second == link) links_.erase(it);
    if (links_.empty()) noClients_ = true;
}

// Numbers go back to their pools and the link to the reclaimer; the node
// hears of the close.
void ClientRegistry::onClose(ClientLink& link, const CloseEvent& event) {
    engine_.unregisterLink(&link);
    // A false return means the link was already shut, and its close has been handled.
    if (!link.shutdownClose()) return;
    if (closeObserver) closeObserver(link, event);
    release(link);
}

void ClientRegistry::release(ClientLink& link) {
    // The exchange lets only the first of several closing paths release the link.
    if (link.released.exchange(true)) return;
    remove(&link);
    giveBackNumbers(link);
    reclaimer().retire(std::unique_ptr<Retirable>(&link), "ClientLink");
}

void ClientRegistry::dispatch(const uint8_t* packet, size_t size) {
    const uint8_t type = typeOf(packet);
    // Data packets need their header up to the payload; other types need a client-control header.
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
        if (link) closeLater(clientId, link);
        return;
    }
    if (subtype == client::kOpenResult) {
        // A successful open for an unknown id is answered with a close; a failed one needs
        // nothing.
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
            // The guard keeps value + 1 from overflowing. The node names its last packet received,
            // so resending starts after it.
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

// The node's close takes effect after a short delay, on a timer: the event
// thread goes on serving every other socket meanwhile.
void ClientRegistry::closeLater(uint16_t clientId, ClientLink* link) {
    engine_.runAfter(kRemoteCloseDelayMs, [this, clientId, link] {
        // The link is used only while the map still holds it under this id. A link closed or
        // replaced in the 30 ms is left alone.
        if (find(clientId) == link) link->activeClose("服务器端主动要求关闭连接");
    });
}

ClientLink* ClientRegistry::find(uint16_t clientId) const {
    std::lock_guard lock(lock_);
    const auto it = links_.find(clientId);
    return it == links_.end() ? nullptr : it->second;
}

std::vector<ClientLink*> ClientRegistry::all() const {
    std::lock_guard lock(lock_);
    std::vector<ClientLink*> list;
    // The copy lets closeAll, resyncAll and checkIdleAll call out without holding the lock.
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
    // Every client message goes over the main link; the first client restarts the main link's
    // silence count.
    static ClientRegistry* instance = new ClientRegistry(
        socketEngine(), [](const Bytes& message) { channels().sendOnMainLink(message); },
        [] { channels().touchMainLink(); });
    return *instance;
}

}  // namespace morvex
