/*
 * Keeps the node list behind one mutex and picks nodes from it by least recent use. load deciphers
 * and parses a wrapped blob before taking the lock, then appends, so a failed load changes
 * nothing. A pick stamps the chosen address with the pick time. A ban stamps the address into the
 * future, and the idle test rejects it until that time has passed.
 */
#include "forwarding/config/IPData.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/Random.h"

namespace morvex {

namespace {

// Added to the clock on a ban: with minIdleMs 0, an address banned at clock 1000 gets lastUsed
// 301000 and passes the idle test only once the clock exceeds 301000.
constexpr int64_t kBanMs = 300000;
constexpr int64_t kUnbanBackdateMs = 1000;
constexpr int kPickPauseMs = 10;

Result readEntries(const std::vector<uint8_t>& plain, std::vector<IPDataEntry>& out) {
    if (plain.size() < 4) return Result::failure("IP data shorter than its length field");
    const int64_t length = readLe32(plain.data() + format::kIpDataLengthAt);
    if (length + 4 > int64_t(plain.size()))
        return Result::failure("IP data length field " + std::to_string(length) + " exceeds the " +
                               std::to_string(plain.size()) + " bytes held");
    // A length below the fixed part gives a count of zero or less and no entries; a remainder
    // smaller than one entry is dropped by the division.
    const int64_t count =
        (length - int64_t(format::kIpDataFixedAfterLength)) / int64_t(format::kIpEntrySize);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* e = plain.data() + format::kIpDataEntriesAt + i * format::kIpEntrySize;
        out.push_back({readLe32(e + format::kIpEntryGroupAt),
                       static_cast<uint32_t>(readLe32(e + format::kIpEntryIpAt)),
                       readLe32(e + format::kIpEntryBiasAt), 0});
    }
    return Result::success();
}

}  // namespace

void IPData::clear() {
    std::lock_guard lock(lock_);
    entries_.clear();
}

size_t IPData::size() const {
    std::lock_guard lock(lock_);
    return entries_.size();
}

std::vector<IPDataEntry> IPData::entries() const {
    std::lock_guard lock(lock_);
    return entries_;
}

Result IPData::load(const uint8_t* wrapped, size_t size, const CipherKey& key) {
    if (size < 4) return Result::failure("IP data shorter than its wrapper");
    const int64_t n = readLe32(wrapped);
    if (n <= 0 || n + 4 > int64_t(size))
        return Result::failure("IP data wrapper length " + std::to_string(n) + " does not fit " +
                               std::to_string(size) + " bytes");
    Deciphered d = decipherFrame(key, wrapped + 4, static_cast<size_t>(n));
    if (!d.result.ok) return d.result;
    // Bytes past the 4 + n of the wrapper are ignored, and the list is appended to, not replaced.
    std::vector<IPDataEntry> loaded;
    if (Result r = readEntries(d.plain, loaded); !r.ok) return r;
    std::lock_guard lock(lock_);
    entries_.insert(entries_.end(), loaded.begin(), loaded.end());
    return Result::success();
}

std::optional<PickedNode> IPData::pickNode(int32_t group, int64_t minIdleMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPickPauseMs));
    return pickNow(group, minIdleMs, libraryClock());
}

std::optional<PickedNode> IPData::pickNow(int32_t group, int64_t minIdleMs, int64_t now) {
    std::lock_guard lock(lock_);
    std::vector<const IPDataEntry*> candidates;
    for (const auto& e : entries_)
        if (e.group == group && now - e.lastUsed > minIdleMs) candidates.push_back(&e);
    if (candidates.empty()) return std::nullopt;
    // The stable sort puts the oldest stamps first, so the entries tied with the front are the
    // first ties + 1 candidates; with three tied at the oldest stamp, ties is 2 and the index
    // comes from randomBetween(0, 2).
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](auto* a, auto* b) { return a->lastUsed < b->lastUsed; });
    const auto ties = std::count_if(candidates.begin() + 1, candidates.end(), [&](auto* e) {
        return e->lastUsed == candidates.front()->lastUsed;
    });
    const IPDataEntry* chosen = candidates[randomBetween(0, static_cast<int32_t>(ties))];
    const PickedNode picked{chosen->group, chosen->ip, chosen->bias};
    // Every entry with this group and address is stamped, duplicates included.
    for (auto& e : entries_)
        if (e.group == picked.group && e.ip == picked.ip) e.lastUsed = now;
    return picked;
}

std::vector<PickedNode> IPData::pickInGroup(int32_t group, int32_t count, int64_t minIdleMs) {
    std::vector<PickedNode> picks;
    for (int32_t i = 0; i < count; ++i)
        if (auto node = pickNode(group, minIdleMs)) picks.push_back(*node);
    return picks;
}

std::vector<PickedNode> IPData::pickPerGroup(int32_t count, int64_t minIdleMs) {
    std::vector<int32_t> groups;
    for (const auto& e : entries())
        if (std::find(groups.begin(), groups.end(), e.group) == groups.end())
            groups.push_back(e.group);
    std::vector<PickedNode> picks;
    for (int32_t group : groups) {
        auto more = pickInGroup(group, count, minIdleMs);
        picks.insert(picks.end(), more.begin(), more.end());
    }
    return picks;
}

void IPData::banIP(uint32_t ip) {
    const int64_t now = libraryClock();
    std::lock_guard lock(lock_);
    for (auto& e : entries_)
        if (e.ip == ip) e.lastUsed = now + kBanMs;
}

void IPData::unbanIP(uint32_t ip) {
    const int64_t now = libraryClock();
    std::lock_guard lock(lock_);
    for (auto& e : entries_)
        if (e.ip == ip && e.lastUsed > now) e.lastUsed = now - kUnbanBackdateMs;
}

}  // namespace morvex
