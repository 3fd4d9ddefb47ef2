// Internal. The messages exchanged with a forwarding node over a channel link:
// type and subtype numbers, the layouts, builders for both directions and the
// login digest.
// Every message is a packet: int32 length of the rest, u8 type, then (types 4
// and 5) u8 subtype, then the body; all numbers little-endian.
// All functions are safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvex::wire {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kTypeAt = 4;
inline constexpr size_t kSubtypeAt = 5;

inline constexpr uint8_t kData = 1;     // client data, no subtype
inline constexpr uint8_t kClient = 4;   // control of one client connection
inline constexpr uint8_t kControl = 5;  // channel control

// Subtypes of type 4.
namespace client {
inline constexpr uint8_t kOpen = 1;
inline constexpr uint8_t kOpenResult = 2;
inline constexpr uint8_t kClose = 3;
inline constexpr uint8_t kResend = 4;
inline constexpr uint8_t kPosition = 5;
inline constexpr uint8_t kRestart = 6;
inline constexpr uint8_t kAck = 8;
}  // namespace client

// Subtypes of type 5.
namespace control {
inline constexpr uint8_t kGreeting = 1;
inline constexpr uint8_t kLogin = 2;
inline constexpr uint8_t kLoginResult = 7;
inline constexpr uint8_t kMainAnnouncement = 8;
inline constexpr uint8_t kMainResult = 9;
inline constexpr uint8_t kBanList = 10;
inline constexpr uint8_t kUnbanList = 11;
inline constexpr uint8_t kRules = 12;
inline constexpr uint8_t kProbe = 14;
inline constexpr uint8_t kNotMain = 15;
inline constexpr uint8_t kTuning = 16;
inline constexpr uint8_t kIdlePing = 17;
inline constexpr uint8_t kPartnerAnnouncement = 20;
inline constexpr uint8_t kDualMode = 21;
inline constexpr uint8_t kNotice = 22;
}  // namespace control

// Data (type 1): u16 clientId at 5, int32 number at 7, int32 ack at 11, payload at 15.
inline constexpr size_t kDataClientAt = 5;
inline constexpr size_t kDataNumberAt = 7;
inline constexpr size_t kDataAckAt = 11;
inline constexpr size_t kDataPayloadAt = 15;
// Type 4: u16 clientId at 6, value at 8 (int32; u8 for the open result).
inline constexpr size_t kClientIdAt = 6;
inline constexpr size_t kClientValueAt = 8;
inline constexpr size_t kClientControlSize = 12;
inline constexpr size_t kClientCloseSize = 8;
inline constexpr size_t kOpenResultSize = 9;
inline constexpr size_t kOpenRequestSize = 22;
inline constexpr size_t kOpenRuleAt = 12;

// Type 5 layouts (total sizes and field offsets).
inline constexpr size_t kChallengeSize = 32;
inline constexpr size_t kGreetingSize = 39;
inline constexpr size_t kChallengeAt = 7;
inline constexpr size_t kLoginSize = 54;
inline constexpr size_t kLoginInstanceAt = 6;
inline constexpr size_t kLoginVersionAt = 10;
inline constexpr size_t kLoginCustomerAt = 14;
inline constexpr size_t kLoginAddressAt = 18;
inline constexpr size_t kLoginDigestAt = 22;
inline constexpr size_t kLoginResultSize = 14;  // then the text
inline constexpr size_t kLoginResultAt = 6;
inline constexpr size_t kLoginCheckAt = 10;
inline constexpr size_t kLoginTextAt = 14;
inline constexpr size_t kGuidSize = 32;
inline constexpr size_t kMainAnnouncementSize = 46;
inline constexpr size_t kGuidAt = 6;
inline constexpr size_t kAnnouncedSessionAt = 38;
inline constexpr size_t kSwitchCountAt = 42;
inline constexpr size_t kMainResultSize = 11;
inline constexpr size_t kResultSessionAt = 6;
inline constexpr size_t kAcceptedAt = 10;
inline constexpr size_t kListAt = 6;  // ban, unban and rules lists
inline constexpr size_t kRuleSize = 10;
inline constexpr size_t kProbeSize = 22;
inline constexpr size_t kProbeSessionAt = 6;
inline constexpr size_t kProbeNumberAt = 10;
inline constexpr size_t kProbeStampAt = 14;
inline constexpr size_t kBareControlSize = 6;  // not main, idle ping, notice
inline constexpr size_t kPartnerAnnouncementSize = 38;
inline constexpr size_t kDualModeSize = 7;
inline constexpr size_t kTuningSize = 44;  // then the text
inline constexpr size_t kTunableCount = 11;
inline constexpr size_t kTunablesAt = 6;
inline constexpr size_t kNoticeEnabledAt = 39;
inline constexpr size_t kNoticeLengthAt = 40;
inline constexpr size_t kNoticeTextAt = 44;

inline constexpr int32_t kProtocolVersion = 11000005;

// Login results.
inline constexpr int32_t kLoginSucceeded = 1504174591;
inline constexpr int32_t kLoginRefusedFirstKind = 1504174590;
inline constexpr int32_t kLoginRefusedSecondKind = 1504174592;
inline constexpr int32_t kLoginRefusedWithText = 1504174593;

// A forwarding rule, 10 bytes on the wire: int32 ruleId, int32 ip (first
// octet most significant), u16 port.
struct ForwardRule {
    int32_t ruleId = 0;
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const ForwardRule&) const = default;
};

struct LoginFields {
    int32_t instanceInfoId = 0;
    int32_t customerVer = 0;
    uint32_t nodeIp = 0;
    std::array<uint8_t, kChallengeSize> challenge{};
};

// MD5 of InstanceInfoID, the protocol version, linkCustomerVer, the node
// address (unsigned), the challenge, the salt and the secret; lowercase hex.
std::string loginDigest(const LoginFields& fields, std::string_view salt, std::string_view secret);

// Packet readers. REQUIRES: the packet holds the bytes read (callers check
// the size against the layout first).
uint8_t typeOf(const uint8_t* packet);
uint8_t subtypeOf(const uint8_t* packet);
int32_t int32At(const uint8_t* packet, size_t at);
uint16_t clientIdOf(const uint8_t* packet);

// Library to node.
Bytes login(const LoginFields& fields, std::string_view digest);
Bytes mainAnnouncement(std::string_view clientGuid, int32_t sessionId, int32_t switchCount);
Bytes partnerAnnouncement(std::string_view clientGuid);
Bytes openRequest(uint16_t clientId, int32_t ruleId);

// Node to library.
Bytes greeting(const std::array<uint8_t, kChallengeSize>& challenge);
Bytes loginResult(int32_t result, int32_t check, std::string_view text);
Bytes mainResult(int32_t sessionId, bool accepted);
Bytes addressList(uint8_t subtype, const std::vector<uint32_t>& ips);
Bytes rules(const std::vector<ForwardRule>& rules);
Bytes tuning(const std::array<uint16_t, kTunableCount>& values, bool noticeEnabled,
             std::string_view noticeText);
Bytes dualMode(bool on);
Bytes openResult(uint16_t clientId, bool succeeded);

// Both directions.
Bytes bareControl(uint8_t subtype);  // not main, idle ping, notice
Bytes probe(int32_t sessionId, int32_t number, int64_t stamp);
Bytes clientControl(uint8_t subtype, uint16_t clientId, int32_t value);
Bytes clientClose(uint16_t clientId);
Bytes data(uint16_t clientId, int32_t number, int32_t ack, const uint8_t* payload, size_t size);

// Rules of a rules message; k = (length - 2) / 10.
std::vector<ForwardRule> readRules(const uint8_t* packet, size_t size);
// Addresses of a ban or unban list; k = (length - 2) / 4.
std::vector<uint32_t> readAddresses(const uint8_t* packet, size_t size);

}  // namespace morvex::wire
