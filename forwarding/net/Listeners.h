// Internal. The rule set and the listeners made for it: applyRules, the
// port-conflict text and its alert, and the close of every listener.
// Thread safety: every member is safe from any thread (the listener lock
// guards the rule set, the registry and listener creation).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "forwarding/net/ListenSever.h"
#include "forwarding/net/Protocol.h"
#include "forwarding/util/Result.h"

namespace morvex {

struct RulesOutcome {
    Result result;         // failure carries the port-conflict text
    int32_t failures = 0;  // rules that could not be listened on
};

class Listeners {
public:
    using AcceptHandler = std::function<void(platform::SocketHandle connection, int32_t ruleId)>;
    Listeners(SocketEngine& engine, AcceptHandler onAccept);

    // Replaces the rule set, closes listeners whose rule went or changed and
    // opens one for every new rule. Only loopback addresses (127.0.0.0/8) are
    // listened on: a rule for any other address counts as a failing rule.
    RulesOutcome applyRules(const std::vector<wire::ForwardRule>& rules);
    void closeAll(const std::string& text);

    size_t size() const;
    // The port a rule's listener listens on, or 0 when there is none.
    uint16_t portOf(int32_t ruleId) const;

private:
    Result createListener(const wire::ForwardRule& rule);
    void onError(ListenSever& listener);

    SocketEngine& engine_;
    AcceptHandler onAccept_;
    mutable std::mutex lock_;
    std::map<int32_t, wire::ForwardRule> rules_;
    std::map<int32_t, ListenSever*> listeners_;
};

// The conflict text for the ports (decimal, joined with ",").
std::string portConflictText(const std::string& ports);

// Shows the port-conflict alert for a failed applyRules, on a thread of its
// own, once per process and only while the library's setting is exactly 1.
void alertPortConflict(const RulesOutcome& outcome);

// The library's listeners; accepted connections become client links.
Listeners& listeners();

}  // namespace morvex
