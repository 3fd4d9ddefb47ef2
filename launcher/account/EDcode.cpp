#include "launcher/account/EDcode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace torvane {
namespace {

// Every byte is XORed with kByteMask before encoding; every 6-bit value is sent plus kCodeBase.
constexpr std::uint8_t kByteMask = 0x57;
constexpr std::uint8_t kCodeBase = static_cast<std::uint8_t>(kFirstCodeChar);

// Layout of one group, with x1..x3 the masked input bytes and v1..v4 the 6-bit values:
//   v1 = x1 bits 7-4 at 5-2, x1 bits 1-0 at 1-0      (LeadValue)
//   v2 = the same from x2
//   v3 = x3 bits 5-0
//   v4 = x3 bits 7-6 at 5-4, x1 bits 3-2 at 3-2, x2 bits 3-2 at 1-0
// A tail of one byte sends v1 and then x1 bits 3-2 at 1-0; a tail of two sends v1, v2 and
// then v4 without x3's bits.
constexpr std::uint8_t LeadValue(std::uint8_t x) {
    return static_cast<std::uint8_t>(((x >> 2) & 0x3C) | (x & 0x03));
}
constexpr std::uint8_t MiddleBits(std::uint8_t x) {
    return (x >> 2) & 0x03;
}

// Per input byte: its lead character, and its bits 3-2 (both after masking).
struct EncodeTables {
    std::array<char, 256> lead{};
    std::array<std::uint8_t, 256> middle{};
};

constexpr EncodeTables MakeEncodeTables() {
    EncodeTables tables;
    for (int b = 0; b < 256; ++b) {
        const auto x = static_cast<std::uint8_t>(b ^ kByteMask);
        tables.lead[b] = static_cast<char>(LeadValue(x) + kCodeBase);
        tables.middle[b] = MiddleBits(x);
    }
    return tables;
}

constexpr EncodeTables kEncode = MakeEncodeTables();

char CodeChar(unsigned value) {
    return static_cast<char>(value + kCodeBase);
}

void EncodeGroup(const std::uint8_t* in, char* out) {
    const auto x3 = static_cast<std::uint8_t>(in[2] ^ kByteMask);
    out[0] = kEncode.lead[in[0]];
    out[1] = kEncode.lead[in[1]];
    out[2] = CodeChar(x3 & 0x3F);
    out[3] = CodeChar(((x3 >> 2) & 0x30) | (kEncode.middle[in[0]] << 2) | kEncode.middle[in[1]]);
}

// Writes the characters of a final one or two bytes; returns how many.
std::size_t EncodeTail(const std::uint8_t* in, std::size_t count, char* out) {
    if (count == 1) {
        out[0] = kEncode.lead[in[0]];
        out[1] = CodeChar(kEncode.middle[in[0]]);
        return 2;
    }
    out[0] = kEncode.lead[in[0]];
    out[1] = kEncode.lead[in[1]];
    out[2] = CodeChar((kEncode.middle[in[0]] << 2) | kEncode.middle[in[1]]);
    return 3;
}

// A character's 6-bit value; values with bit 7 or 6 set mark a character outside the alphabet.
std::uint8_t CodeValue(char c) {
    return static_cast<std::uint8_t>(c - kCodeBase);
}
constexpr std::uint8_t kInvalidBits = 0xC0;

std::uint8_t FirstByte(std::uint8_t v1, std::uint8_t v4) {
    return static_cast<std::uint8_t>(((v1 & 0x3C) << 2) | (v4 & 0x0C) | (v1 & 0x03)) ^ kByteMask;
}
std::uint8_t SecondByte(std::uint8_t v2, std::uint8_t v4) {
    return static_cast<std::uint8_t>(((v2 & 0x3C) << 2) | ((v4 & 0x03) << 2) | (v2 & 0x03)) ^
           kByteMask;
}
std::uint8_t ThirdByte(std::uint8_t v3, std::uint8_t v4) {
    return static_cast<std::uint8_t>((v3 & 0x3F) | ((v4 & 0x30) << 2)) ^ kByteMask;
}

// Decodes one group of four characters; returns the OR of their values for validation.
std::uint8_t DecodeGroup(const char* in, std::uint8_t* out) {
    const std::uint8_t v1 = CodeValue(in[0]), v2 = CodeValue(in[1]);
    const std::uint8_t v3 = CodeValue(in[2]), v4 = CodeValue(in[3]);
    out[0] = FirstByte(v1, v4);
    out[1] = SecondByte(v2, v4);
    out[2] = ThirdByte(v3, v4);
    return v1 | v2 | v3 | v4;
}

// Decodes a final two or three characters; returns the OR of their values.
std::uint8_t DecodeTail(const char* in, std::size_t count, std::uint8_t* out) {
    const std::uint8_t v1 = CodeValue(in[0]), last = CodeValue(in[count - 1]);
    if (count == 2) {
        out[0] = FirstByte(v1, static_cast<std::uint8_t>(last << 2));
        return v1 | last;
    }
    const std::uint8_t v2 = CodeValue(in[1]);
    out[0] = FirstByte(v1, last);
    out[1] = SecondByte(v2, last);
    return v1 | v2 | last;
}

// Decodes the whole text into a buffer sized from it; nullopt when it is not valid.
std::optional<std::vector<std::uint8_t>> DecodeToBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes(Decoded6BitLength(text.size()));
    if (!Decode6Bit(text.data(), text.size(), bytes.data())) return std::nullopt;
    return bytes;
}

}  // namespace

std::size_t Encode6Bit(const void* src, std::size_t len, char* dst) {
    const auto* in = static_cast<const std::uint8_t*>(src);
    char* out = dst;
    const std::size_t groups = len / 3;
    for (std::size_t i = 0; i < groups; ++i, in += 3, out += 4) EncodeGroup(in, out);
    if (len % 3 != 0) out += EncodeTail(in, len % 3, out);
    *out = '\0';
    return static_cast<std::size_t>(out - dst);
}

std::optional<std::size_t> Decode6Bit(const char* src, std::size_t len, std::uint8_t* dst) {
    std::uint8_t seen = 0;
    const std::size_t groups = len / 4;
    for (std::size_t i = 0; i < groups; ++i) seen |= DecodeGroup(src + 4 * i, dst + 3 * i);
    // A lone last character carries no whole byte: it is ignored, as long as it is valid.
    const std::size_t tail = len % 4;
    if (tail == 1) seen |= CodeValue(src[len - 1]);
    if (tail > 1) seen |= DecodeTail(src + 4 * groups, tail, dst + 3 * groups);
    if ((seen & kInvalidBits) != 0) return std::nullopt;
    return Decoded6BitLength(len);
}

std::string EncodeMsgHeader(const TMsgHeader& header) {
    return EncodeMsgBlock(&header, sizeof header);
}

TMsgHeader DecodeMsgHeader(std::string_view text) {
    TMsgHeader header;
    DecodeMsgBlock(text.substr(0, kEncodedHeaderLength), &header, sizeof header);
    return header;
}

std::string EncodeMsgText(std::string_view text) {
    return EncodeMsgBlock(text.data(), text.size());
}

std::string DecodeMsgText(std::string_view text) {
    const auto bytes = DecodeToBytes(text);
    if (!bytes) return {};
    const auto end = std::find(bytes->begin(), bytes->end(), std::uint8_t{0});
    return std::string(bytes->begin(), end);
}

std::string EncodeMsgBlock(const void* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0 || size >= kMaxMsgBlockSize) return {};
    std::string text(Encoded6BitLength(size), '\0');
    // std::string keeps room for a terminating zero after size(), which Encode6Bit writes.
    Encode6Bit(buffer, size, text.data());
    return text;
}

void DecodeMsgBlock(std::string_view text, void* buffer, std::size_t size) {
    if (text.empty()) return;
    const auto bytes = DecodeToBytes(text);
    if (!bytes) return;
    const std::size_t copied = std::min(size, bytes->size());
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (copied != 0) std::memcpy(out, bytes->data(), copied);
    std::fill(out + copied, out + size, std::uint8_t{0});
}

}  // namespace torvane
