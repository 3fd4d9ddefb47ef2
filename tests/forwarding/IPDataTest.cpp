/*
 * Tests IPData's loading of wrapped node lists and its node picking. Entries are wrapped under one
 * fixed key with wrapIPData or wrapPlain, loaded with load, and then read back or picked. Each
 * pick stamps a lastUsed time on the entries, and later picks compare that time against a minimum
 * idle time. Bans push lastUsed far ahead. load appends to what earlier loads added, and a failed
 * load adds nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "forwarding/config/ConfigWriter.h"
#include "forwarding/config/IPData.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/Clock.h"
#include "tests/forwarding/ConfigSamples.h"

namespace morvex {
namespace {

// One key for every wrap and load, so each failure below comes from the bytes and not from a key
// mismatch.
const CipherKey kKey = CipherKey::fromText("IpKey-0123456789", "IpVec-9876543210");

// A failed load fails the calling test through EXPECT_TRUE, yet the data object is still returned.
std::unique_ptr<IPData> loaded(const std::vector<IPDataEntry>& entries) {
    auto data = std::make_unique<IPData>();
    const auto wrapped = wrapIPData(entries, kKey);
    EXPECT_TRUE(data->load(wrapped.data(), wrapped.size(), kKey).ok);
    return data;
}

TEST(LoadIPData, ReadsEveryEntryInOrderWithLastUsedZero) {
    // Entries keep the order they were wrapped in, and every loaded entry starts with lastUsed 0.
    auto data = loaded(sampleNodes());
    const auto entries = data->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].group, 1);
    EXPECT_EQ(entries[1].ip, 0x7F000003u);
    EXPECT_EQ(entries[1].bias, 15);
    EXPECT_EQ(entries[2].group, 2);
    EXPECT_EQ(entries[2].lastUsed, 0);
}

TEST(LoadIPData, AppendsToWhatIsLoaded) {
    auto data = loaded(sampleNodes());
    // One more entry loaded on top of the three sample nodes gives four: load adds rather than
    // replaces.
    const auto wrapped = wrapIPData({{9, 1, 0, 0}}, kKey);
    ASSERT_TRUE(data->load(wrapped.data(), wrapped.size(), kKey).ok);
    EXPECT_EQ(data->size(), 4u);
}

// Wrapped IP data whose plain text is `plain` exactly.
std::vector<uint8_t> wrapPlain(const std::vector<uint8_t>& plain) {
    // Same layout as wrapIPData's output: a little-endian 32-bit cipher length, then the cipher
    // bytes.
    std::vector<uint8_t> wrapped;
    const auto cipher = encipherFrame(kKey, plain.data(), plain.size());
    appendLe32(wrapped, static_cast<int32_t>(cipher.size()));
    wrapped.insert(wrapped.end(), cipher.begin(), cipher.end());
    return wrapped;
}

TEST(LoadIPData, MalformedDataFailsWithItsReasonAndAddsNothing) {
    const auto good = wrapIPData(sampleNodes(), kKey);
    // withN overwrites only the wrapper's length field and leaves the cipher intact.
    auto withN = [&](int32_t n) {
        auto w = good;
        writeLe32(w.data(), n);
        return w;
    };
    // good.size() includes the 4-byte header, so "beyond the data" claims 4 bytes too many, and
    // size-5 is one less than the cipher length. The plain text here claims 1000 bytes but holds
    // 26.
    std::vector<uint8_t> lyingPlain(26, 0);
    writeLe32(lyingPlain.data(), 1000);
    struct Case {
        const char* name;
        std::vector<uint8_t> wrapped;
        const char* reason;
    } cases[] = {
        {"empty", {}, "shorter than its wrapper"},
        {"three bytes", {1, 2, 3}, "shorter than its wrapper"},
        {"n zero", withN(0), "wrapper length 0"},
        {"n negative", withN(-16), "wrapper length -16"},
        {"n beyond the data", withN(int32_t(good.size())), "does not fit"},
        {"n not a block multiple", withN(int32_t(good.size()) - 5), "multiple of 16"},
        {"cut tail", std::vector<uint8_t>(good.begin(), good.end() - 16), "does not fit"},
        {"inner length lies", wrapPlain(lyingPlain), "length field 1000 exceeds"},
        {"inner text too short", wrapPlain({1, 2}), "shorter than its length field"},
    };
    for (const auto& c : cases) {
        IPData data;
        const Result r = data.load(c.wrapped.data(), c.wrapped.size(), kKey);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
        // A failed load must leave the object empty, not partly filled.
        EXPECT_EQ(data.size(), 0u) << c.name;
    }
}

TEST(LoadIPData, ShortLengthFieldGivesNoEntriesButLoads) {
    std::vector<uint8_t> plain(10, 0);
    // A length field too small for any entry still loads, only without entries.
    writeLe32(plain.data(), 2);  // less than the six fixed bytes
    IPData data;
    const auto wrapped = wrapPlain(plain);
    EXPECT_TRUE(data.load(wrapped.data(), wrapped.size(), kKey).ok);
    EXPECT_EQ(data.size(), 0u);
}

TEST(PickNode, PicksOnlyFromTheGroupAndMarksEveryEntryOfTheAddress) {
    // Address 10 appears twice in group 1, so a pick there must stamp both entries with the same
    // time.
    auto data = loaded({{1, 10, 0, 0}, {2, 20, 0, 0}, {1, 10, 5, 0}});
    const auto picked = data->pickNode(2, 1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->ip, 20u);
    const auto first = data->pickNode(1, 1);
    ASSERT_TRUE(first);
    const auto entries = data->entries();
    EXPECT_EQ(entries[0].lastUsed, entries[2].lastUsed);
    EXPECT_GT(entries[0].lastUsed, 0);
    // A group with no entries yields no pick.
    EXPECT_FALSE(data->pickNode(3, 1));
}

TEST(PickNode, ASingleNodeGroupYieldsItTwiceWithMinIdleOne) {
    auto data = loaded({{1, 10, 0, 0}, {2, 20, 0, 0}, {2, 21, 0, 0}});
    // Two picks per group. Group 1 has only address 10, and minIdle 1 lets that node be picked
    // again right away, so it fills both slots.
    const auto picks = data->pickPerGroup(2, 1);
    ASSERT_EQ(picks.size(), 4u);
    EXPECT_EQ(picks[0].ip, 10u);
    EXPECT_EQ(picks[1].ip, 10u);
    EXPECT_EQ(picks[2].group, 2);
    EXPECT_NE(picks[2].ip, picks[3].ip);  // the least recently used one comes next
}

TEST(PickNode, RecentlyUsedNodesWaitForMinIdle) {
    auto data = loaded({{1, 10, 0, 0}});
    ASSERT_TRUE(data->pickNode(1, 1));
    // A node stamped moments ago fails a 60000 minIdle, so both pickNode and pickInGroup return
    // nothing.
    EXPECT_FALSE(data->pickNode(1, 60000));
    EXPECT_EQ(data->pickInGroup(1, 3, 60000).size(), 0u);
}

TEST(PickNode, BanSkipsTheNodeAndUnbanMakesItEligibleAtOnce) {
    auto data = loaded({{1, 10, 0, 0}, {1, 11, 0, 0}});
    data->banIP(10);
    // A ban pushes lastUsed more than 290000 past the clock, so the node stays out even with
    // minIdle -1.
    EXPECT_GT(data->entries()[0].lastUsed, libraryClock() + 290000);
    for (int i = 0; i < 3; ++i) {
        const auto picked = data->pickNode(1, -1);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->ip, 11u);
    }
    data->unbanIP(10);
    // After the unban, minIdle 0 picks 10 over 11, which the loop above just stamped.
    const auto picked = data->pickNode(1, 0);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->ip, 10u);
    data->unbanIP(11);  // not banned: unchanged
    EXPECT_GT(data->entries()[1].lastUsed, 0);
}

TEST(PickNode, TiesAmongNeverUsedNodesAreBrokenAtRandom) {
    std::set<uint32_t> firstPicks;
    // A fresh load each trial stops at 40 or once all three addresses have come first. With a
    // uniform pick, missing one of three over 40 trials has odds of about 3·(2/3)^40 ≈ 3e-7.
    for (int trial = 0; trial < 40 && firstPicks.size() < 3; ++trial) {
        auto data = loaded({{1, 10, 0, 0}, {1, 11, 0, 0}, {1, 12, 0, 0}});
        firstPicks.insert(data->pickNode(1, 1)->ip);
    }
    EXPECT_EQ(firstPicks.size(), 3u);
}

}  // namespace
}  // namespace morvex
