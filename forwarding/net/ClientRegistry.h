// Internal. The client links of the library: the client-id pool (1 to 9999),
// the registry by client id, the accept of a local connection, and the
// dispatch of the node's per-connection messages (types 1 and 4).
//
// Thread safety: every member is safe from any thread (the client lock guards
// the registry). accept and dispatch run on the engine thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forwarding/net/ClientLink.h"
#include "forwarding/net/NumberPool.h"

namespace morvex {

class ClientRegistry {
public:
    using Sender = std::function<void(const wire::Bytes&)>;
    // `toNode` carries every message of every client link towards the node;
    // `onFirstClient` runs when the registry gains its first link.
    ClientRegistry(SocketEngine& engine, Sender toNode, std::function<void()> onFirstClient = {});

    // Builds a client link on an accepted socket of `ruleId`'s listener,
    // refuses it when no id is left or the maximum is exceeded, else
    // registers it and asks the node to open the connection.
    void accept(platform::SocketHandle connection, int32_t ruleId, int32_t maxClients);
    // One message of type 1 or 4 from the node; short messages are ignored.
    void dispatch(const uint8_t* packet, size_t size);

    ClientLink* find(uint16_t clientId) const;
    std::vector<ClientLink*> all() const;
    size_t size() const;
    bool noClients() const { return noClients_; }

    void closeAll(const std::string& text);
    void resyncAll();
    void checkIdleAll(int64_t now, int32_t resyncMs, int32_t closeMs);

    NumberPool& clientIds() { return clientIds_; }

    // Diagnostics: sees every client link close with its reason. Set before
    // the first accept.
    std::function<void(const ClientLink&, const CloseEvent&)> closeObserver;

private:
    bool add(ClientLink* link);
    void remove(ClientLink* link);
    void onClose(ClientLink& link, const CloseEvent& event);
    void refuse(std::unique_ptr<ClientLink> link, const std::string& text);
    void giveBackNumbers(ClientLink& link);
    void closeLater(uint16_t clientId, ClientLink* link);
    // After the close: out of the registry, numbers back, the node told, retired.
    void release(ClientLink& link);
    void dispatchControl(ClientLink* link, uint16_t clientId, const uint8_t* packet, size_t size);

    SocketEngine& engine_;
    Sender toNode_;
    std::function<void()> onFirstClient_;
    NumberPool clientIds_{1, 9999};
    mutable std::mutex lock_;
    std::map<uint16_t, ClientLink*> links_;
    std::atomic<bool> noClients_{true};
};

ClientRegistry& clientRegistry();

}  // namespace morvex
