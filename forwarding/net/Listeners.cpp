/*
 * Turns a rule set into one listening socket per rule and keeps the map from rule id to listener.
 * applyRules rebuilds the rule map and picks out stale listeners under lock_. It then closes them
 * and calls createListener for each rule, in rule id order, with the lock released, since
 * createListener takes the same non-recursive lock itself. On error a listener is unregistered,
 * erased if it is still the mapped one, and handed to the reclaimer. The process-wide instance,
 * built on first call and never destroyed, passes accepted connections to the client registry.
 */
#include "forwarding/net/Listeners.h"

#include <cerrno>
#include <thread>

#include "forwarding/net/ClientRegistry.h"
#include "forwarding/net/Tunables.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

constexpr uint32_t kLoopbackNet = 0x7F000000;
constexpr uint32_t kLoopbackMask = 0xFF000000;
constexpr uint32_t kExemptIp = 0x7F000001;
constexpr uint16_t kExemptPort = 2146;

// Compares only the top byte: any address whose first octet equals that of kLoopbackNet passes.
bool isLoopback(uint32_t ip) {
    return (ip & kLoopbackMask) == kLoopbackNet;
}

}  // namespace

Listeners::Listeners(SocketEngine& engine, AcceptHandler onAccept)
    : engine_(engine), onAccept_(std::move(onAccept)) {}

RulesOutcome Listeners::applyRules(const std::vector<wire::ForwardRule>& rules) {
    std::vector<ListenSever*> stale;
    std::vector<wire::ForwardRule> ordered;
    {
        std::lock_guard lock(lock_);
        rules_.clear();
        for (const auto& rule : rules) rules_[rule.ruleId] = rule;
        for (const auto& [ruleId, listener] : listeners_) {
            const auto it = rules_.find(ruleId);
            // A listener is stale when its rule is gone or its port or dotted address no longer
            // match, so a rule with the same id, address and port keeps its listener.
            if (it == rules_.end() || it->second.port != listener->listenPort ||
                dottedAddress(it->second.ip) != listener->listenIp)
                stale.push_back(listener);
        }
        for (const auto& [ruleId, rule] : rules_) ordered.push_back(rule);
    }
    for (ListenSever* listener : stale) listener->activeClose("主动关闭。根据转发规则创建侦听对象");
    RulesOutcome outcome;
    std::string conflicts;
    for (const auto& rule : ordered) {
        const Result r = createListener(rule);
        // A failure for the exempt address and port neither counts nor adds to the conflict text.
        if (r.ok || (rule.ip == kExemptIp && rule.port == kExemptPort)) continue;
        ++outcome.failures;
        // Only address-in-use and access errors name the port; other failures, such as a
        // non-loopback rule, are just counted. Conflicts on ports 8080 and 9090 give the text
        // "8080,9090".
        if (r.code == EADDRINUSE || r.code == EACCES)
            conflicts += (conflicts.empty() ? "" : ",") + std::to_string(rule.port);
    }
    if (!conflicts.empty()) outcome.result = Result::failure(portConflictText(conflicts));
    return outcome;
}

Result Listeners::createListener(const wire::ForwardRule& rule) {
    std::lock_guard lock(lock_);
    // A rule id that already has a listener counts as success, so applying the same rules again
    // opens nothing twice.
    if (listeners_.count(rule.ruleId)) return Result::success();
    if (!isLoopback(rule.ip)) return Result::failure("not a loopback address");
    auto* listener = new ListenSever(engine_, rule.ruleId, dottedAddress(rule.ip), rule.port);
    const Result r = listener->startListening();
    if (!r.ok) {
        delete listener;
        return r;
    }
    listener->onAccept = [this](ListenSever& l, platform::SocketHandle connection) {
        onAccept_(connection, l.ruleId);
    };
    listener->onError = [this](ListenSever& l, const CloseEvent&) { onError(l); };
    listeners_[rule.ruleId] = listener;
    engine_.registerListener(listener->socket(), listener);
    return Result::success();
}

void Listeners::onError(ListenSever& listener) {
    engine_.unregisterListener(listener.socket());
    // close returns false when the listener was already closed; returning then keeps the erase and
    // the retire to a single call.
    if (!listener.close()) return;
    {
        std::lock_guard lock(lock_);
        const auto it = listeners_.find(listener.ruleId);
        // The pointer check leaves alone a newer listener made for the same rule id.
        if (it != listeners_.end() && it->second == &listener) listeners_.erase(it);
    }
    // The reclaimer takes ownership here instead of a delete, so the object outlives this call.
    reclaimer().retire(std::unique_ptr<Retirable>(&listener), "ListenSever");
}

void Listeners::closeAll(const std::string& text) {
    std::vector<ListenSever*> all;
    {
        std::lock_guard lock(lock_);
        for (const auto& [ruleId, listener] : listeners_) all.push_back(listener);
    }
    for (ListenSever* listener : all) listener->activeClose(text);
}

size_t Listeners::size() const {
    std::lock_guard lock(lock_);
    return listeners_.size();
}

uint16_t Listeners::portOf(int32_t ruleId) const {
    std::lock_guard lock(lock_);
    const auto it = listeners_.find(ruleId);
    return it == listeners_.end() ? 0 : it->second->listenPort;
}

std::string portConflictText(const std::string& ports) {
    return "tcp端口：" + ports +
           " 被其它序号占用，请先关闭占用这些端口的程序，再重启本客户端程序。如果你不知道如何操作，"
           "可以重启电脑再重新打开本客户端。";
}

void alertPortConflict(const RulesOutcome& outcome) {
    // exchange sets the flag and returns its old value, so only the first failing outcome seen
    // with the setting at 1 shows an alert. The detached thread keeps the caller from waiting on
    // it.
    static std::atomic<bool> shown{false};
    if (outcome.result.ok || libraryState().portConflictAlert != 1 || shown.exchange(true)) return;
    std::thread([text = outcome.result.reason] { showAlert("端口占用提示", text); }).detach();
}

Listeners& listeners() {
    static Listeners* instance =
        new Listeners(socketEngine(), [](platform::SocketHandle connection, int32_t ruleId) {
            clientRegistry().accept(connection, ruleId, tunables().maxClients());
        });
    return *instance;
}

}  // namespace morvex
