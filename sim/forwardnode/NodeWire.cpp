/*
 * Encodes and decodes the simulator's node-protocol messages as little-endian byte vectors. Each
 * builder starts a Message with a four-byte placeholder and the type byte, appends its fields
 * through chained put calls, and ends with done, which writes the byte count after the length
 * field into the placeholder. The readers take a raw packet with its length field still at the
 * front, so the type sits at offset 4 and a subtype at 5. loginDigest computes the MD5 text that a
 * login has to carry.
 */
#include "sim/forwardnode/NodeWire.h"

#include <openssl/evp.h>

namespace torvane::sim::nodewire {

namespace {

// Builds one message; the length field is filled in by `done`.
class Message {
public:
    // The four zero bytes reserve the length field that done overwrites, so the type always lands
    // at offset 4.
    explicit Message(uint8_t type) { put32(0).put8(type); }
    Message& put8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    // Low byte first: put16(0x1234) appends 0x34 then 0x12, and put32 writes its low half first,
    // so every number comes out little-endian.
    Message& put16(uint16_t v) { return put8(uint8_t(v)).put8(uint8_t(v >> 8)); }
    Message& put32(uint32_t v) { return put16(uint16_t(v)).put16(uint16_t(v >> 16)); }
    Message& zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    Message& put(const uint8_t* p, size_t n) {
        bytes_.insert(bytes_.end(), p, p + n);
        return *this;
    }
    Bytes done() {
        // Counts every byte after the length field. A greeting holds 4 + type + subtype + one zero
        // + 32 challenge bytes = 39, so rest is 35. The buffer is moved out, so each Message
        // yields one message.
        const uint32_t rest = uint32_t(bytes_.size() - 4);
        for (int i = 0; i < 4; ++i) bytes_[size_t(i)] = uint8_t(rest >> (8 * i));
        return std::move(bytes_);
    }

private:
    Bytes bytes_;
};

Message controlMessage(uint8_t subtype) {
    Message m(kControl);
    m.put8(subtype);
    return m;
}

const uint8_t* textBytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

uint8_t typeOf(const uint8_t* packet) {
    return packet[4];
}

uint8_t subtypeOf(const uint8_t* packet) {
    return packet[5];
}

int32_t int32At(const uint8_t* packet, size_t at) {
    return int32_t(uint32_t(packet[at]) | uint32_t(packet[at + 1]) << 8 |
                   uint32_t(packet[at + 2]) << 16 | uint32_t(packet[at + 3]) << 24);
}

uint16_t clientIdOf(const uint8_t* packet) {
    // Data messages have no subtype, so their client id follows the type at 5; type 4 messages put
    // it after the subtype, at 6.
    const size_t at = typeOf(packet) == kData ? 5 : 6;
    return uint16_t(packet[at] | packet[at + 1] << 8);
}

std::string loginDigest(int32_t instanceInfoId, int32_t customerVer, uint32_t nodeIp,
                        const std::array<uint8_t, kChallengeSize>& challenge, std::string_view salt,
                        std::string_view secret) {
    // The numbers go in as decimal text with no separators, followed by the raw challenge bytes
    // (not hex), then the salt and the secret.
    std::string input = std::to_string(instanceInfoId) + "11000005" + std::to_string(customerVer) +
                        std::to_string(nodeIp);
    input.append(challenge.begin(), challenge.end());
    input.append(salt).append(secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // MD5 yields 16 bytes, so size becomes 16 and the text below is 32 characters, the kDigestSize
    // a login carries.
    EVP_Digest(input.data(), input.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: the byte 0xa5 becomes "a5".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

Bytes greeting(const std::array<uint8_t, kChallengeSize>& challenge) {
    return controlMessage(control::kGreeting)
        .zeros(1)
        .put(challenge.data(), challenge.size())
        .done();
}

Bytes loginResult(int32_t result, int32_t check, std::string_view text) {
    return controlMessage(control::kLoginResult)
        .put32(uint32_t(result))
        .put32(uint32_t(check))
        .put(textBytes(text), text.size())
        .done();
}

// Eleven u16 at 6, five unused fields (28 to 38), the notice flag at 39 and
// the notice length at 40.
Bytes tuning(const std::array<uint16_t, kTunableCount>& values) {
    Message m = controlMessage(control::kTuning);
    for (uint16_t v : values) m.put16(v);
    // The notice flag and the notice length are both written as zero, so no notice text follows
    // and the message is 44 bytes long.
    return m.zeros(11).put8(0).put32(0).done();
}

Bytes mainResult(int32_t sessionId, bool accepted) {
    return controlMessage(control::kMainResult)
        .put32(uint32_t(sessionId))
        .put8(accepted ? 1 : 0)
        .done();
}

Bytes addressList(uint8_t subtype, const std::vector<uint32_t>& ips) {
    Message m = controlMessage(subtype);
    for (uint32_t ip : ips) m.put32(ip);
    return m.done();
}

Bytes rules(const std::vector<Rule>& rules) {
    Message m = controlMessage(control::kRules);
    for (const Rule& r : rules) m.put32(uint32_t(r.ruleId)).put32(r.ip).put16(r.port);
    return m.done();
}

Bytes dualMode(bool on) {
    return controlMessage(control::kDualMode).put8(on ? 1 : 0).done();
}

Bytes bareControl(uint8_t subtype) {
    return controlMessage(subtype).done();
}

Bytes clientControl(uint8_t subtype, uint16_t clientId, int32_t value) {
    // Subtype at 5, client id at 6 and value at 8 give the 12 bytes of kClientControlSize.
    return Message(kClient).put8(subtype).put16(clientId).put32(uint32_t(value)).done();
}

Bytes openResult(uint16_t clientId, bool succeeded) {
    return clientControl(client::kOpenResult, clientId, succeeded ? 1 : 0);
}

Bytes clientClose(uint16_t clientId) {
    // A close carries no value, so it is 8 bytes long, matching kCloseSize.
    return Message(kClient).put8(client::kClose).put16(clientId).done();
}

Bytes data(uint16_t clientId, int32_t number, int32_t ack, const uint8_t* payload, size_t size) {
    // Client id at 5, number at 7, acknowledgement at 11 and payload at 15, the offsets the reader
    // constants name.
    return Message(kData)
        .put16(clientId)
        .put32(uint32_t(number))
        .put32(uint32_t(ack))
        .put(payload, size)
        .done();
}

}  // namespace torvane::sim::nodewire
