// Internal. The node list (IP data) and the node selection. Every member is
// safe from any thread: one lock guards the entries.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "forwarding/util/FramedCipher.h"
#include "forwarding/util/Result.h"

namespace morvex {

struct IPDataEntry {
    int32_t group = 0;
    uint32_t ip = 0;       // first octet in the most significant byte
    int32_t bias = 0;      // ms added to the node's measured delay
    int64_t lastUsed = 0;  // library clock; in the future while banned
};

struct PickedNode {
    int32_t group = 0;
    uint32_t ip = 0;
    int32_t bias = 0;
};

class IPData {
public:
    void clear();
    size_t size() const;
    std::vector<IPDataEntry> entries() const;

    // loadIPData: deciphers the wrapped form (int32 n, n bytes of ciphertext)
    // and appends its entries. Fails, appending nothing, when the wrapper or
    // the frame is malformed or the plain text is shorter than its length
    // field says.
    Result load(const uint8_t* wrapped, size_t size, const CipherKey& key);

    // Waits 10 ms, then picks among the entries of `group` unused for more
    // than `minIdleMs` the least recently used (ties at random) and marks
    // every entry of that group and address as used now.
    std::optional<PickedNode> pickNode(int32_t group, int64_t minIdleMs);
    // `count` picks for every group, in order of the groups' first appearance.
    std::vector<PickedNode> pickPerGroup(int32_t count, int64_t minIdleMs);
    std::vector<PickedNode> pickInGroup(int32_t group, int32_t count, int64_t minIdleMs);

    // Keeps the address from being picked for five minutes / makes it eligible again.
    void banIP(uint32_t ip);
    void unbanIP(uint32_t ip);

private:
    std::optional<PickedNode> pickNow(int32_t group, int64_t minIdleMs, int64_t now);

    mutable std::mutex lock_;
    std::vector<IPDataEntry> entries_;
};

}  // namespace morvex
