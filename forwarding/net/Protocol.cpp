/*
 * Builds and parses the byte layouts declared in the header. Every builder starts from a zeroed
 * buffer: its first four bytes hold the length of the rest, and packetOf or controlOf set the type
 * byte and, for control messages, the subtype. Fields are then written little-endian at fixed
 * offsets. The login digest is the MD5 of decimal numbers, the challenge, the salt and the secret,
 * written as lowercase hex. The two list readers walk fixed-size entries and stop at the last
 * whole one.
 */
#include "forwarding/net/Protocol.h"

#include <openssl/evp.h>

#include <cstring>

#include "forwarding/util/ByteOrder.h"

namespace morvex::wire {

namespace {

Bytes packetOf(size_t size, uint8_t type) {
    Bytes p(size, 0);
    // The length excludes its own four bytes: a 6-byte bare control carries 2.
    writeLe32(p.data(), static_cast<int32_t>(size - 4));
    p[kTypeAt] = type;
    return p;
}

Bytes controlOf(size_t size, uint8_t subtype) {
    Bytes p = packetOf(size, kControl);
    p[kSubtypeAt] = subtype;
    return p;
}

void putText(Bytes& p, size_t at, std::string_view text) {
    // REQUIRES: the packet has text.size() bytes free from `at`; callers size the buffer first.
    std::memcpy(p.data() + at, text.data(), text.size());
}

// Copies at most `size` bytes of `text` (guid fields are fixed-size).
void putFixed(Bytes& p, size_t at, std::string_view text, size_t size) {
    putText(p, at, text.substr(0, size));
}

}  // namespace

std::string loginDigest(const LoginFields& f, std::string_view salt, std::string_view secret) {
    // Numbers are joined as decimal text with no separator; nodeIp is unsigned, so an address with
    // a high first octet stays positive.
    std::string input = std::to_string(f.instanceInfoId) + std::to_string(kProtocolVersion) +
                        std::to_string(f.customerVer) + std::to_string(f.nodeIp);
    input.append(reinterpret_cast<const char*>(f.challenge.data()), f.challenge.size());
    input.append(salt);
    input.append(secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(input.data(), input.size(), digest, &size, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    // Each byte becomes two characters, high nibble first. MD5's 16 bytes give 32 characters,
    // which fill the 32-byte digest field at offset 22 of the 54-byte login.
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

uint8_t typeOf(const uint8_t* packet) {
    return packet[kTypeAt];
}
uint8_t subtypeOf(const uint8_t* packet) {
    return packet[kSubtypeAt];
}
int32_t int32At(const uint8_t* packet, size_t at) {
    return readLe32(packet + at);
}
uint16_t clientIdOf(const uint8_t* packet) {
    // Data packets have no subtype, so their client id sits at offset 5; type 4 packets have it at
    // offset 6.
    return readLe16(packet + (typeOf(packet) == kData ? kDataClientAt : kClientIdAt));
}

Bytes login(const LoginFields& f, std::string_view digest) {
    Bytes p = controlOf(kLoginSize, control::kLogin);
    writeLe32(p.data() + kLoginInstanceAt, f.instanceInfoId);
    writeLe32(p.data() + kLoginVersionAt, kProtocolVersion);
    writeLe32(p.data() + kLoginCustomerAt, f.customerVer);
    writeLe32(p.data() + kLoginAddressAt, static_cast<int32_t>(f.nodeIp));
    putFixed(p, kLoginDigestAt, digest, 32);
    return p;
}

Bytes mainAnnouncement(std::string_view clientGuid, int32_t sessionId, int32_t switchCount) {
    Bytes p = controlOf(kMainAnnouncementSize, control::kMainAnnouncement);
    putFixed(p, kGuidAt, clientGuid, kGuidSize);
    writeLe32(p.data() + kAnnouncedSessionAt, sessionId);
    writeLe32(p.data() + kSwitchCountAt, switchCount);
    return p;
}

Bytes partnerAnnouncement(std::string_view clientGuid) {
    Bytes p = controlOf(kPartnerAnnouncementSize, control::kPartnerAnnouncement);
    putFixed(p, kGuidAt, clientGuid, kGuidSize);
    return p;
}

Bytes openRequest(uint16_t clientId, int32_t ruleId) {
    Bytes p = clientControl(client::kOpen, clientId, 0);
    // The 12-byte client control grows to 22 bytes, and its length is rewritten from 8 to 18
    // before the rule id goes in at offset 12.
    p.resize(kOpenRequestSize, 0);
    writeLe32(p.data(), static_cast<int32_t>(kOpenRequestSize - 4));
    writeLe32(p.data() + kOpenRuleAt, ruleId);
    return p;
}

Bytes greeting(const std::array<uint8_t, kChallengeSize>& challenge) {
    Bytes p = controlOf(kGreetingSize, control::kGreeting);
    std::memcpy(p.data() + kChallengeAt, challenge.data(), challenge.size());
    return p;
}

Bytes loginResult(int32_t result, int32_t check, std::string_view text) {
    // The text follows the 14 fixed bytes and sets the size: a 5-byte text gives 19 bytes in all.
    Bytes p = controlOf(kLoginResultSize + text.size(), control::kLoginResult);
    writeLe32(p.data() + kLoginResultAt, result);
    writeLe32(p.data() + kLoginCheckAt, check);
    putText(p, kLoginTextAt, text);
    return p;
}

Bytes mainResult(int32_t sessionId, bool accepted) {
    Bytes p = controlOf(kMainResultSize, control::kMainResult);
    writeLe32(p.data() + kResultSessionAt, sessionId);
    p[kAcceptedAt] = accepted ? 1 : 0;
    return p;
}

Bytes addressList(uint8_t subtype, const std::vector<uint32_t>& ips) {
    Bytes p = controlOf(kListAt + 4 * ips.size(), subtype);
    for (size_t i = 0; i < ips.size(); ++i)
        writeLe32(p.data() + kListAt + 4 * i, static_cast<int32_t>(ips[i]));
    return p;
}

Bytes rules(const std::vector<ForwardRule>& list) {
    Bytes p = controlOf(kListAt + kRuleSize * list.size(), control::kRules);
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t* at = p.data() + kListAt + kRuleSize * i;
        writeLe32(at, list[i].ruleId);
        writeLe32(at + 4, static_cast<int32_t>(list[i].ip));
        // The port goes low byte first, as readLe16 in readRules reads it back.
        at[8] = uint8_t(list[i].port);
        at[9] = uint8_t(list[i].port >> 8);
    }
    return p;
}

Bytes tuning(const std::array<uint16_t, kTunableCount>& values, bool noticeEnabled,
             std::string_view noticeText) {
    Bytes p = controlOf(kTuningSize + noticeText.size(), control::kTuning);
    for (size_t i = 0; i < values.size(); ++i) {
        // Eleven values take two bytes each, at offsets 6 to 27.
        p[kTunablesAt + 2 * i] = uint8_t(values[i]);
        p[kTunablesAt + 2 * i + 1] = uint8_t(values[i] >> 8);
    }
    p[kNoticeEnabledAt] = noticeEnabled ? 1 : 0;
    writeLe32(p.data() + kNoticeLengthAt, static_cast<int32_t>(noticeText.size()));
    putText(p, kNoticeTextAt, noticeText);
    return p;
}

Bytes dualMode(bool on) {
    Bytes p = controlOf(kDualModeSize, control::kDualMode);
    p[6] = on ? 1 : 0;
    return p;
}

Bytes openResult(uint16_t clientId, bool succeeded) {
    return clientControl(client::kOpenResult, clientId, succeeded ? 1 : 0);
}

Bytes bareControl(uint8_t subtype) {
    return controlOf(kBareControlSize, subtype);
}

Bytes probe(int32_t sessionId, int32_t number, int64_t stamp) {
    Bytes p = controlOf(kProbeSize, control::kProbe);
    writeLe32(p.data() + kProbeSessionAt, sessionId);
    writeLe32(p.data() + kProbeNumberAt, number);
    // The 64-bit stamp is split into low and high 32-bit halves, with the low half first.
    writeLe32(p.data() + kProbeStampAt, static_cast<int32_t>(stamp));
    writeLe32(p.data() + kProbeStampAt + 4, static_cast<int32_t>(stamp >> 32));
    return p;
}

Bytes clientControl(uint8_t subtype, uint16_t clientId, int32_t value) {
    Bytes p = packetOf(kClientControlSize, kClient);
    p[kSubtypeAt] = subtype;
    p[kClientIdAt] = uint8_t(clientId);
    p[kClientIdAt + 1] = uint8_t(clientId >> 8);
    writeLe32(p.data() + kClientValueAt, value);
    return p;
}

Bytes clientClose(uint16_t clientId) {
    Bytes p = clientControl(client::kClose, clientId, 0);
    // Shrinking to 8 bytes drops the value field, and the length becomes 4.
    p.resize(kClientCloseSize);
    writeLe32(p.data(), static_cast<int32_t>(kClientCloseSize - 4));
    return p;
}

Bytes data(uint16_t clientId, int32_t number, int32_t ack, const uint8_t* payload, size_t size) {
    Bytes p = packetOf(kDataPayloadAt + size, kData);
    p[kDataClientAt] = uint8_t(clientId);
    p[kDataClientAt + 1] = uint8_t(clientId >> 8);
    writeLe32(p.data() + kDataNumberAt, number);
    writeLe32(p.data() + kDataAckAt, ack);
    // The size check means a null payload with size 0 never reaches memcpy.
    if (size) std::memcpy(p.data() + kDataPayloadAt, payload, size);
    return p;
}

std::vector<ForwardRule> readRules(const uint8_t* packet, size_t size) {
    std::vector<ForwardRule> list;
    // Only whole 10-byte entries are read: a 26-byte packet gives entries at 6 and 16, which is
    // two rules, and any trailing bytes are ignored.
    for (size_t at = kListAt; at + kRuleSize <= size; at += kRuleSize)
        list.push_back({readLe32(packet + at), static_cast<uint32_t>(readLe32(packet + at + 4)),
                        readLe16(packet + at + 8)});
    return list;
}

std::vector<uint32_t> readAddresses(const uint8_t* packet, size_t size) {
    std::vector<uint32_t> list;
    // Same walk with 4-byte entries: a 14-byte packet gives addresses at 6 and 10.
    for (size_t at = kListAt; at + 4 <= size; at += 4)
        list.push_back(static_cast<uint32_t>(readLe32(packet + at)));
    return list;
}

}  // namespace morvex::wire
