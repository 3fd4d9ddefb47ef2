// The wire format shared by the library and the node simulator.
#include <gtest/gtest.h>

#include "forwarding/net/Protocol.h"
#include "forwarding/util/ByteOrder.h"

namespace morvex::wire {
namespace {

TEST(WireLoginDigest, IsTheMd5OfTheFieldsInOrderInLowercaseHex) {
    LoginFields fields{4242, 7, 0x7F000002, {}};
    fields.challenge.fill('C');
    // MD5("4242" "11000005" "7" "2130706434" "CCC…C" "k7Qm2Zp" "secret-of-the-operator")
    EXPECT_EQ(loginDigest(fields, "k7Qm2Zp", "secret-of-the-operator"),
              "665f59c9ebe5178691bac64937dc1565");
}

TEST(WireMessages, HaveTheirSizesTypesAndLengthFields) {
    LoginFields fields{1, 2, 3, {}};
    const struct {
        Bytes message;
        size_t size;
        uint8_t type;
        uint8_t subtype;
    } cases[] = {
        {login(fields, std::string(32, 'a')), kLoginSize, kControl, control::kLogin},
        {mainAnnouncement(std::string(32, 'g'), 5, 6), kMainAnnouncementSize, kControl,
         control::kMainAnnouncement},
        {partnerAnnouncement(std::string(32, 'g')), kPartnerAnnouncementSize, kControl,
         control::kPartnerAnnouncement},
        {greeting({}), kGreetingSize, kControl, control::kGreeting},
        {mainResult(9, true), kMainResultSize, kControl, control::kMainResult},
        {probe(1, 2, 3), kProbeSize, kControl, control::kProbe},
        {bareControl(control::kIdlePing), kBareControlSize, kControl, control::kIdlePing},
        {dualMode(true), kDualModeSize, kControl, control::kDualMode},
        {loginResult(kLoginSucceeded, 1, "ab"), kLoginResultSize + 2, kControl,
         control::kLoginResult},
        {tuning({}, true, "xyz"), kTuningSize + 3, kControl, control::kTuning},
        {openRequest(3, 4), kOpenRequestSize, kClient, client::kOpen},
        {clientClose(3), kClientCloseSize, kClient, client::kClose},
        {clientControl(client::kAck, 3, 4), kClientControlSize, kClient, client::kAck},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.message.size(), c.size);
        EXPECT_EQ(readLe32(c.message.data()), int32_t(c.size - 4));
        EXPECT_EQ(typeOf(c.message.data()), c.type);
        EXPECT_EQ(subtypeOf(c.message.data()), c.subtype);
    }
}

TEST(WireMessages, CarryTheirFieldsAtTheirOffsets) {
    const Bytes open = openRequest(513, 77);
    EXPECT_EQ(clientIdOf(open.data()), 513);
    EXPECT_EQ(int32At(open.data(), kOpenRuleAt), 77);
    const uint8_t payload[] = {9, 8, 7};
    const Bytes d = data(42, 5, 4, payload, 3);
    EXPECT_EQ(d.size(), kDataPayloadAt + 3);
    EXPECT_EQ(typeOf(d.data()), kData);
    EXPECT_EQ(clientIdOf(d.data()), 42);
    EXPECT_EQ(int32At(d.data(), kDataNumberAt), 5);
    EXPECT_EQ(int32At(d.data(), kDataAckAt), 4);
    EXPECT_EQ(d.back(), 7);
    const Bytes p = probe(11, 12, 0x123456789ALL);
    EXPECT_EQ(int32At(p.data(), kProbeSessionAt), 11);
    EXPECT_EQ(int32At(p.data(), kProbeNumberAt), 12);
    EXPECT_EQ(uint32_t(int32At(p.data(), kProbeStampAt)), 0x3456789Au);
}

TEST(WireLists, RoundTripAndIgnoreATrailingPartialEntry) {
    const std::vector<ForwardRule> list{{1, 0x7F000001, 8000}, {2, 0x7F000005, 65535}};
    Bytes message = rules(list);
    EXPECT_EQ(readRules(message.data(), message.size()), list);
    message.resize(message.size() - 1);
    EXPECT_EQ(readRules(message.data(), message.size()).size(), 1u);
    const Bytes bans = addressList(control::kBanList, {0x7F000002, 0xC0A80001});
    EXPECT_EQ(readAddresses(bans.data(), bans.size()),
              (std::vector<uint32_t>{0x7F000002, 0xC0A80001}));
}

}  // namespace
}  // namespace morvex::wire
