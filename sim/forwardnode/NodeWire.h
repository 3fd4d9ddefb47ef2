// Internal to the simulator: its own reading and writing of the node
// protocol, written from the message layout tables and kept apart from the
// library's definition on purpose. A wrong number or offset on the library's
// side then breaks the exchange with the simulator instead of being mirrored
// by it. Every message: [int32 length of the rest][u8 type][u8 subtype for
// types 4 and 5][body], all numbers little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::sim::nodewire {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kData = 1;
inline constexpr uint8_t kClient = 4;
inline constexpr uint8_t kControl = 5;

namespace client {
inline constexpr uint8_t kOpen = 1;
inline constexpr uint8_t kOpenResult = 2;
inline constexpr uint8_t kClose = 3;
inline constexpr uint8_t kResend = 4;
inline constexpr uint8_t kPosition = 5;
inline constexpr uint8_t kRestart = 6;
inline constexpr uint8_t kAck = 8;
}  // namespace client

namespace control {
inline constexpr uint8_t kGreeting = 1;
inline constexpr uint8_t kLogin = 2;
inline constexpr uint8_t kLoginResult = 7;
inline constexpr uint8_t kMainAnnouncement = 8;
inline constexpr uint8_t kMainResult = 9;
inline constexpr uint8_t kBanList = 10;
inline constexpr uint8_t kRules = 12;
inline constexpr uint8_t kProbe = 14;
inline constexpr uint8_t kNotMain = 15;
inline constexpr uint8_t kTuning = 16;
inline constexpr uint8_t kIdlePing = 17;
inline constexpr uint8_t kDualMode = 21;
}  // namespace control

// The sizes and offsets the simulator reads.
inline constexpr size_t kShortest = 6;  // a type 5 message without body
// Data: u16 client id at 5, int32 number at 7, int32 acknowledgement at 11, payload at 15.
inline constexpr size_t kDataNumberAt = 7;
inline constexpr size_t kDataAckAt = 11;
inline constexpr size_t kDataPayloadAt = 15;
// Type 4: u16 client id at 6, int32 value at 8; 12 bytes, a close 8, an open request 22.
inline constexpr size_t kClientValueAt = 8;
inline constexpr size_t kClientControlSize = 12;
inline constexpr size_t kCloseSize = 8;
inline constexpr size_t kOpenRequestSize = 22;
inline constexpr size_t kOpenRuleAt = 12;
// Login: node address at 18, 32-character digest at 22; 54 bytes.
inline constexpr size_t kLoginSize = 54;
inline constexpr size_t kLoginAddressAt = 18;
inline constexpr size_t kLoginDigestAt = 22;
inline constexpr size_t kDigestSize = 32;
// Main announcement: the session id at 38; 46 bytes.
inline constexpr size_t kMainAnnouncementSize = 46;
inline constexpr size_t kAnnouncedSessionAt = 38;
inline constexpr size_t kProbeSize = 22;  // echoed as it came

inline constexpr int32_t kLoginSucceeded = 1504174591;
inline constexpr int32_t kLoginRefusedFirstKind = 1504174590;
inline constexpr int32_t kLoginRefusedSecondKind = 1504174592;
inline constexpr int32_t kLoginRefusedWithText = 1504174593;

inline constexpr size_t kChallengeSize = 32;
inline constexpr size_t kTunableCount = 11;

// REQUIRES: the packet holds the bytes read.
uint8_t typeOf(const uint8_t* packet);
uint8_t subtypeOf(const uint8_t* packet);
int32_t int32At(const uint8_t* packet, size_t at);
uint16_t clientIdOf(const uint8_t* packet);  // of data (at 5) or type 4 (at 6)

// What a login must carry at kLoginDigestAt: MD5, in lowercase hexadecimal,
// of the instance id, the protocol version 11000005 and the customer version
// in decimal, the node address as an unsigned decimal, the challenge, the
// salt and the secret.
std::string loginDigest(int32_t instanceInfoId, int32_t customerVer, uint32_t nodeIp,
                        const std::array<uint8_t, kChallengeSize>& challenge, std::string_view salt,
                        std::string_view secret);

struct Rule {
    int32_t ruleId = 0;
    uint32_t ip = 0;  // first octet most significant
    uint16_t port = 0;
};

Bytes greeting(const std::array<uint8_t, kChallengeSize>& challenge);
Bytes loginResult(int32_t result, int32_t check, std::string_view text);
Bytes tuning(const std::array<uint16_t, kTunableCount>& values);  // no notice
Bytes mainResult(int32_t sessionId, bool accepted);
Bytes addressList(uint8_t subtype, const std::vector<uint32_t>& ips);
Bytes rules(const std::vector<Rule>& rules);
Bytes dualMode(bool on);
Bytes bareControl(uint8_t subtype);
Bytes clientControl(uint8_t subtype, uint16_t clientId, int32_t value);
Bytes openResult(uint16_t clientId, bool succeeded);
Bytes clientClose(uint16_t clientId);
Bytes data(uint16_t clientId, int32_t number, int32_t ack, const uint8_t* payload, size_t size);

}  // namespace torvane::sim::nodewire
