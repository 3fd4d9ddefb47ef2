#include "forwarding/util/Base64.h"

#include <array>

namespace morvex {

namespace {

// The position of each character is its 6-bit value.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, including "="; a "=" anywhere but the padding
// positions is therefore rejected.
constexpr std::array<int8_t, 256> makeReverse() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kReverse = makeReverse();

bool isSpace(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string out;
    // Each started group of three bytes becomes four characters, so 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t b0 = data[i];
        const uint32_t b1 = i + 1 < size ? data[i + 1] : 0;
        const uint32_t b2 = i + 2 < size ? data[i + 2] : 0;
        // Missing bytes count as zero, and their characters become "="; for example, the single
        // byte 0x4D gives a triple of 0x4D0000, which encodes as "TQ==".
        const uint32_t triple = b0 << 16 | b1 << 8 | b2;
        out += kAlphabet[triple >> 18 & 63];
        out += kAlphabet[triple >> 12 & 63];
        out += i + 1 < size ? kAlphabet[triple >> 6 & 63] : '=';
        out += i + 2 < size ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!isSpace(c)) compact += c;
    // Counted after white space is dropped. Empty text passes and decodes to an empty vector.
    if (compact.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(compact.size() / 4 * 3);
    for (size_t i = 0; i < compact.size(); i += 4) {
        const bool last = i + 4 == compact.size();
        // A "=" in the last place gives one pad and "==" gives two. A "=" in the third place alone
        // is not counted and fails the alphabet check below.
        const int pad = (compact[i + 3] == '=') + (compact[i + 2] == '=' && compact[i + 3] == '=');
        if (pad > 0 && !last) return std::nullopt;
        uint32_t triple = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places add zero bits, and 3 - pad bytes are kept, so "TQ==" (19, 16, 0, 0)
            // gives the one byte 0x4D.
            const int8_t v = k >= 4 - pad ? 0 : kReverse[static_cast<uint8_t>(compact[i + k])];
            if (v < 0) return std::nullopt;
            triple = triple << 6 | static_cast<uint32_t>(v);
        }
        out.push_back(uint8_t(triple >> 16));
        if (pad < 2) out.push_back(uint8_t(triple >> 8));
        if (pad < 1) out.push_back(uint8_t(triple));
    }
    return out;
}

}  // namespace morvex
