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

// Whole messages against bytes written out by hand from the layout tables,
// never through the offsets under test.
TEST(WireMessages, MatchTheirLayoutsByteForByte) {
    const uint8_t payload[] = {'a', 'b'};
    const std::string guid(32, 'g');
    const struct {
        Bytes built;
        Bytes expected;
    } cases[] = {
        {data(0x0201, 2, 3, payload, 2),
         {13, 0, 0, 0, 1, 0x01, 0x02, 2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b'}},
        {openRequest(0x0102, 7),
         {18, 0, 0, 0, 4, 1, 0x02, 0x01, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {clientControl(8, 12, 0x01020304), {8, 0, 0, 0, 4, 8, 12, 0, 4, 3, 2, 1}},
        {clientClose(5), {4, 0, 0, 0, 4, 3, 5, 0}},
        {probe(3, 2, 0x0102030405060708),
         {18, 0, 0, 0, 5, 14, 3, 0, 0, 0, 2, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {bareControl(15), {2, 0, 0, 0, 5, 15}},
        {bareControl(17), {2, 0, 0, 0, 5, 17}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
    Bytes announcement = {42, 0, 0, 0, 5, 8};
    announcement.resize(6 + 32, 'g');  // the client identifier at 6
    for (uint8_t b : {5, 0, 0, 0, 6, 0, 0, 0}) announcement.push_back(b);
    EXPECT_EQ(mainAnnouncement(guid, 5, 6), announcement);
}

}  // namespace
}  // namespace morvex::wire
