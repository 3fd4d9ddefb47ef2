// Internal. The channel links of the library: their creation (two per node
// group at start, replacements through the group queue, partners through the
// partner queue), the connect thread, the dispatcher of the node's messages,
// the login, the main-link hand-over and the maintenance thread.
//
// Thread safety: every public member is safe from any thread. The dispatcher
// and the link callbacks run on the engine thread (a close may also run on the
// thread that asked for it). Locks, in the order they may be taken: the
// main-link lock (recursive), then the registry lock, then the queue lock;
// no callout is made while the registry or queue lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "forwarding/net/ChannelLink.h"
#include "forwarding/net/Protocol.h"
#include "forwarding/util/Result.h"

namespace morvex {

class Channels {
public:
    // Main start: resets the index counter, the session, the refusal and
    // notice marks and the tunables, and makes a fresh client identifier.
    void reset();

    // Picks nodes (every group, or one) and starts one link per node.
    Result createChannelLinks(std::optional<int32_t> group, int32_t count, int64_t minIdleMs);
    Result createPartner(const std::string& primaryId);

    // Sends on the main link while it is accepted (state 5); else drops.
    bool sendOnMainLink(const wire::Bytes& message);
    // REQUIRES: the main-link lock is held; `link` is logged in (state 4).
    void becomeMain(ChannelLink& link);
    std::recursive_mutex& mainLock() { return mainLock_; }
    ChannelLink* mainLink() const { return mainLink_; }
    // A first client link arrived: the main link's silence counts from now.
    void touchMainLink();
    int32_t sessionId() const { return sessionId_; }

    std::vector<ChannelLink*> allPrimaries() const;  // in linkId order
    std::vector<ChannelLink*> allPartners() const;
    ChannelLink* findPrimary(const std::string& linkId) const;
    bool anyAccepted() const;

    void closeAllPrimaries(const std::string& text);
    void closeAllPartners(const std::string& text);

    // The maintenance thread: every 1100 ms until shutdown, one replacement
    // link from the group queue and one partner from the partner queue.
    void startMaintenance();
    void maintenancePass();
    size_t queuedGroups() const;

    // The dispatcher: one packet of a channel link.
    void dispatch(ChannelLink& link, const uint8_t* packet, int32_t size);

private:
    Result startLink(const PickedNode& node, std::string partnerOf);
    void connectThread(ChannelLink* link);
    void onConnected(ChannelLink& link);
    void closeLink(ChannelLink& link, bool connectFailed);
    // After the close: out of the registries, replacement queued, retired, reported.
    void release(ChannelLink& link, bool connectFailed);
    void unlinkPartner(ChannelLink& link);
    void unlinkPrimary(ChannelLink& link, bool connectFailed);
    void reportClose(ChannelLink& link);
    void reportChoosingUnlessAccepted();

    void dispatchControl(ChannelLink& link, const uint8_t* packet, size_t size);
    void onGreeting(ChannelLink& link, const uint8_t* packet);
    void onLoginResult(ChannelLink& link, const uint8_t* packet, size_t size);
    void refuseLogin(ChannelLink& link, int32_t detailId, const std::string& nodeText);
    void onMainResult(ChannelLink& link, const uint8_t* packet);
    void onMainRefused(ChannelLink& link);
    void onBanList(const uint8_t* packet, size_t size);
    void onUnbanList(const uint8_t* packet, size_t size);
    void onRules(const uint8_t* packet, size_t size);
    void onTuning(const uint8_t* packet, size_t size);
    void onDualMode(const uint8_t* packet);
    void onNotice();

    std::atomic<int32_t> indexCounter_{0};
    std::string clientGuid_;

    std::recursive_mutex mainLock_;
    std::atomic<ChannelLink*> mainLink_{nullptr};
    std::atomic<int32_t> sessionId_{0};
    int32_t acceptFailures_ = 0;
    int32_t switchCount_ = 0;

    mutable std::mutex registryLock_;
    std::map<std::string, ChannelLink*> primaries_;
    std::map<std::string, ChannelLink*> partners_;

    mutable std::mutex queueLock_;
    std::deque<int32_t> groupQueue_;
    std::deque<std::string> partnerQueue_;

    std::atomic<bool> dualMode_{false};
    std::atomic<bool> refusalShown_{false};
    std::mutex noticeLock_;
    bool noticeEnabled_ = false;
    bool noticeShown_ = false;
    std::string noticeText_;
};

Channels& channels();

}  // namespace morvex
